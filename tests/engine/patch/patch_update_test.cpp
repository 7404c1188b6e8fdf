#include "engine/lists/file_list_cache.h"
#include "engine/lists/state_file.h"
#include "engine/patch/patch_fixture.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "engine/patch/restore_info.h"
#include "foundation/log/log.h"
#include "foundation/process/inter_proc_lock.h"
#include "foundation/registry/registry.h"
#include "foundation/text/encoding.h"
#include "games/game.h"

namespace qel::test {
namespace {

using sandbox::PublishRelease;
using testing::HasSubstr;
using testing::IsEmpty;

class PatchUpdate : public PatchTest
{
protected:
    PatchUpdate() { PutTree(game_, files_); }

    const Tree files_{{L"\uD55C\uAE00.txt", "hangul"}, {L"b", "b"}};
    const std::wstring url_ = PublishRelease(L"/game", files_).url;
    const std::wstring flag_path_ = game_ + L"\\4660_QEL_RESTORE_FLAG";
};

TEST_F(PatchUpdate, IsFoundByTheUpperHalfOfTheListsTime)
{
    EXPECT_FALSE(CheckPatchUpdate(kPatchedGame, game_).needed);
    EXPECT_THAT(sandbox::Requests(L"/patch-url/*"), IsEmpty());

    // The first whole second after the upper half has ticked.
    constexpr int64_t kTick = 1699999668;
    sandbox::SetLastModified(L"/game/files.nfo2", kTick);
    ASSERT_TRUE(StorePatchUrl(kPatchedGame, url_, game_, {}).stored);

    for (const auto& [later, needed] : {std::pair{-1000, false}, {0, false}, {428, false}, {430, true}})
    {
        sandbox::SetLastModified(L"/game/files.nfo2", kTick + later);
        const PatchCheckResult result = CheckPatchUpdate(kPatchedGame, game_);
        EXPECT_EQ(result.needed, needed) << later;
        EXPECT_EQ(result.GetPatchUrl(), url_);
    }

    sandbox::Call("set_patch_url", {{L"game_code", kPatchedGame}, {L"url", L"None"}});
    EXPECT_EQ(CheckPatchUpdate(kPatchedGame, game_).url, L"");
}

TEST_F(PatchUpdate, StoringTidiesUpEvenWhenTheWebApiRefuses)
{
    Put(game_ + L"\\4660_QEL_v1", "old cache");
    WriteRestoreFlag(kPatchedGame, url_, game_, RestoreKind::LaunchFailed);
    sandbox::Inject(L"/patch-url/*", L"status");

    const StorePatchUrlResult result = StorePatchUrl(kPatchedGame, url_, game_, {});
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.status, 500u);
    EXPECT_FALSE(Exists(game_ + L"\\4660_QEL_v1"));
    EXPECT_FALSE(Exists(flag_path_));
    EXPECT_THAT(LoadStateText(game_ + L"\\4660_QEL_v2"),
                testing::StartsWith(L"{\n    \"last_modified_time\": \"2023 11 14 2 22 13 20 0\",\n"
                                    L"    \"nfo_content\": \"NFO400\\r\\n"));
}

TEST_F(PatchUpdate, ARecordThatCantBeWrittenIsNamedInTheLog)
{
    // Folders of the records' names, as an earlier release could leave.
    Put(game_ + L"\\4660_QEL_v2\\x", "the player's");
    Put(flag_path_ + L"\\x", "the player's");
    const TempFolder logs;
    CQELLog::GetInstance().Open(logs / L"QEL.log");
    StorePatchUrl(kPatchedGame, url_, game_, {});
    EXPECT_FALSE(WriteRestoreFlag(kPatchedGame, url_, game_, RestoreKind::LaunchFailed));

    const std::wstring log = CQELLog::GetInstance().GetLogText();
    CQELLog::GetInstance().Close();
    EXPECT_THAT(log, HasSubstr(L"The launcher's file can't be written : " + game_ + L"\\4660_QEL_v2 ("));
    EXPECT_THAT(log, HasSubstr(L"The launcher's file can't be written : " + flag_path_ + L" ("));
    EXPECT_EQ(Contents(flag_path_ + L"\\x"), "the player's");
}

TEST_F(PatchUpdate, AFailedFetchKeepsTheCache)
{
    StorePatchUrl(kPatchedGame, url_, game_, {});
    for (const std::wstring& broken : {sandbox::Url(L"/missing"), sandbox::Url(L"/portal")})
    {
        sandbox::Serve(L"/portal/files.nfo2", "<html>Please log in</html>");
        StorePatchUrl(kPatchedGame, broken, game_, {});
        EXPECT_TRUE(LoadCachedFileList(kPatchedGame, game_).contains(L"\uD55C\uAE00.txt"));
    }

    EXPECT_EQ(FileListCache::FromJson(LR"({"last_modified_time": "2022 7"})").last_modified_time.wYear, 0);
    EXPECT_EQ(SystemTimeToText(TextToSystemTime(L"2022  7 x")), L"2022 7 0 0 0 0 0 0");
}

TEST_F(PatchUpdate, TheRestoreFlagIsUsedOnce)
{
    WriteRestoreFlag(kPatchedGame, L"http://a/\"b", game_, RestoreKind::LaunchFailed);
    EXPECT_EQ(LoadStateText(flag_path_), LR"({"restore_url":"http://a/\"b","restore_type":1})");
    EXPECT_EQ(ReadRestoreFlag(kPatchedGame, game_).restore_url, L"http://a/\"b");
    EXPECT_EQ(ReadRestoreFlag(kPatchedGame, game_).kind, RestoreKind::None);

    SaveStateText(flag_path_, LR"({"restore_url":"http://a","restore_type":1.5})");
    EXPECT_EQ(ReadRestoreFlag(kPatchedGame, game_).restore_url, L"");
    EXPECT_FALSE(Exists(flag_path_));
}

TEST_F(PatchUpdate, ARestoreIsNeededWhenAListedFileHasAnotherSize)
{
    EXPECT_FALSE(IsRestoreNeeded(kPatchedGame, game_));
    StorePatchUrl(kPatchedGame, url_, game_, {});
    EXPECT_FALSE(IsRestoreNeeded(kPatchedGame, game_));
    Put(game_ + L"\\b", "longer");
    EXPECT_TRUE(IsRestoreNeeded(kPatchedGame, game_));

    const CInterProcLock lock(MakeRestoreCheckLockName(kPatchedGame));
    const CInterProcLock::Holder other_launcher(lock);
    Thread check;
    ASSERT_TRUE(check.Start([&] { EXPECT_FALSE(IsRestoreNeeded(kPatchedGame, game_)); }));
}

TEST_F(PatchUpdate, TheRestoreLocationComesFromBesideTheSetupFile)
{
    CQELGameInfo info;
    info.game_code = kPatchedGame;
    info.registry_root_key = params_.registry_root_key;
    info.setup_file_url = sandbox::Url(L"/setup/Setup.exe /S");
    RegSetValueByPath(info.registry_root_key, L"RootPath", game_);
    Registry::GetInstance().ResolveRoot(info.registry_root_key);

    const std::string server = ToUtf8String(sandbox::Url());
    const std::pair<std::string, std::wstring> cases[] = {
        {"<r><url>\n " + server + "/game/ </url></r>", L""},
        {"<r><url>" + server + "/missing</url></r>", L"HTTP status Fail(404)"},
        {"<r><url>nonsense</url></r>", L"invalid URL : nonsense"},
        {"<r><other/></r>", L"url node is null"},
        {"", L"Ajax connect Fail"},
    };
    for (const auto& [description, error] : cases)
    {
        sandbox::Serve(L"/setup/restore.xml", description);
        CRestoreInfo restore;
        ASSERT_TRUE(restore.Initialize(CGame(info))) << restore.GetErrorText();
        EXPECT_EQ(restore.IsRestorable(), error.empty());
        EXPECT_EQ(restore.IsRestorable(), error.empty());
        EXPECT_THAT(restore.GetErrorText(), HasSubstr(error));
    }
    EXPECT_THAT(sandbox::Requests(L"*/files.nfo2"), testing::SizeIs(2));

    info.setup_file_url.clear();
    EXPECT_FALSE(CRestoreInfo().Initialize(CGame(info)));
}

} // namespace
} // namespace qel::test
