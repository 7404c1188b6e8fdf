/*
 * Turns a launcher's command line into a `RunOptions`, and writes one back for a start in another
 * mode. An activation link ends the parsing at once; otherwise `TakeSwitch` cuts one switch after
 * another from the front of the text and `ApplySwitch` stores it, through the tables or a branch
 * of its own. What depends on the whole line is settled after that loop, and a link's limits come
 * last, so that they overwrite whatever the switches set. A setup run skips the loop and takes its
 * game from the `SetupBlock`.
 */
#include "app/run/command_line.h"

#include "foundation/files/folders.h"
#include "foundation/process/link_mark.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::wstring_view kActivationLink = L"qel://ZorunComTPAAuth/?token=";
constexpr size_t kLongestName = 1023;
constexpr size_t kLongestValue = 2047;
// One less than MAX_PATH, which counts the terminating null as well.
constexpr size_t kLongestPath = MAX_PATH - 1;

struct ModeWord
{
    std::wstring_view word;
    LaunchMode mode;
    // A flag to set along with the mode; null for a word that sets the mode alone.
    bool RunOptions::*also_sets = nullptr;
};

// Read in both directions: by word when parsing, by mode in `BuildCommandLineWithMode`. The latter
// takes the first row that fits, so "patch" must stay above "smallpatch", or a plain patch would
// be written back as a mini one.
constexpr ModeWord kModeWords[] = {
    {L"launch", LaunchMode::Launch},
    {L"install", LaunchMode::Install, &RunOptions::explicit_install},
    {L"uninstall", LaunchMode::Uninstall},
    {L"patch", LaunchMode::Patch},
    {L"smallpatch", LaunchMode::Patch, &RunOptions::mini},
    {L"restore", LaunchMode::Restore, &RunOptions::restore_requested},
    {L"recover", LaunchMode::Recover},
    {L"registermid", LaunchMode::RegisterMachine},
    {L"getpcinfo", LaunchMode::PcInfo},
    {L"vintlaunch", LaunchMode::CompanionLaunch, &RunOptions::mini},
};

struct TextSwitch
{
    enum class Excess
    {
        // The start of the value is kept and the switch still counts as whole.
        Cut,
        Refused, ///< A part of a path, address or command would name something else.
    };

    std::wstring_view name;
    std::wstring RunOptions::*member;
    size_t longest;
    Excess excess;
};

constexpr TextSwitch kTextSwitches[] = {
    {L"passarg", &RunOptions::pass_argument, 1023, TextSwitch::Excess::Refused},
    {L"patchurl", &RunOptions::patch_url, 1023, TextSwitch::Excess::Refused},
    {L"patchcmd", &RunOptions::patch_command, 1023, TextSwitch::Excess::Refused},
    {L"patchdir", &RunOptions::patch_folder, kLongestPath, TextSwitch::Excess::Refused},
    {L"zrdownpath", &RunOptions::download_folder, kLongestPath, TextSwitch::Excess::Refused},
    {L"gamedir", &RunOptions::game_folder, kLongestPath, TextSwitch::Excess::Refused},
    {L"registermidtoken", &RunOptions::register_token, kLongestValue, TextSwitch::Excess::Refused},
    {L"sid", &RunOptions::sid, 31, TextSwitch::Excess::Cut},
    {L"m3vt", &RunOptions::m3vt, 31, TextSwitch::Excess::Cut},
    {L"position", &RunOptions::position, 127, TextSwitch::Excess::Cut},
};

struct Switch
{
    std::wstring_view name;
    std::wstring_view value;
};

/// Takes the text up to the first of `ends` from the front of `text`.
std::wstring_view TakeUntil(std::wstring_view& text, std::wstring_view ends)
{
    // Without any of `ends`, `find_first_of` gives npos and the whole text is taken. The end
    // character itself stays in `text`, for the caller to take or skip.
    const std::wstring_view taken = text.substr(0, text.find_first_of(ends));
    text.remove_prefix(taken.size());
    return taken;
}

bool TakeCharacter(std::wstring_view& text, wchar_t character)
{
    const bool found = text.starts_with(character);
    // The bool counts as 1 or 0, so nothing is removed when the character isn't there.
    text.remove_prefix(found);
    return found;
}

