#include "windows/windows_fixture.h"

#include "foundation/registry/registry.h"
#include "games/launcher_environment.h"
#include "support/environment.h"
#include "support/release.h"
#include "ui/toolkit.h"

namespace qel::test {
namespace {

constexpr uint32_t kGameCode = 4242;
constexpr wchar_t kLargeFile[] = L"/patch/*large*";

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

} // namespace

ScriptedInstall::ScriptedInstall(const CGame& game, InstallPromptInterface* prompts)
    : InstallManager(game, WebInstall(), prompts)
{
}

void ScriptedInstall::Advance(const InstallProgress& progress)
{
    const std::scoped_lock lock(lock_);
    progress_ = progress;
    SetPhase(InstallPhase::Installing);
}

InstallProgress ScriptedInstall::GetProgress() const
{
    const std::scoped_lock lock(lock_);
    return progress_;
}

WindowsTest::WindowsTest(std::wstring_view language) : game_(DescribeGame(folder_))
{
    sandbox::PointSettingsHere();
    LoadSkin(language);
    patch_.game_code = kGameCode;
    patch_.install_folder = folder_;
    patch_.registry_root_key = game_.Info().registry_root_key;
}

void WindowsTest::PublishStalledPatch()
{
    patch_.download_locations = sandbox::PublishRelease(L"/patch", content_).url;
    sandbox::Inject(kLargeFile, L"stall", {{L"after", 1'500'000}, {L"method", L"GET"}});
}

void WindowsTest::AwaitStall()
{
    EXPECT_TRUE(
        Await([] { return std::ranges::count(sandbox::Requests(kLargeFile), L"GET", &sandbox::Request::method) > 0; }));
}

void WindowsTest::BreakDownload()
{
    for (const sandbox::Request& request : sandbox::Requests(kLargeFile))
        sandbox::Serve(request.path, "no part of the game");
    sandbox::ClearFaults();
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
    EXPECT_TRUE(Await(
        [&] { return IsWindowVisible(popup = FindWindowW(L"{E2886C69-98BE-4F15-B0F9-1AC95A180929}", nullptr)); }));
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
    for (size_t at = font.find(from); at != font.npos; at = font.find(from, at))
        font.replace(at, to.size(), to);
    Put(GetFontFilePath(FontHome::CommonDataFolder), font);
}

} // namespace qel::test
