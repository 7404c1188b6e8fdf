/*
 * Sets up Windows UI tests around one sample game, with sandboxed settings, a loaded skin and
 * downloads that can be held half way. The `WindowsTest` constructor prepares the process before
 * any window is shown. The two stalled-download methods then publish `content_` as a patch or a
 * package and inject a fault on its large file. A test starts the download, uses `AwaitStall` to
 * know that it is under way, and examines the windows meanwhile. `ScriptedInstall` needs no
 * download, since the test feeds it progress directly.
 */
#include "windows/windows_fixture.h"

#include "foundation/registry/registry.h"
#include "games/launcher_environment.h"
#include "support/environment.h"
#include "support/release.h"
#include "ui/toolkit.h"

namespace qel::test {
namespace {

constexpr uint32_t kGameCode = 4242;
// Matches both `large.pak` of a patch and `large.zip` of a package, but not `large.nfo`, which
// therefore still downloads while the fault is active.
constexpr wchar_t kLargeFile[] = L"*large.[pz]*";

/// The virtual screen has none, and Wine would wait two seconds for it whenever a window closes.
void SpareTheWaitForAWindowManager()
{
    constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\windows_tests.exe\\X11 Driver";
    // The size is in bytes and has to include the terminating null, which `sizeof` of the literal
    // does.
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Managed", REG_SZ, L"N", sizeof(L"N"));
}

void LoadSkin(std::wstring_view language)
{
    // The build keeps the language that it was made for in bin/ itself.
    if (const std::wstring other = BuildFile(L"bin\\" + std::wstring(language) + L"\\QELResource.dll"); Exists(other))
        Put(L"C:\\QEL\\QELResource.dll", Contents(other));

    CLocaleManager& locale = CLocaleManager::GetInstance();
    EXPECT_TRUE(locale.Initialize(L"KR", CLocaleManager::Source::Local));
    InitControlEngine();
    RegisterLauncherControls();
    LoadControlResource(locale.GetResourceModule());
    SetDefaultFontFace(LoadString(Text::FontFace));
}

CQELGameInfo DescribeGame(const std::wstring& folder)
{
    CQELGameInfo info;
    info.game_code = kGameCode;
    info.game_name = L"Sample Game";
    info.executable_file_name = L"Game.exe";
    info.registry_root_key = L"HKLM\\Software\\Zorun\\SampleGame";
    info.registry_uninstall_key = L"SampleGame";
    info.default_install_root_path = folder;
    Registry::GetInstance().ResolveRoot(info.registry_root_key);
    return info;
}

InstallParams WebInstall()
{
    InstallParams params;
    params.game_code = kGameCode;
    params.install_type = InstallType::Web;
    return params;
}

void StallLargeFile()
{
    // `large.pak` has 3,000,000 bytes, so 1,500,000 is its middle. Requests with methods other
    // than GET are not held.
    sandbox::Inject(kLargeFile, L"stall", {{L"after", 1'500'000}, {L"method", L"GET"}});
}

} // namespace

ScriptedInstall::ScriptedInstall(const CGame& game, InstallPromptInterface* prompts)
    : InstallManager(game, WebInstall(), prompts)
{
}

void ScriptedInstall::Advance(const InstallProgress& progress)
{
    const std::scoped_lock lock(lock_);
    progress_ = progress;
    // The phase changes after the numbers are stored, so code that reacts to `Installing` does not
    // find the previous progress.
    SetPhase(InstallPhase::Installing);
}

InstallProgress ScriptedInstall::GetProgress() const
{
    const std::scoped_lock lock(lock_);
    return progress_;
}

// `game_` is built from `folder_`, and that from `temp_`, so the header must keep declaring them
// in this order.
WindowsTest::WindowsTest(std::wstring_view language) : game_(DescribeGame(folder_))
{
    SpareTheWaitForAWindowManager();
    sandbox::PointSettingsHere();
    LoadSkin(language);
    patch_.game_code = kGameCode;
    patch_.install_folder = folder_;
    patch_.registry_root_key = game_.Info().registry_root_key;
}

void WindowsTest::PublishStalledPatch(Ending ending)
{
    const sandbox::Release release = sandbox::PublishRelease(L"/patch", content_);
    for (auto [name, content] : ReadTree(release.folder))
    {
        // The damage lies at byte 2,097,152, beyond the stall at 1,500,000, so it is reached only
        // once the download goes on. Six bytes replace six, which keeps the file's size.
        if (ending == Ending::Failure && content.size() > 2 * kMiB)
            Put(release.folder + L'\\' + name, content.replace(2 * kMiB, 6, "damage"));
    }
    patch_.download_locations = release.url;
    StallLargeFile();
}

std::shared_ptr<InstallManager> WindowsTest::PrepareStalledInstall(InstallPromptInterface& prompts) const
{
    PutTree(temp_ / L"source", content_);
    sandbox::Call("pack_package", {{L"source", temp_ / L"source"}, {L"output", temp_ / L"www\\large.zip"}});

    CQELGameInfo info = game_.Info();
    InstallParams params = WebInstall();
    params.download_locations = info.setup_file_url = sandbox::ServeFolder(L"/www", temp_ / L"www") + L"/large.nfo";
    params.download_folder = temp_ / L"downloads";
    params.shared_root_folder = temp_ / L"shared";

    const auto manager = InstallManager::Create(CGame(info), params, &prompts);
    EXPECT_TRUE(manager->Init() && manager->Prepare());
    // Injected only after `Prepare`, so that its requests cannot run into the stall.
    StallLargeFile();
    return manager;
}

void WindowsTest::AwaitStall()
{
    EXPECT_TRUE(
        Await([] { return std::ranges::count(sandbox::Requests(kLargeFile), L"GET", &sandbox::Request::method) > 0; }));
}

std::vector<std::wstring> WindowsTest::Opened() const
{
    std::vector<std::wstring> addresses;
    for (const ShellRequest& request : machine_.ShellRequests())
        addresses.push_back(request.file);
    return addresses;
}

HWND AwaitPopup()
{
    HWND popup = nullptr;
    // Until the window exists the handle is null, for which `IsWindowVisible` is false, so the
    // wait goes on.
    EXPECT_TRUE(Await([&] { return IsWindowVisible(popup = FindWindowW(kPopupClass, nullptr)); }));
    return popup;
}

void InstallPopupFont()
{
    // Names in a font file are big-endian. One of the same length can take another's place.
    const auto in_font = [](std::wstring_view name) {
        std::string bytes;
        for (const wchar_t unit : name)
            bytes += {static_cast<char>(HIBYTE(unit)), static_cast<char>(LOBYTE(unit))};
        return bytes;
    };
    const std::string from = in_font(L"나눔스퀘어"), to = in_font(L"조룬기본체");

    std::string font = Contents(L"Z:\\usr\\share\\fonts\\truetype\\nanum\\NanumSquareR.ttf");
    // Both names take 10 bytes, so the offsets and lengths stored in the font stay valid. The
    // search can resume at the same place because the new name does not contain the old one.
    for (size_t at = font.find(from); at != font.npos; at = font.find(from, at))
        font.replace(at, to.size(), to);
    Put(GetFontFilePath(FontHome::CommonDataFolder), font);
}

} // namespace qel::test