std::optional<Switch> TakeSwitch(std::wstring_view& text)
{
    // Whatever stands before the next hyphen is dropped, including the closing quote that the
    // previous value left behind. Empty once no hyphen remains, which ends the caller's loop.
    TakeUntil(text, L"-");
    if (!TakeCharacter(text, L'-'))
        return std::nullopt;

    const std::wstring_view name = TakeUntil(text, L": ");
    if (!TakeCharacter(text, L':'))
        return Switch{name, {}};
    // The opening quote is taken while the arguments are evaluated, before `TakeUntil` reads
    // `text` through its reference. So "-patchdir:'C:\My Games' -run" gives the value "C:\My
    // Games", while an unquoted value ends at its first space. Hyphens within a value don't start
    // a new switch.
    return Switch{name, TakeUntil(text, TakeCharacter(text, L'\'') ? L"'" : L" ")};
}

/// Callers write "-game:106534:0". No character is refused: each counts by its distance from "0".
uint32_t ReadGameCode(std::wstring_view value)
{
    // For "106534:0" the loop stops at the colon and gives 106534. A letter counts too: "1A" gives
    // 1 * 10 + 17 = 27. The arithmetic is unsigned, so a long value wraps around instead of
    // overflowing.
    uint32_t code = 0;
    for (const wchar_t character : TakeUntil(value, L": "))
        code = code * kDecimal + static_cast<uint32_t>(character - L'0');
    return code;
}

void ApplyModeWord(std::wstring_view word, RunOptions& options)
{
    const ModeWord* found = std::ranges::find(kModeWords, word, &ModeWord::word);
    // An unknown word resets the mode to None, even after a valid one, so the last "-mode"
    // decides. Flags that an earlier word set stay set.
    options.mode = found == std::end(kModeWords) ? LaunchMode::None : found->mode;
    if (found != std::end(kModeWords) && found->also_sets)
        options.*found->also_sets = true;
}

void ApplyArchitecture(std::wstring_view word, RunOptions& options)
{
    // Any other word leaves the architecture as it was.
    if (word == L"x86")
        options.architecture = ArchitectureMode::X86;
    else if (word == L"x64")
        options.architecture = ArchitectureMode::X64;
    else if (word == L"auto")
        options.architecture = ArchitectureMode::Automatic;
}

/// False for a switch that is too long.
bool ApplySwitch(const Switch& given, RunOptions& options)
{
    // Names are compared exactly, case included. A switch that matches nothing is ignored and
    // still gives true, so that unknown switches don't stop a run.
    const auto [name, value] = given;
    if (name.size() > kLongestName || value.size() > kLongestValue)
        return false;

    if (const TextSwitch* text = std::ranges::find(kTextSwitches, name, &TextSwitch::name);
        text != std::end(kTextSwitches))
    {
        // The shortened value is stored even when it is refused; it is the false result that makes
        // `ParseCommandLine` give up the mode. A "sid" of 40 characters is kept as its first 31
        // and accepted, while a "patchdir" of 300 characters gives false.
        options.*text->member = value.substr(0, text->longest);
        return value.size() <= text->longest || text->excess == TextSwitch::Excess::Cut;
    }

    if (name == L"mode")
        ApplyModeWord(value, options);
    else if (name == L"game")
        options.game_code = ReadGameCode(value);
    else if (name == L"locale" && !value.empty())
        options.locale = value;
    else if (name == L"token")
        options.token.Parse(std::wstring(value));
    else if (name == L"procid")
        options.process_id = static_cast<uint32_t>(LeadingInt(value));
    else if (name == L"age")
        options.age = static_cast<int8_t>(LeadingInt(value));
    else if (name == L"service")
        options.service = static_cast<uint32_t>(LeadingInt(value));
    else if (name == L"timestamp")
        options.timestamp = static_cast<uint64_t>(LeadingInt64(value));
    else if (name == L"architectureplatform")
        ApplyArchitecture(value, options);
    return true;
}

bool Holds(std::wstring_view command_line, std::wstring_view word)
{
    return command_line.find(word) != command_line.npos;
}

/// The companion app's link is looked for before anything else, in every kind of run: nothing else is read then.
bool TakeActivationLink(std::wstring_view command_line, RunOptions& options)
{
    const size_t link = command_line.find(kActivationLink);
    if (link == command_line.npos)
        return false;

    options.mode = LaunchMode::ActivationLink;
    // The data runs to the end of the command line, spaces and later switches included.
    options.activation_data = command_line.substr(link + kActivationLink.size());
    return true;
}

