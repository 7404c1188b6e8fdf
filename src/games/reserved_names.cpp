#include "games/reserved_names.h"

#include "foundation/text/format.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <vector>

namespace qel {
namespace {

constexpr std::wstring_view kFile = L"<file>";

/// The placeholders of a shape and the characters that each takes, at least and at most.
struct Placeholder
{
    std::wstring_view token;
    std::wstring_view characters;
    size_t fewest;
    size_t most;
};

constexpr Placeholder kPlaceholders[] = {
    {L"<nn>", L"0123456789", 2, 2},
    {L"<digit>", L"0123456789", 1, 1},
    {L"<hex>", L"0123456789abcdefABCDEF", 1, 8},
};

constexpr std::wstring_view ShapeOf(std::wstring_view shape)
{
    for (const LauncherName& name : kLauncherNames)
    {
        if (name.shape.ends_with(shape))
            return name.shape;
    }
    return {};
}

// The names that the launcher writes are the table's.
static_assert(ShapeOf(L"QEL_patch") == std::wstring_view(kPatchWorkFolder));
static_assert(ShapeOf(L"Download") == std::wstring_view(kDownloadFolder));
static_assert(ShapeOf(L"QEL.log") == std::wstring_view(kLogFileName));
static_assert(ShapeOf(L".new").substr(kFile.size()) == std::wstring_view(kDeltaOutputSuffix));
static_assert(ShapeOf(L".zrgz").substr(kFile.size()) == std::wstring_view(kObjectWholeSuffix));
static_assert(ShapeOf(L".zrdelta").substr(kFile.size()) == std::wstring_view(kObjectDeltaSuffix));
static_assert(ShapeOf(L"__reboot__.bak").ends_with(std::wstring_view(kRebootAsideSuffix)));

wchar_t UpperAscii(wchar_t character)
{
    return character >= L'a' && character <= L'z' ? static_cast<wchar_t>(character - L'a' + L'A') : character;
}

/// Whether `name`, of key `key`, has `shape`, where `<code>` is the game's code; `launchers` gets the name as the
/// launcher spells it. A letter compares as Windows compares names, and the shapes' letters are ASCII.
bool Matches(std::wstring_view name, std::wstring_view key, std::wstring_view shape, std::wstring_view code,
             std::wstring* launchers)
{
    if (shape.empty())
        return name.empty();

    std::wstring_view taken;
    std::wstring_view rest = shape;
    if (shape.starts_with(L"<code>"))
    {
        if (code.empty() || !name.starts_with(code))
            return false;
        taken = code;
        rest = shape.substr(std::wstring_view(L"<code>").size());
    }
    else if (const auto placeholder = std::ranges::find_if(
                 kPlaceholders, [&](const Placeholder& candidate) { return shape.starts_with(candidate.token); });
             placeholder != std::end(kPlaceholders))
    {
        const size_t run = std::min(name.find_first_not_of(placeholder->characters), name.size());
        for (size_t count = std::min(run, placeholder->most); count >= placeholder->fewest && count > 0; --count)
        {
            if (Matches(name.substr(count), key.substr(count), shape.substr(placeholder->token.size()), code,
                        launchers))
            {
                if (launchers)
                    launchers->insert(0, name.substr(0, count));
                return true;
            }
        }
        return false;
    }
    else
    {
        if (key.empty() || key.front() != UpperAscii(shape.front()))
            return false;
        taken = shape.substr(0, 1);
        rest = shape.substr(1);
    }

    if (!Matches(name.substr(taken.size()), key.substr(taken.size()), rest, code, launchers))
        return false;
    if (launchers)
        launchers->insert(0, taken);
    return true;
}

/// A shape of the table as the names of one set are judged by it. Most names are passed over by one character: the
/// first of their key, or for a file built beside another, the last.
struct Candidate
{
    const LauncherName* launchers;
    wchar_t mark;    ///< 0 where any character may begin it
    size_t tail = 0; ///< For a file built beside another: the characters after `<file>`.
};

std::vector<Candidate> CandidatesFor(std::wstring_view code, uint32_t game_code)
{
    std::vector<Candidate> candidates;
    for (const LauncherName& launchers : kLauncherNames)
    {
        const std::wstring_view shape = launchers.shape;
        if (launchers.claim == Claim::Module || (game_code == 0 && launchers.scope != Scope::AnyFolder))
            continue;
        if (launchers.claim == Claim::BesideFile)
        {
            // What follows `<file>` takes a fixed count of characters.
            size_t tail = 0;
            for (std::wstring_view scan = shape.substr(kFile.size()); !scan.empty();)
            {
                const auto placeholder = std::ranges::find_if(
                    kPlaceholders, [&](const Placeholder& candidate) { return scan.starts_with(candidate.token); });
                tail += placeholder == std::end(kPlaceholders) ? 1 : placeholder->fewest;
                scan.remove_prefix(placeholder == std::end(kPlaceholders) ? 1 : placeholder->token.size());
            }
            candidates.push_back({&launchers, UpperAscii(shape.back()), tail});
        }
        else if (shape.starts_with(L"<code>"))
        {
            if (!code.empty())
                candidates.push_back({&launchers, code.front()});
        }
        else
        {
            candidates.push_back({&launchers, shape.front() == L'<' ? L'\0' : UpperAscii(shape.front())});
        }
    }
    return candidates;
}

/// The file of `names` beside which the launcher builds `path`, of key `key`, by `candidate`.
const std::wstring* FindBuiltBeside(std::wstring_view path, std::wstring_view key, const Candidate& candidate,
                                    const FileNameSet& names)
{
    const size_t tail = candidate.tail;
    const std::wstring_view rest = candidate.launchers->shape.substr(kFile.size());
    if (path.size() <= tail ||
        !Matches(path.substr(path.size() - tail), key.substr(path.size() - tail), rest, {}, nullptr))
        return nullptr;
    // Cutting a suffix off the name cuts it off the key.
    return names.FindByKey(key.substr(0, path.size() - tail));
}

} // namespace

std::wstring OwnFileName(OwnFile file, uint32_t game_code)
{
    constexpr std::wstring_view kShapes[] = {ShapeOf(L"_QEL_v2"), ShapeOf(L"_QEL_v1"), ShapeOf(L"_QEL_RESTORE_FLAG"),
                                             ShapeOf(L"rfm-manifest-<code>")};
    return ReplaceAll(kShapes[static_cast<size_t>(file)], L"<code>", Format(L"%u", game_code));
}

bool HasShape(std::wstring_view name, std::wstring_view shape, uint32_t game_code)
{
    const std::wstring code = game_code == 0 ? std::wstring() : Format(L"%u", game_code);
    return Matches(name, FileNameKey(name), shape, code, nullptr);
}

std::optional<std::wstring_view> FindModuleName(std::wstring_view name)
{
    // The modules' names are ASCII, so a name of another length, or with a letter beyond, is none of them.
    const auto is_module_length = [&](const LauncherName& launchers) {
        return launchers.claim == Claim::Module && launchers.shape.size() == name.size();
    };
    if (std::ranges::none_of(kLauncherNames, is_module_length))
        return std::nullopt;
    const std::wstring key = FileNameKey(name);
    for (const LauncherName& launchers : kLauncherNames)
    {
        if (launchers.claim == Claim::Module && key.size() == launchers.shape.size() &&
            std::ranges::equal(key, launchers.shape, {}, {}, UpperAscii))
            return launchers.shape;
    }
    return std::nullopt;
}

std::optional<ReservedNameClash> FindReservedName(const FileNameSet& names, uint32_t game_code)
{
    const std::wstring code = game_code == 0 ? std::wstring() : Format(L"%u", game_code);
    const std::vector<Candidate> candidates = CandidatesFor(code, game_code);
    for (const auto& [name_key, name] : names)
    {
        // The name itself, and each folder on its way.
        for (size_t end = name.find(L'\\');; end = name.find(L'\\', end + 1))
        {
            const std::wstring_view path = std::wstring_view(name).substr(0, end);
            const std::wstring_view key = std::wstring_view(name_key).substr(0, path.size());
            const bool is_whole = end == name.npos;
            for (const Candidate& candidate : candidates)
            {
                const LauncherName& launchers = *candidate.launchers;
                if (launchers.claim == Claim::BesideFile)
                {
                    if (key.back() != candidate.mark)
                        continue;
                    if (const std::wstring* other = FindBuiltBeside(path, key, candidate, names))
                        return ReservedNameClash{name, *other};
                    continue;
                }
                if ((candidate.mark != 0 && key.front() != candidate.mark) ||
                    (launchers.claim == Claim::FileOnly && !is_whole))
                    continue;
                if (std::wstring found; Matches(path, key, launchers.shape, code, &found))
                    return ReservedNameClash{name, std::move(found)};
            }
            if (is_whole)
                break;
        }
    }
    return std::nullopt;
}

} // namespace qel