/// Empty when the link asks for something that it may have.
std::wstring JudgeLinkRequest(const RunOptions& options, bool whole)
{
    // Must come first: a switch that is too long has already set the mode to None, and the next
    // check would report the wrong reason.
    if (!whole)
        return L"A link's switch is longer than its limit";
    if (options.mode == LaunchMode::None)
        return L"A link names no mode that it may run";
    if (options.mode == LaunchMode::RegisterMachine && options.register_token.empty())
        return L"A link asks to register the machine without a token";
    return {};
}

} // namespace

RunOptions ParseCommandLine(std::wstring_view command_line, bool marked_as_link)
{
    RunOptions options;
    if (TakeActivationLink(command_line, options))
        return options;

    // These lines search the whole text, so they must come before the loop below, which uses up
    // `command_line` as it goes.
    options.from_link = marked_as_link || IsLinkText(command_line);
    options.stealth = Holds(command_line, L"-stealth");
    options.use_local_files = Holds(command_line, L"-use_local_dll");
    options.serial_text = ExtractPassportNumber(command_line);

    bool whole = true;
    bool run = false;
    while (const std::optional<Switch> given = TakeSwitch(command_line))
    {
        // `&=` still calls `ApplySwitch` after an earlier failure, so the remaining switches are
        // read as well and one good switch can't undo a bad one.
        whole &= ApplySwitch(*given, options);
        run |= given->name == L"run";
    }

    // Done after the loop, since a later "-mode" would otherwise bring the mode back.
    if (!whole)
        options.mode = LaunchMode::None;
    // "-run" withdraws the flag that "-mode:install" sets, whichever of the two comes first.
    if (run)
        options.explicit_install = false;
    // Every trailing separator goes, not only the last, so that the folder never ends in one, however the caller wrote
    // it; but "C:" would name the drive's current folder, not its root.
    if (options.patch_folder != GetPathRoot(options.patch_folder))
        options.patch_folder = WithoutTrailingBackslash(options.patch_folder);

    // The patch folder and command are kept, because a link may name those of the game;
    // `JudgePatchRequest` decides on them later.
    if (options.from_link)
    {
        options.stealth = false;
        options.use_local_files = false; // which would take the locale unchecked
        options.process_id = 0;
        options.download_folder.clear();
        options.game_folder.clear();
        options.link_refusal = JudgeLinkRequest(options, whole);
    }
    return options;
}

RunOptions ParseSetupCommandLine(std::wstring_view command_line, const SetupBlock& block, bool marked_as_link)
{
    constexpr std::wstring_view kPathSwitch = L"-sfxpath:'";

    RunOptions options;
    if (TakeActivationLink(command_line, options))
        return options;

    // An elevated start gets a new environment, so the mark may come on the command line alone.
    options.from_link = marked_as_link || IsLinkText(command_line);
    options.mode = LaunchMode::Setup;
    options.game_code = block.game_code;
    options.setup = block;
    // This program is itself the package unless "-sfxpath" names another file.
    options.setup_path = GetProgramPath();
    options.stealth = !options.from_link && Holds(command_line, L"-stealth");
    options.explicit_install = true;
    options.use_local_files = true;

    // A link doesn't choose the package: that could be any file.
    if (const size_t at = command_line.find(kPathSwitch); at != command_line.npos && !options.from_link)
    {
        command_line.remove_prefix(at + kPathSwitch.size());
        // Without a closing quote the path runs to the end of the line.
        options.setup_path = TakeUntil(command_line, L"'");
    }
    // A cut path would name another file.
    if (options.setup_path.size() > kLongestPath)
        options.mode = LaunchMode::None;
    return options;
}

// Changes only the value of the first "-mode:": "-mode:launch -game:5" becomes "-mode:install
// -game:5" for Install. The text keeps its mode when it has no such switch, or when the new mode
// has no word in the table, as with Update.
std::wstring BuildCommandLineWithMode(std::wstring_view command_line, LaunchMode mode)
{
    constexpr std::wstring_view kModeSwitch = L"-mode:";

    std::wstring text(command_line);
    const ModeWord* word = std::ranges::find(kModeWords, mode, &ModeWord::mode);
    if (const size_t at = text.find(kModeSwitch); at != text.npos && word != std::end(kModeWords))
    {
        const size_t start = at + kModeSwitch.size();
        // The value is taken to reach up to the next " -". When none follows, the count computed
        // from npos is larger than the rest of the text, and `replace` stops at its end.
        text.replace(start, text.find(L" -", start) - start, word->word);
    }

    return IsLinkText(text) ? AsLinkArguments(text) : text;
}

} // namespace qel
