/*
 * Patches a game's folder from file lists on a sandbox server and checks the files, the requests,
 * the error codes and the log. A test publishes a release, runs Patch, which returns when the job
 * has ended, and compares the folder with the wanted tree. Faults injected between publishing and
 * patching play broken servers, proxies and portals, and a second thread is used where something
 * must happen during the patch. The later tests cover the delete list, which acts after the
 * patch's files, and lists whose names reach the launcher's own files or one file twice. Where the
 * next check matters, the applied list is stored by StorePatchUrl and then asked about by
 * CheckPatchUpdate.
 */
#include "engine/facade/job_objects.h"
#include "engine/lists/file_list_cache.h"
#include "engine/lists/state_file.h"
#include "engine/patch/manual_patch.h"
#include "engine/patch/patch_fixture.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "foundation/base/scope_exit.h"
#include "foundation/codec/checksum.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/json/json.h"
#include "foundation/registry/registry.h"
#include "foundation/text/encoding.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/programs.h"

namespace qel::test {
namespace {

using sandbox::Inject;
using sandbox::PublishRelease;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

// The parameter is the version of the file list.
class PatchByVersion : public PatchTest, public testing::WithParamInterface<int>
{
};

TEST_P(PatchByVersion, FetchesOnlyWhatDiffersAndASecondRunOnlyTheLists)
{
    const std::string big = Noise(300 * kKiB);
    const Tree old{{L"changed.txt", "old"}, {L"data\\delta.bin", big}, {L"gone\\x.dll", "x"}, {L"same.txt", "same"}};
    const Tree wanted{{L"changed.txt", "new"},
                      {L"data\\delta.bin", Edited(big)},
                      {L"empty", ""},
                      {L"new-\uD55C \uAE00\\100%#.txt", "missing"},
                      {L"same.txt", "same"}};
    // The old release must be recorded before the next one is published at the same address, as
    // the record is made from the list that is being served.
    PutRecorded(old, PublishRelease(L"/game", old, GetParam()));
    // The patch has to replace this file although it is read-only.
    SetFileAttributesW((game_ + L"\\changed.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    const sandbox::Release release = PublishRelease(L"/game", wanted, GetParam());

    ASSERT_TRUE(Patch(release.url));
    EXPECT_TRUE(GameIs(wanted));
    for (const auto& [name, content] : wanted)
        EXPECT_TRUE(IsSameFileTime(GetFileInfo(game_ + L'\\' + name)->last_write, release.time)) << name;
    // The pattern takes names that begin with c, d, e, s or n and end in z, a or a digit. That
    // covers packed files, deltas and the delete list, leaves out "files.nfo2", and would show
    // "same.txt" if it were fetched.
    EXPECT_THAT(FetchedPaths(L"/game/[cdesn]*[z0-9a]"),
                ElementsAre(StartsWith(L"/game/changed"), testing::HasSubstr(L".delta"), StartsWith(L"/game/empty"),
                            StartsWith(L"/game/new-"), L"/game/delete-files.nfo2"));

    // The list's time is asked without its body, which a large list would make a read of its own.
    std::vector<std::wstring> list_methods;
    for (const sandbox::Request& request : sandbox::Requests(L"/game/files.nfo2"))
        list_methods.push_back(request.method);
    EXPECT_THAT(list_methods, ElementsAre(L"HEAD", L"GET"));

    EXPECT_EQ(GetJobProgress().stage, Stage::PatchFinished);
    EXPECT_FALSE(GetJobProgress().retrying);
    EXPECT_EQ(GetJobLastError().result, ErrorResult::None);
    EXPECT_EQ(GetJobProgressInfo().end_state, DownloadEndState::Succeeded);
    EXPECT_EQ(GetJobProgressInfo().server_ip, L"127.0.0.1");
    // This request may arrive after the patch has returned, so it is waited for.
    EXPECT_TRUE(WaitUntil([] { return !sandbox::Requests(L"/ifc/qelcore.aspx").empty(); }));

    // Requests for files only. The lists are taken off because a second run asks for them again.
    const size_t patch_requests = sandbox::Requests(L"/game/*").size() - sandbox::Requests(L"*.nfo2").size();
    ASSERT_TRUE(Patch(release.url));
    EXPECT_EQ(sandbox::Requests(L"/game/*").size() - sandbox::Requests(L"*.nfo2").size(), patch_requests);
    // A run that finds nothing to fetch must still end with its progress complete.
    EXPECT_EQ(GetJobProgress().done_bytes, GetJobProgress().total_bytes);
    EXPECT_TRUE(GameIs(wanted));
}

INSTANTIATE_TEST_SUITE_P(Lists, PatchByVersion, testing::Values(200, 300, 400));

/// An installed game, and a release that changes one file by a delta and then the last file as a whole.
class Update : public PatchTest
{
protected:
    // Puts the old game in place without a record, so the patch has to judge the files themselves.
    // The new release then replaces the old one at the same address.
    void Publish(int version = 400)
    {
        PutTree(game_, old_);
        PublishRelease(L"/game", old_, version);
        release_ = PublishRelease(L"/game", wanted_, version);
    }

    // Of "delta.bin" 400 KiB in the middle change, so its delta has at least about that size,
    // while "whole.bin" shares nothing with its old content. A fault after 300,000 bytes therefore
    // falls inside either download, as 400 KiB are 409,600 bytes.
    const Tree old_{{L"delta.bin", Noise(kMiB, 1)}, {L"whole.bin", Noise(kMiB, 2)}};
    const Tree wanted_{{L"delta.bin", Edited(Noise(kMiB, 1), 400 * kKiB)}, {L"whole.bin", Noise(kMiB, 3)}};
    sandbox::Release release_;
};

// A fault and what it may cost. A fallback is a switch to the second HTTP stack, seen in the log;
// an attempt is a new run over the files, seen as `retrying`.
struct Trouble
{
    const char* name;
    std::vector<std::pair<std::wstring, JsonObject>> faults;
    bool needs_fallback;
    bool needs_attempt;
};

// The printed name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
void PrintTo(const Trouble& trouble, std::ostream* out)
{
    *out << trouble.name;
}

// Limits a fault to GET, so that the HEAD requests before it are answered as usual. `times` is how
// many requests it meets and `after` how many bytes pass first.
JsonObject Gets(int times, int after = 0)
{
    return {{L"method", L"GET"}, {L"times", times}, {L"after", after}};
}

class TroubledUpdate : public Update, public testing::WithParamInterface<Trouble>
{
};

TEST_P(TroubledUpdate, EndsByteIdentical)
{
    Publish();
    for (const auto& [kind, options] : GetParam().faults)
    {
        // Set for both patterns, so the whole file and the delta each meet the fault.
        Inject(L"*.zrgz", kind, options);
        Inject(L"*.delta", kind, options);
    }

    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GameIs(wanted_));
    // Compared as equal and not only when true: a fallback or a new attempt that wasn't needed is
    // a failure too.
    EXPECT_EQ(log_.Has(L"Start DownloadUsingWinHTTP"), GetParam().needs_fallback);
    EXPECT_EQ(GetJobProgress().retrying, GetParam().needs_attempt);
}

// A cut, a stall or an ignored range is made good on the first stack. A wrong range or wrong bytes
// need the second. Two error pages use up both stacks, so only a new attempt gets the file.
INSTANTIATE_TEST_SUITE_P(
    Faults, TroubledUpdate,
    testing::Values(Trouble{"Cut", {{L"cut", Gets(2, 100'000)}}, false, false},
                    Trouble{"Stall", {{L"stall", Gets(1, 300'000)}}, false, false},
                    Trouble{"RangeIgnored", {{L"cut", Gets(1, 300'000)}, {L"ignore_range", Gets(1)}}, false, false},
                    Trouble{"WrongRange", {{L"cut", Gets(1, 300'000)}, {L"wrong_range", Gets(1, 7)}}, true, false},
                    Trouble{"WrongBytes", {{L"corrupt", Gets(1, 300'000)}}, true, false},
                    Trouble{"ErrorPageOnBothStacks", {{L"status", Gets(2)}}, true, true}),
    testing::PrintToStringParamName());

TEST_F(Update, AListThatIsCutShortOrNamesNoFileIsNoRelease)
{
    Publish();
    const std::string list = Contents(release_.folder + L"\\files.nfo2");
    // The offset just after the second line, which is the heading and one file. Cut there, the
    // rest still reads as a sound list, so only the transfer can tell that lines are missing.
    const size_t one_line = list.find('\n', list.find('\n') + 1) + 1;
    ASSERT_LT(one_line, list.size());

    // The first request only asks for the list's time and size.
    for (const wchar_t* kind : {L"no_length", L"chunked_cut", L"chunked_reset"})
    {
        // The skipped request is the HEAD, so the fault meets the GET that brings the body.
        Inject(L"/game/files.nfo2", kind, {{L"after", one_line}, {L"skip", 1}});
        EXPECT_FALSE(Patch(release_.url)) << kind;
        EXPECT_EQ(GetJobLastError().result, ErrorResult::Download) << kind;
        EXPECT_TRUE(GameIs(old_)) << kind;
        // A failed patch must not offer a list to record, or the next check would take the game
        // for current.
        EXPECT_TRUE(CQELPatchObject::GetInstance().GetAppliedList().nfo_content.empty()) << kind;
        sandbox::ClearFaults();
    }

    // Only the heading is left. The transfer is whole, so this is a bad list and not a failed
    // download.
    sandbox::Serve(L"/game/files.nfo2", list.substr(0, list.find('\n') + 1));
    EXPECT_FALSE(Patch(release_.url));
    EXPECT_EQ(GetJobLastError(), JobFailed(Stage::FileListDownloaded, ErrorResult::BadList));
    EXPECT_TRUE(log_.Has(L"files.nfo names no file"));
    for (const auto& [name, content] : old_)
        EXPECT_TRUE(Contents(game_ + L'\\' + name) == content) << name;

    // Without a length, the size that the first answer gave tells a whole list.
    sandbox::Serve(L"/game/files.nfo2", list);
    // No `after` here: the list comes in full, only without a length. It is accepted because its
    // size is the one that HEAD told.
    Inject(L"/game/files.nfo2", L"no_length", {{L"skip", 1}});
    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GameIs(wanted_));
}

TEST_F(Update, AListServerThatRefusesHeadIsAskedByGet)
{
    Publish();
    // Only HEAD is refused, so the patch must go on with GET instead of taking 405 for a missing
    // list.
    Inject(L"/game/files.nfo2", L"status", {{L"status", 405}, {L"method", L"HEAD"}});
    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GameIs(wanted_));
}

TEST_F(Update, APortalsPageInPlaceOfAPatchFileIsToldAsOne)
{
    Publish();
    // A status of 200 with a page as its body looks like a good answer. It needs an error of its
    // own, as a checksum error would point at the file.
    Inject(L"*.zrgz", L"status", {{L"status", 200}});
    Inject(L"*.delta", L"status", {{L"status", 200}});
    EXPECT_FALSE(Patch(release_.url));
    EXPECT_EQ(GetJobLastError(), JobFailed(Stage::Downloading, ErrorResult::WebPage));
    for (const auto& [name, content] : old_)
        EXPECT_TRUE(Contents(game_ + L'\\' + name) == content) << name;
}

TEST_F(Update, AFileReplacedOnTheServerBetweenItsRequestsIsTheServersFault)
{
    // The publisher puts another whole.bin.gz in place after its head has answered: another size, and no time, as a
    // proxy passes it.
    Publish(300);
    // 1 KiB longer than the file that the HEAD request described, so the two answers can't belong
    // together.
    PublishRelease(L"/other", {{L"whole.bin", Noise(kMiB + kKiB, 4)}}, 300);
    // Only the GET is led to the other file; the HEAD still tells the size and time of the first.
    Inject(L"/game/whole.bin.gz", L"undated", {{L"location", L"/other/whole.bin.gz"}, {L"method", L"GET"}});
    EXPECT_FALSE(Patch(release_.url));
    const Failure failure = GetJobLastError();
    EXPECT_EQ(failure, JobFailed(Stage::Downloading, ErrorResult::RemoteFileInvalid));
    // Codes from kFirstInternetError on would put the blame on the connection.
    EXPECT_LT(failure.detail, kFirstInternetError);
    EXPECT_TRUE(log_.Has(L"whole.bin.gz changed on the server between its requests"));
    EXPECT_TRUE(Contents(game_ + L"\\whole.bin") == old_.at(L"whole.bin"));
}

TEST_F(PatchTest, TheRecordedTimeIsTheOneOfTheListApplied)
{
    const sandbox::Release applied = PublishRelease(L"/game", {{L"a.bin", "applied"}});
    const sandbox::Release next = PublishRelease(L"/next", {{L"a.bin", "the next release"}});

    // A server that has the next release answers the first request for the list, one that hasn't yet the second.
    Inject(L"/game/files.nfo2", L"redirect", {{L"location", next.url + L"/files.nfo2"}, {L"times", 1}});
    ASSERT_TRUE(Patch(applied.url));
    EXPECT_TRUE(GameIs({{L"a.bin", "applied"}}));
    const FileListCache recorded = CQELPatchObject::GetInstance().GetAppliedList();
    EXPECT_TRUE(IsSameFileTime(ToFileTime(recorded.last_modified_time), applied.time));
    EXPECT_EQ(FetchRemoteFileList(applied.url).nfo_content, recorded.nfo_content);
}

TEST_F(PatchTest, AListWhoseAnswerNamesNoTimeIsRecordedSoThatTheNextCheckPatchesAgain)
{
    // Behind one address, the origin that still has the older release answers the second request for the list through
    // a proxy that drops its time, and both lists are of one size.
    const sandbox::Release older = PublishRelease(L"/game", {{L"a.bin", "release A"}});
    std::string older_list = Contents(older.folder + L"\\files.nfo2");
    const sandbox::Release newer = PublishRelease(L"/game", {{L"a.bin", "release B"}});
    std::string newer_list = Contents(newer.folder + L"\\files.nfo2");
    // Both lists get the longer one's size, so a difference in size can't give away that the
    // answers came from two origins.
    const size_t size = std::max(older_list.size(), newer_list.size());
    older_list.resize(size, '\n'); // a list's blank lines are skipped
    newer_list.resize(size, '\n');
    Put(newer.folder + L"\\files.nfo2", newer_list);
    sandbox::Serve(L"/origin-a/files.nfo2", older_list);
    // The first request passes and gets the newer list's time. The second brings the older list
    // without a time, and later ones meet no fault.
    Inject(L"/game/files.nfo2", L"undated", {{L"location", L"/origin-a/files.nfo2"}, {L"skip", 1}, {L"times", 1}});

    ASSERT_TRUE(Patch(newer.url));
    EXPECT_TRUE(GameIs({{L"a.bin", "release A"}}));
    const FileListCache applied = CQELPatchObject::GetInstance().GetAppliedList();
    EXPECT_EQ(applied.nfo_content, MakeFileListCache(std::nullopt, AsBytes(older_list)).nfo_content);
    // A high half of 0 is a time within about 430 seconds of the start of 1601, as 2 to the power
    // of 32 steps of 100 ns are 429.5 seconds. No real list has it, so the next check sees a
    // difference.
    EXPECT_EQ(ToFileTime(applied.last_modified_time).dwHighDateTime, 0u);

    StorePatchUrl(kPatchedGame, newer.url, game_, applied);
    ASSERT_TRUE(CheckPatchUpdate(kPatchedGame, game_).needed);
    ASSERT_TRUE(Patch(newer.url));
    EXPECT_TRUE(GameIs({{L"a.bin", "release B"}}));
    // With the second patch's list stored, the check comes to rest. Otherwise the game would be
    // patched at each start.
    StorePatchUrl(kPatchedGame, newer.url, game_, CQELPatchObject::GetInstance().GetAppliedList());
    EXPECT_FALSE(CheckPatchUpdate(kPatchedGame, game_).needed);
}

TEST_F(Update, AServerThatTellsNoLengthIsToldAsOne)
{
    // A server of HTTP/1.0 that ends each body by closing, and one whose filters send every body in chunks.
    Publish();
    for (const wchar_t* kind : {L"no_length", L"chunked"})
    {
        // The fault has no limit, so trying again can't help, and the error must name the cause
        // rather than a failed download.
        Inject(L"/game/*", kind);
        EXPECT_FALSE(Patch(release_.url)) << kind;
        EXPECT_EQ(GetJobLastError().result, ErrorResult::UntoldLength) << kind;
        EXPECT_TRUE(GameIs(old_)) << kind;
        sandbox::ClearFaults();
    }
    EXPECT_TRUE(log_.Has(L"The download server tells no length of its files"));

    // The delete list comes after the patch, which it fails as a list does.
    Inject(L"/game/delete-files.nfo2", L"no_length");
    EXPECT_FALSE(Patch(release_.url));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::UntoldLength);
    EXPECT_TRUE(CQELPatchObject::GetInstance().GetAppliedList().nfo_content.empty());
}

TEST_F(Update, AWrongDeltaIsFollowedByTheWholeFile)
{
    // Version 300 has no checksum for the delta itself, so only its result can tell.
    Publish(300);
    // The byte at 300,000 lies inside the delta, which is spoilt but arrives with its full length.
    // Applying it gives a "delta.bin" of the wrong checksum.
    Inject(L"*.delta1", L"corrupt", Gets(1, 300'000));

    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GameIs(wanted_));
    EXPECT_TRUE(log_.Has(L"delta.bin : Local,Remote CRC("));
    // The order shows that the whole "delta.bin" is fetched only after the rest of the release,
    // once its delta has proved wrong.
    EXPECT_THAT(FetchedPaths(L"*.gz"), ElementsAre(L"/game/whole.bin.gz", L"/game/delta.bin.gz"));
}

TEST_F(Update, FourFailedAttemptsPutTheLastFileBack)
{
    Publish();
    // More faults than the patch makes requests, so no attempt can succeed.
    Inject(L"*.zrgz", L"corrupt", Gets(100, 300'000));

    EXPECT_FALSE(Patch(release_.url));
    EXPECT_EQ(GetJobProgress().stage, Stage::PatchFailed);
    EXPECT_EQ(GetJobLastError().result, ErrorResult::Download);
    // Four attempts, each with one request on either HTTP stack, make eight.
    EXPECT_THAT(FetchedPaths(L"*.zrgz"), SizeIs(8));
    EXPECT_TRUE(Contents(game_ + L"\\whole.bin") == old_.at(L"whole.bin"));

    sandbox::ClearFaults();
    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GameIs(wanted_));
    // Counts both patches. The delta of the failed one was good, so its result is kept and not
    // fetched again.
    EXPECT_THAT(FetchedPaths(L"*.delta"), SizeIs(1));
}

TEST_F(Update, ACancelWakesAStalledTransferAndLeavesTheRestoreFlag)
{
    Publish();
    // One stall for each phase: the list, the delta and the whole file. The game gets further each
    // time, but "whole.bin" stays old, as it comes last.
    const std::pair<std::wstring, std::wstring> stalls[] = {
        {L"/game/files.nfo2", L"silence"}, {L"*.delta", L"stall"}, {L"*.zrgz", L"stall"}};
    for (const auto& [stalled, kind] : stalls)
    {
        // Without the cancel, the stall would time out and the request be repeated.
        const size_t before = FetchedPaths(stalled).size();
        Inject(stalled, kind, Gets(100, 50));
        // The cancel waits for a request beyond those counted before, so it always meets a
        // transfer that is under way.
        EXPECT_FALSE(
            CancelWhen([&] { return FetchedPaths(stalled).size() > before; }, [&] { return Patch(release_.url); }));
        EXPECT_THAT(FetchedPaths(stalled), SizeIs(before + 1));
        EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);
        EXPECT_EQ(GetJobLastError().result, ErrorResult::None);
        EXPECT_TRUE(Contents(game_ + L"\\whole.bin") == old_.at(L"whole.bin"));

        // The flag keeps the address, from which a later start can take up the cancelled patch.
        const RestoreFlag flag = ReadRestoreFlag(kPatchedGame, game_);
        EXPECT_EQ(flag.kind, RestoreKind::PatchCancelled);
        EXPECT_EQ(flag.restore_url, release_.url);
        sandbox::ClearFaults();
    }

    // A cancelled transfer must not be taken for a failed one, which would be tried again on the
    // second stack.
    EXPECT_FALSE(log_.Has(L"WinHTTP"));
    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GameIs(wanted_));
}

TEST_F(Update, ACancelBeforeTheRunIsNotLost)
{
    Publish();
    // The job's start must not clear a cancel that came first. Nothing is asked of the server
    // then, not even the list.
    CancelJob();
    EXPECT_FALSE(Patch(release_.url));
    EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);
    EXPECT_THAT(sandbox::Requests(L"/game/*"), IsEmpty());
}

TEST_F(Update, AShortageEndsThePatchBeforeAnyDownload)
{
    Publish();
    FakeMachine machine;
    machine.free_space = kMiB;

    EXPECT_FALSE(Patch(release_.url));
    EXPECT_EQ(GetJobProgress().stage, Stage::DiskShortage);
    ASSERT_THAT(GetPatchSizeList(), SizeIs(1));
    // 1 MiB is free and about 400 KiB are lacking, so the patch reckons with about 1424 KiB. The
    // margin of 64 KiB leaves room for what the delta's format adds.
    EXPECT_NEAR(GetPatchSizeList()[0].lacking_bytes, 400 * kKiB, 64 * kKiB);
    EXPECT_THAT(sandbox::Requests(L"*.bin.*"), IsEmpty());
}

TEST_F(Update, AFileThatIsHeldForAMomentIsWaitedFor)
{
    Publish();
    // A share mode of 0 keeps anyone else from opening the file while this handle lives.
    UniqueHandle held(
        CreateFileW((game_ + L"\\delta.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    bool patched = false;
    Thread worker;
    ASSERT_TRUE(worker.Start([&] { patched = Patch(release_.url); }));

    // The handle is let go only after the check has failed once. Released earlier, the patch might
    // never meet the sharing violation.
    EXPECT_TRUE(WaitUntil([&] { return log_.Has(L"Check Result(1)"); }));
    EXPECT_EQ(GetJobLastError(), JobFailed(Stage::CheckingFiles, ErrorResult::CreateFile, ERROR_SHARING_VIOLATION));
    held.Reset();
    // `patched` is written by the other thread and may be read only after this.
    worker.Join();
    EXPECT_TRUE(patched);
    EXPECT_TRUE(GameIs(wanted_));
}

TEST_F(Update, TheLingeringHelperIsEndedWhenItHoldsAFile)
{
    Publish();
    const std::wstring helper = game_ + L"\\Murkline.aes";
    // A program of the tests under the helper's name. Its place in the game's folder and its name
    // are what the patch can know it by.
    ASSERT_TRUE(CopyFileW(BuildFile(L"tests\\patch_driver.exe").c_str(), helper.c_str(), TRUE));

    std::wstring command = L"helper hold \"" + game_ + L"\\whole.bin\"";
    const UniqueHandle process = StartProgram(helper, command);
    ASSERT_TRUE(process);
    // Ends the program if the patch didn't, or the temporary folder couldn't be removed.
    const ScopeExit end_helper([&] { TerminateProcess(process.Get(), 0); });
    // The program tells by this file that it has opened "whole.bin". Without the wait the patch
    // could be done before the file is held.
    ASSERT_TRUE(WaitUntil([&] { return Exists(game_ + L"\\whole.bin.held"); }));

    EXPECT_TRUE(Patch(release_.url));
    EXPECT_TRUE(GetJobProgress().retrying);
    // Only this file is compared, as the helper and its ".held" file are in the game's folder too.
    EXPECT_TRUE(Contents(game_ + L"\\whole.bin") == wanted_.at(L"whole.bin"));
}

TEST_F(Update, ANewListDropsEarlierDownloadsAndAGoodPatchDropsAll)
{
    Publish();
    params_.download_folder = temp_ / L"downloads";
    // A download of an earlier list of this game, beside one of game 4661. The first must go, the
    // second must not be touched.
    Put(temp_ / L"downloads\\4660\\patch\\201001010000\\stale.delta", "stale");
    Put(temp_ / L"downloads\\4661\\other", "another game's");

    ASSERT_TRUE(Patch(release_.url));
    EXPECT_TRUE(log_.Has(L"downloads\\4660\\patch\\202311142230\nDelete Prev Install Data"));
    // The one file left is the other game's: after a good patch this game's own downloads are gone
    // too.
    EXPECT_THAT(ReadTree(temp_ / L"downloads"), SizeIs(1));
    EXPECT_TRUE(GameIs(wanted_));
}

TEST_F(PatchTest, EveryKindOfNameIsInstalledPatchedAndRepairedFromAList)
{
    Tree wanted = EveryKindOfName(NameLetters::Ansi);
    // A longer folder than game_, so GameIs, which reads game_, can't be used here, and HoldsTree
    // takes its place.
    const std::wstring game = params_.install_folder = temp_ / L"games of every player of this machine\\Game";
    ASSERT_GT(game.size() + 1 + LongestName(wanted), size_t{MAX_PATH});
    ASSERT_TRUE(Patch(PublishRelease(L"/game", wanted).url));
    EXPECT_TRUE(HoldsTree(game, wanted));

    // The 200 added bytes make room for Edited, which replaces 100 bytes from the middle on. Even
    // an empty file then has 200 bytes, of which 100 to 199 change.
    for (auto& [name, content] : wanted)
        content = Edited(content + std::string(200, '+'));
    const std::wstring url = PublishRelease(L"/game", wanted).url;
    ASSERT_TRUE(Patch(url));
    EXPECT_TRUE(HoldsTree(game, wanted));

    // The release stays the same here. The patch has to see for itself that the files are damaged
    // and that the first one is missing.
    for (const auto& [name, content] : wanted)
        Put(game + L'\\' + name, "damaged");
    RemoveFile(game + L'\\' + wanted.begin()->first);
    ASSERT_TRUE(Patch(url));
    EXPECT_TRUE(HoldsTree(game, wanted));
}

TEST_F(PatchTest, AGameInsideItsOwnDownloadRootSurvives)
{
    // The game's folder is the download root plus the game code 4660, just where the patch keeps
    // and later clears its downloads. A clean-up of that folder would take the game and the
    // player's "save.dat".
    params_.download_folder = temp_.Path();
    params_.install_folder = temp_ / L"4660";
    Put(temp_ / L"4660\\save.dat", "mine");

    ASSERT_TRUE(Patch(PublishRelease(L"/game", {{L"a", "a"}}).url));
    EXPECT_EQ(ReadTree(temp_ / L"4660"), (Tree{{L"a", "a"}, {L"save.dat", "mine"}}));
}

class ManualUpdate : public Update, public testing::WithParamInterface<const char*>
{
};

TEST_P(ManualUpdate, ARecordedDeltaIsNotDownloaded)
{
    Publish();
    std::wstring delta;
    // The release has one delta, whose name the sandbox makes up, so it is looked up in the
    // folder.
    for (const FolderEntry& file : ListFolder(release_.folder, L"*.delta"))
        delta = file.name;
    Put(temp_ / L"manual\\" + delta, Contents(release_.folder + L'\\' + delta));
    Put(temp_ / L"canary", "alive");
    // The record names a file outside the manual folder as well. Clearing up after the patch must
    // remove the delta and the folder but not what "..\canary" leads to.
    ASSERT_TRUE(CManualPatch(params_.registry_root_key).Save(temp_ / L"manual", {L"..\\canary", delta}));

    // The added ";" makes a list of several locations out of the address, although the second is
    // empty. The parameter is compared as std::string because == on two char pointers compares
    // addresses.
    ASSERT_TRUE(Patch(release_.url + (GetParam() == std::string("Several") ? L";" : L"")));
    EXPECT_TRUE(GameIs(wanted_));
    EXPECT_THAT(FetchedPaths(L"*.delta"), IsEmpty());
    EXPECT_FALSE(Exists(temp_ / L"manual"));
    EXPECT_TRUE(Exists(temp_ / L"canary"));
    EXPECT_FALSE(RegKeyExistsByPath(params_.registry_root_key + L"\\QEL_ManualPatchInfo"));
}

INSTANTIATE_TEST_SUITE_P(Locations, ManualUpdate, testing::Values("One", "Several"));

TEST_F(PatchTest, SizeAndTimeSettleAFileAndThePreviousListKnowsItsChecksum)
{
    // The file's bytes are swapped behind its size and time, so any read of it would show.
    const std::string big = Noise(100 * kKiB);
    const sandbox::Release first = PublishRelease(L"/game", {{L"a.bin", big}});
    Put(game_ + L"\\a.bin", Noise(big.size(), 2));
    // The listed time on foreign bytes of the listed size: the next patch must take the file for
    // current and fetch nothing.
    File::Open(game_ + L"\\a.bin", File::Mode::Update).SetLastWriteTime(first.time);

    ASSERT_TRUE(Patch(first.url));
    EXPECT_THAT(FetchedPaths(L"*.bin.*"), IsEmpty());
    // Records the first list. From it the next patch takes the checksum that "a.bin" ought to
    // have, and picks a delta by it without reading the file.
    StorePatchUrl(kPatchedGame, first.url, game_, {});

    ASSERT_TRUE(Patch(PublishRelease(L"/game", {{L"a.bin", Edited(big)}}).url));
    // The delta is tried first and fails over the swapped bytes, so the whole file follows.
    EXPECT_THAT(FetchedPaths(L"*.bin.*"), ElementsAre(EndsWith(L".delta"), EndsWith(L".zrgz")));
    EXPECT_TRUE(Contents(game_ + L"\\a.bin") == Edited(big));
}

TEST_F(PatchTest, TheLauncherDoesNotPatchItsOwnFiles)
{
    // This is the launcher's own folder. Names of its modules are passed over there, even below
    // "sub", and only "readme" is fetched.
    params_.install_folder = L"C:\\QEL";
    ASSERT_TRUE(Patch(PublishRelease(L"/game", {{L"QELDll.dll", "x"}, {L"sub\\QEL.exe", "x"}, {L"readme", "x"}}).url));
    EXPECT_THAT(FetchedPaths(L"*.zrgz"), ElementsAre(StartsWith(L"/game/readme")));
}

TEST_F(PatchTest, SeveralLocationsArePatchedInTurnUpToTheFirstUnusable)
{
    PutRecorded({{L"obsolete", "x"}}, PublishRelease(L"/base", {{L"obsolete", "x"}}));
    const std::wstring base = PublishRelease(L"/base", {{L"a", "base"}}).url;
    const std::wstring extra = PublishRelease(L"/extra", {{L"b", "extra"}}).url;
    const std::wstring never = PublishRelease(L"/never", {{L"c", "never"}}).url;
    // "b" is named by the first location's delete list and brought by the second location. It
    // survives only if each location is finished, deletions included, before the next begins.
    sandbox::Serve(L"/base/delete-files.nfo2", "obsolete\r\nb");
    // Holds a leading blank, a blank before a semicolon and an empty part, which must be skipped.
    // The missing location ends the row, so the one after it isn't patched.
    const std::wstring locations = L" " + base + L" ;;" + extra + L";" + sandbox::Url(L"/missing") + L";" + never;

    // An unusable location after a good one isn't a failure, but an unusable first one is, as the
    // last line shows.
    ASSERT_TRUE(Patch(locations));
    EXPECT_TRUE(GameIs({{L"a", "base"}, {L"b", "extra"}}));
    EXPECT_TRUE(StorePatchUrl(kPatchedGame, locations, game_, {}).stored);
    // The last location that was patched is the one recorded.
    EXPECT_EQ(QueryPatchUrl(kPatchedGame), extra);

    EXPECT_FALSE(Patch(L"no address;" + base));
}

TEST_F(PatchTest, AReleaseThatComesOutDuringThePatchIsLeftForTheNextCheck)
{
    const sandbox::Release applied = PublishRelease(L"/game", {{L"a.bin", "applied"}});
    Inject(L"/game/a.bin*", L"stall", {{L"method", L"GET"}});
    bool patched = false;
    Thread patch;
    ASSERT_TRUE(patch.Start([&] { patched = Patch(applied.url); }));
    // A request for the file proves that the list was already read. Only then may the new release
    // be published.
    ASSERT_TRUE(WaitUntil([] { return !FetchedPaths(L"/game/a.bin*").empty(); }));
    PublishRelease(L"/game", {{L"a.bin", "published meanwhile"}});
    sandbox::ClearFaults();
    patch.Join();
    ASSERT_TRUE(patched);
    ASSERT_TRUE(GameIs({{L"a.bin", "applied"}}));

    StorePatchUrl(kPatchedGame, applied.url, game_, CQELPatchObject::GetInstance().GetAppliedList());
    // The record must hold the list that was applied and not the one served by now, or the check
    // below would miss the new release.
    EXPECT_EQ(LoadCachedFileList(kPatchedGame, game_).at(L"a.bin").checksum, Adler32(AsBytes(std::string("applied"))));
    EXPECT_TRUE(CheckPatchUpdate(kPatchedGame, game_).needed);

    // A patch that fails applies nothing.
    EXPECT_FALSE(Patch(sandbox::Url(L"/missing")));
    EXPECT_TRUE(CQELPatchObject::GetInstance().GetAppliedList().nfo_content.empty());
}

TEST_F(PatchTest, ACancelWakesTheRequestsOfASmallFileThatStallOnTheirWay)
{
    const Tree release{{L"a.bin", "first"}, {L"b.bin", "second"}, {L"c.bin", "third"}};
    const sandbox::Release published = PublishRelease(L"/game", release);

    // b's requests go out while a is written, and stall: only the cancel ends the wait for them, and c's never go.
    Inject(L"/game/b.bin*", L"stall", {{L"method", L"GET"}});
    EXPECT_FALSE(
        CancelWhen([] { return !FetchedPaths(L"/game/b.bin*").empty(); }, [&] { return Patch(published.url); }));
    // If the cancel didn't reach the waiting requests, they would time out and be repeated, and
    // the counts below would be higher.
    EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);
    EXPECT_THAT(FetchedPaths(L"/game/b.bin*"), SizeIs(1));
    EXPECT_THAT(FetchedPaths(L"/game/c.bin*"), IsEmpty());
    EXPECT_FALSE(PathExists(game_ + L"\\c.bin"));

    // The next patch takes up what the cancelled one left; the restore flag is the run's to clear.
    sandbox::ClearFaults();
    ASSERT_TRUE(Patch(published.url));
    for (const auto& [name, content] : release)
        EXPECT_TRUE(Contents(game_ + L"\\" + name) == content) << name;
}

/// Each small file's requests go out while the last one is written; a fault in them is met as in any other request.
class TroubledSmallFiles : public PatchTest, public testing::WithParamInterface<Trouble>
{
};

TEST_P(TroubledSmallFiles, EndByteIdentical)
{
    // 5000 bytes make these files small enough for their requests to be sent ahead, and large
    // enough for a fault after 100 bytes.
    const Tree release{{L"a.bin", Noise(5000, 1)}, {L"b.bin", Noise(5000, 2)}, {L"c.bin", Noise(5000, 3)}};
    const sandbox::Release published = PublishRelease(L"/game", release);
    // Only the middle file is troubled, so its requests go out while "a.bin" is written, and
    // "c.bin" must still come through after it.
    for (const auto& [kind, options] : GetParam().faults)
        Inject(L"/game/b.bin*", kind, options);

    ASSERT_TRUE(Patch(published.url));
    EXPECT_TRUE(GameIs(release));
    EXPECT_EQ(log_.Has(L"Start DownloadUsingWinHTTP"), GetParam().needs_fallback);
    EXPECT_EQ(GetJobProgress().retrying, GetParam().needs_attempt);
}

// The costs are those of the large files above: a dropped or cut answer is fetched again, wrong
// bytes need the second stack, and two error pages need a new attempt.
INSTANTIATE_TEST_SUITE_P(Faults, TroubledSmallFiles,
                         testing::Values(Trouble{"Dropped", {{L"drop", Gets(1)}}, false, false},
                                         Trouble{"Cut", {{L"cut", Gets(1, 100)}}, false, false},
                                         Trouble{"WrongBytes", {{L"corrupt", Gets(1, 100)}}, true, false},
                                         Trouble{"ErrorPageOnBothStacks", {{L"status", Gets(2)}}, true, true}),
                         testing::PrintToStringParamName());

TEST_F(PatchTest, AWholeFileThatInflatesToAnotherChecksumIsAnErrorOfItsOwn)
{
    const std::string content = "not what the list says";
    const Bytes packed = *Deflate(AsBytes(content), DeflateFormat::Gzip);
    sandbox::Serve(L"/game/a.gz", AsText(packed));
    // The listed checksum is 1 while both sizes are true. So download and inflating succeed, and
    // only the check of the result can fail.
    sandbox::Serve(L"/game/files.nfo2", "NFO300\na,a.gz,1," + std::to_string(content.size()) + "," +
                                            std::to_string(packed.size()) + ",30973889,0,0,0");

    EXPECT_FALSE(Patch(sandbox::Url(L"/game")));
    EXPECT_EQ(GetJobLastError(), JobFailed(Stage::Downloading, ErrorResult::ChecksumMismatch));
    EXPECT_TRUE(log_.Has(L"File CRC Mismatch at Decompress (" + game_ + L"\\a) : src(1) vs local(" +
                         std::to_wstring(Adler32(AsBytes(content))) + L")"));
}

/// A game that the launcher has patched, or installed from a package without recording a release, to which the player
/// has added files of their own, and a release that drops some of the launcher's files.
class DeleteList : public PatchTest
{
protected:
    void Publish(bool recorded = true)
    {
        installed_release_ = PublishRelease(L"/game", installed_);
        if (recorded)
            PutRecorded(installed_, installed_release_);
        else
            PutTree(game_, installed_);
        // The player's files go in last and replace "config.ini", which from then on differs from
        // the recorded one.
        PutTree(game_, players_);
        release_ = PublishRelease(L"/game", {{L"Game.exe", "new"}});
    }

    // True after a patch that brought the new "Game.exe" but deleted nothing.
    bool Untouched() const
    {
        return Exists(game_ + L"\\old.dll") && Exists(game_ + L"\\mods\\base.pak") && GameIs(Installed());
    }

    /// What the game holds once the patch has brought the new Game.exe, and before anything was deleted.
    Tree Installed() const
    {
        Tree tree = installed_;
        // insert leaves names that are already there as they are, so the player's "config.ini" has
        // to be assigned on its own.
        tree.insert(players_.begin(), players_.end());
        tree[L"config.ini"] = players_.at(L"config.ini");
        tree[L"Game.exe"] = "new";
        return tree;
    }

    const Tree installed_{{L"Game.exe", "old"},       {L"config.ini", "as installed"}, {L"levels\\a.lvl", "a"},
                          {L"maps\\old\\1.map", "1"}, {L"mods\\base.pak", "base"},     {L"old.dll", "x"}};
    const Tree players_{
        {L"config.ini", "as the player set it"}, {L"mods\\my_mod.pak", "mine"}, {L"Screenshots\\shot0001.png", "shot"}};
    sandbox::Release installed_release_;
    sandbox::Release release_;
};

TEST_F(DeleteList, TakesTheFilesThatItNamesAndOfAFolderOnlyWhatTheLauncherPutThere)
{
    // A folder may be named before its files. Without a recorded release, the launcher knows of no file in a folder.
    const char* list =
        "\xEF\xBB\xBFmods\r\nold.dll\r\nlevels\r\nlevels\\a.lvl\r\nScreenshots\nmaps\nconfig.ini\nmissing\n";
    const Tree kept{{L"Game.exe", "new"}, {L"mods\\my_mod.pak", "mine"}, {L"Screenshots\\shot0001.png", "shot"}};
    for (const bool recorded : {true, false})
    {
        // The first round leaves its record and the player's files, which would spoil the round
        // without a record.
        DeleteFolderTree(game_);
        Publish(recorded);
        sandbox::Serve(L"/game/delete-files.nfo2", list);
        ASSERT_TRUE(Patch(release_.url)) << recorded;

        Tree wanted = kept;
        // Without a record nobody can tell who put these two there, so both stay. "levels\a.lvl"
        // goes in either round, as the list names it.
        if (!recorded)
            wanted.insert({{L"maps\\old\\1.map", "1"}, {L"mods\\base.pak", "base"}});
        EXPECT_TRUE(GameIs(wanted)) << recorded;
        EXPECT_FALSE(Exists(game_ + L"\\levels")) << recorded;
        EXPECT_EQ(Exists(game_ + L"\\maps"), !recorded) << recorded;
    }
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 leaves a folder that still holds other files : " + game_ + L"\\maps"));

    // A location need not have a list.
    Inject(L"/game/delete-files.nfo2", L"status", {{L"status", 404}});
    PutTree(game_, {{L"old.dll", "x"}});
    EXPECT_TRUE(Patch(release_.url));
    EXPECT_TRUE(Exists(game_ + L"\\old.dll"));
}

TEST_F(DeleteList, LeavesTheLaunchersModulesButTakesAGamesOwnFileOfTheirNames)
{
    // The launcher copies its modules beside a game that uses its uninstaller; no release lists them.
    const std::string ours = Contents(BuildFile(L"bin\\QELResource.dll"));
    Publish();
    // "QELDll.dll" gets the content of a real module, while "tools\QEL.exe" is plain text. So it
    // is the content that decides, not the name alone.
    PutTree(game_, {{L"QELDll.dll", ours}, {L"QELResource.dll", ours}, {L"tools\\QEL.exe", "the game's own"}});
    sandbox::Serve(L"/game/delete-files.nfo2", "qeldll.DLL\nQELResource.dll\ntools\\QEL.exe\nold.dll\n");
    ASSERT_TRUE(Patch(release_.url));
    EXPECT_EQ(Contents(game_ + L"\\QELDll.dll"), ours);
    EXPECT_EQ(Contents(game_ + L"\\QELResource.dll"), ours);
    EXPECT_FALSE(Exists(game_ + L"\\tools\\QEL.exe"));
    EXPECT_FALSE(Exists(game_ + L"\\old.dll"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 leaves the launcher's own module : " + game_ + L"\\qeldll.DLL"));
}

TEST_F(DeleteList, ANamedFolderKeepsARecordedFileThatThePlayerChanged)
{
    Publish();
    // The record still has the old checksum, so the file counts as the player's now. Named itself
    // it would be deleted; here only its folder is named.
    Put(game_ + L"\\mods\\base.pak", "edited");
    sandbox::Serve(L"/game/delete-files.nfo2", "mods\n");
    ASSERT_TRUE(Patch(release_.url));
    EXPECT_EQ(Contents(game_ + L"\\mods\\base.pak"), "edited");
    EXPECT_TRUE(
        log_.Has(L"delete-files.nfo2 leaves a file that changed since its release : " + game_ + L"\\mods\\base.pak"));
}

TEST_F(PatchTest, ADeleteListActsOnceForEachReleaseOfAServerThatNamesNoTime)
{
    // Behind a proxy that drops every Last-Modified, a release drops data\config.ini, which the game then writes
    // again, as the player's settings, at each of its starts.
    sandbox::Inject(L"/game/*", L"undated");
    const auto applied = [] { return CQELPatchObject::GetInstance().GetAppliedList(); };
    const sandbox::Release first = PublishRelease(L"/game", {{L"Game.exe", "1"}, {L"data\\config.ini", "release"}});
    ASSERT_TRUE(Patch(first.url));
    StorePatchUrl(kPatchedGame, first.url, game_, applied());

    const sandbox::Release second = PublishRelease(L"/game", {{L"Game.exe", "2"}});
    sandbox::Serve(L"/game/delete-files.nfo2", "data\\config.ini\r\n");
    std::vector<bool> patched;
    // Three starts of the launcher. The first finds the new release, patches it and deletes the
    // file. The game writes the file again, and the two later starts must find nothing to do, or
    // the settings would be lost each time.
    for (int launch = 0; launch < 3; ++launch)
    {
        patched.push_back(CheckPatchUpdate(kPatchedGame, game_).needed);
        if (patched.back())
        {
            ASSERT_TRUE(Patch(second.url));
            EXPECT_FALSE(Exists(game_ + L"\\data\\config.ini"));
            StorePatchUrl(kPatchedGame, second.url, game_, applied());
        }
        Put(game_ + L"\\data\\config.ini", "the player's");
    }
    EXPECT_THAT(patched, ElementsAre(true, false, false));

    // Without the proxy the server dates the same list, which is still the recorded release.
    sandbox::ClearFaults();
    EXPECT_FALSE(CheckPatchUpdate(kPatchedGame, game_).needed);
    sandbox::Inject(L"/game/*", L"undated");

    // Told to patch all the same, it finds the recorded release, and its downloads went to a folder named after the
    // list, which a cut run finds again.
    ASSERT_TRUE(Patch(second.url));
    EXPECT_TRUE(GameIs({{L"Game.exe", "2"}, {L"data\\config.ini", "the player's"}}));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 was applied with this release before"));
    const FileListCache release = MakeFileListCache(std::nullopt, AsBytes(Contents(second.folder + L"\\files.nfo2")));
    EXPECT_TRUE(log_.Has(L"Set Patch Data Download Directory : " + game_ + L"\\QEL_patch\\" + WorkFolderName(release)));

    // A new release is still found, by its bytes.
    PublishRelease(L"/game", {{L"Game.exe", "3"}});
    EXPECT_TRUE(CheckPatchUpdate(kPatchedGame, game_).needed);
}

TEST_F(DeleteList, AHangulFolderLineTakesTheRecordedFilesOfANewRecordAndOfAnEarlierOne)
{
    // The code page's bytes of the folder's name happen to be valid UTF-8, as which an earlier launcher recorded them.
    const std::wstring folder = L"\uCE74\uD2B8";
    const Tree installed{{L"Game.exe", "old"}, {folder + L"\\1.map", "1"}};
    for (const bool earlier : {false, true})
    {
        DeleteFolderTree(game_);
        const sandbox::Release release = PublishRelease(L"/game", installed);
        PutRecorded(installed, release);
        if (earlier)
        {
            const std::string list = Contents(release.folder + L"\\files.nfo2");
            // The case rests on bytes that can be read both ways. Were they not valid UTF-8, the
            // record written here would not be like the earlier launcher's.
            ASSERT_TRUE(IsValidUtf8(AsBytes(list)));
            const JsonValue record = JsonObject{{L"last_modified_time", L"2023 11 14 2 22 13 20 0"},
                                                {L"nfo_content", Utf8ToUtf16(AsBytes(list))}};
            // Replaces the record that PutRecorded saved with one whose names were read as UTF-8.
            ASSERT_TRUE(SaveStateText(game_ + L"\\4660_QEL_v2", record.ToText(JsonStyle::Pretty)));
        }
        PutTree(game_, {{folder + L"\\mine.map", "mine"}});
        const sandbox::Release next = PublishRelease(L"/game", {{L"Game.exe", "new"}});
        // The folder's name in UTF-8, while "files.nfo2" has it in the code page's bytes. Both
        // must lead to the same folder, and in it only the recorded "1.map" may go.
        sandbox::Serve(L"/game/delete-files.nfo2", "\xEC\xB9\xB4\xED\x8A\xB8\r\n");
        ASSERT_TRUE(Patch(next.url)) << earlier;
        EXPECT_TRUE(GameIs({{L"Game.exe", "new"}, {folder + L"\\mine.map", "mine"}})) << earlier;
    }
}

TEST_F(DeleteList, OneThatIsNoWholeListIsRefusedWholeAndFailsThePatch)
{
    Publish();
    Put(temp_ / L"canary", "alive");
    const std::string list = Contents(release_.folder + L"\\delete-files.nfo2");
    // Checked in full because the cuts below rest on it. The first line is 12 bytes long, so a cut
    // after one_line + 3 leaves "lev" of the second, and a cut after one_line ends between two
    // lines.
    ASSERT_EQ(list, "config.ini\r\nlevels\\a.lvl\r\nmaps\\old\\1.map\r\nmods\\base.pak\r\nold.dll\r\n");
    const size_t one_line = list.find('\n') + 1;
    // Returns a function that holds its own copy of the content, so the fault is set only when its
    // case comes up.
    const auto serve = [](std::string content) { return [=] { sandbox::Serve(L"/game/delete-files.nfo2", content); }; };
    const auto utf16 = [](std::string_view mark) {
        const std::wstring text = L"old.dll\r\n";
        return std::string(mark) + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    const auto inject = [](const wchar_t* kind, JsonObject options) {
        return [=] { Inject(L"/game/delete-files.nfo2", kind, options); };
    };
    // Each list is sound in part, most often with "old.dll" as a good first line. Deleting line by
    // line would therefore remove a file before the fault is reached, which Untouched would show.
    const std::tuple<const char*, std::function<void()>, ErrorResult> cases[] = {
        {"a portal's page", inject(L"status", {{L"status", 200}}), ErrorResult::WebPage},
        {"a site's index page", serve("<!DOCTYPE html>\n<html>\n<body>\nScreenshots\n</body>\n</html>\n"),
         ErrorResult::BadList},
        {"a line that is no name", serve("old.dll\r\n..\\canary\r\n"), ErrorResult::BadList},
        {"a listed file", serve("old.dll\r\nGAME.EXE\r\n"), ErrorResult::BadList},
        {"one file twice", serve("old.dll\r\nOLD.DLL\r\n"), ErrorResult::BadList},
        {"an unasked encoding", inject(L"encoding", {}), ErrorResult::BadList},
        {"UTF-16", serve(utf16("")), ErrorResult::BadList},
        {"UTF-16 with its mark", serve(utf16("\xFF\xFE")), ErrorResult::BadList},
        {"a cut line", inject(L"cut", {{L"after", one_line + 3}}), ErrorResult::Download},
        {"a cut without a length", inject(L"no_length", {{L"after", one_line}, {L"times", 1}}), ErrorResult::Download},
        {"chunks without the last", inject(L"chunked_cut", {{L"after", one_line}, {L"times", 1}}),
         ErrorResult::Download},
        {"a part of the list", inject(L"wrong_range", {{L"after", 1}}), ErrorResult::Download},
        {"a server error", inject(L"status", {{L"status", 503}}), ErrorResult::Download},
    };
    for (const auto& [name, prepare, result] : cases)
    {
        prepare();
        EXPECT_FALSE(Patch(release_.url)) << name;
        EXPECT_EQ(GetJobLastError().result, result) << name;
        EXPECT_TRUE(Untouched()) << name;
        EXPECT_TRUE(CQELPatchObject::GetInstance().GetAppliedList().nfo_content.empty()) << name;
        sandbox::ClearFaults();
        // Some cases serve another list, so the sound one is put back for the next.
        sandbox::Serve(L"/game/delete-files.nfo2", list);
    }
    EXPECT_EQ(Contents(temp_ / L"canary"), "alive");
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file that can't be in the game's folder : ..\\canary"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file of files.nfo : GAME.EXE / Game.exe"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names one file twice : old.dll / OLD.DLL"));
}
TEST_F(PatchTest, AHostileListChangesNothing)
{
    // The game would get "canary" in its folder, but the list also names one a folder above.
    const sandbox::Release release = PublishRelease(L"/game", {{L"canary", "dead"}});
    const std::string list = Contents(release.folder + L"\\files.nfo2");
    Put(temp_ / L"canary", "alive");

    // The found text starts after the opening quote, so the added part supplies that quote and the
    // "..\". The result is a sound line in all but its name.
    sandbox::Serve(L"/game/files.nfo2", list + "\"..\\" + list.substr(list.find("canary")));
    EXPECT_FALSE(Patch(release.url));
    EXPECT_EQ(GetJobLastError(), JobFailed(Stage::FileListDownloaded, ErrorResult::BadList));
    EXPECT_TRUE(log_.Has(L"Error Line : \"..\\canary\""));
    EXPECT_EQ(Contents(temp_ / L"canary"), "alive");
    EXPECT_FALSE(Exists(game_ + L"\\canary"));
}

TEST_F(PatchTest, AListThatNamesOneFileTwiceLeavesTheGameAsItWas)
{
    // The Cyrillic name sorts after "Game.exe", so rbegin gives it.
    const Tree game{{L"Game.exe", "the program"}, {L"\u0414\u0430\u0442\u0430.txt", "data"}};
    PutTree(game_, game);
    const sandbox::Release release = PublishRelease(L"/game", {{L"Game.exe", "new"}, {game.rbegin()->first, "new"}});
    const std::wstring list = AnsiToWide(Contents(release.folder + L"\\files.nfo2"));

    // The list, and a copy of one line under another name.
    const auto with_copy = [&](const std::wstring& name, std::wstring_view other) {
        const size_t start = list.find(L'"' + name + L'"');
        std::wstring line = list.substr(start, list.find(L'\n', start) + 1 - start);
        return WideToAnsi(list + line.replace(1, name.size(), other));
    };
    // A trailing dot is refused as a name, while the others reach a listed file: by case, in Latin
    // and Cyrillic letters, or by using the file as a folder.
    const std::tuple<std::wstring, std::wstring, std::wstring> cases[] = {
        {L"Game.exe", L"Game.exe.", L"Error Line : \"Game.exe.\""},
        {L"Game.exe", L"GAME.EXE", L"reach one file : Game.exe / GAME.EXE"},
        {L"Game.exe", L"game.exe\\data", L"reach one file : Game.exe / game.exe\\data"},
        {game.rbegin()->first, L"\u0434\u0410\u0422\u0410.txt",
         L"\u0414\u0430\u0442\u0430.txt / \u0434\u0410\u0422\u0410.txt"},
    };
    for (const auto& [name, other, line] : cases)
    {
        sandbox::Serve(L"/game/files.nfo2", with_copy(name, other));
        EXPECT_FALSE(Patch(release.url));
        EXPECT_EQ(GetJobLastError(), JobFailed(Stage::FileListDownloaded, ErrorResult::BadList));
        EXPECT_TRUE(log_.Has(line)) << line;
        EXPECT_TRUE(GameIs(game));
    }
}

TEST_F(PatchTest, AListedNameThatReachesAnotherFileByItsAliasChangesNothingOfThatFile)
{
    // The alias's line is a copy of the long name's, after it: a player's file of the long name is there, or the
    // patch itself writes it first. The alias may be the file's own or its folder's.
    const std::tuple<std::wstring, std::wstring, std::wstring> cases[] = {
        {L"longfilename.txt", AliasOf(L"longfilename.txt"), L"longfilename.txt"},
        {L"a long folder\\map.bin", AliasOf(L"a long folder") + L"\\map.bin", L"a long folder"},
    };
    for (const auto& [name, alias, reached] : cases)
    {
        const sandbox::Release release = PublishRelease(L"/game", {{name, "released"}});
        const std::wstring list = AnsiToWide(Contents(release.folder + L"\\files.nfo2"));
        const size_t start = list.find(L'"' + name + L'"');
        std::wstring line = list.substr(start, list.find(L'\n', start) + 1 - start);
        sandbox::Serve(L"/game/files.nfo2", WideToAnsi(list + line.replace(1, name.size(), alias)));

        // With no file before, the patch writes "released" under the long name first, and that
        // must stay. With the player's file there, the player's content must stay.
        for (const Tree& before : {Tree{{name, "the player's"}}, Tree{}})
        {
            DeleteFolderTree(game_);
            PutTree(game_, before);
            EXPECT_FALSE(Patch(release.url)) << ToUtf8String(alias);
            EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList) << ToUtf8String(alias);
            EXPECT_TRUE(HoldsTree(game_, before.empty() ? Tree{{name, "released"}} : before)) << ToUtf8String(alias);
        }
        EXPECT_TRUE(log_.Has(
            Format(L"files.nfo names a file that reaches another : %s\\%s / %s\\%s", game_, alias, game_, reached)));
    }
}

TEST_F(PatchTest, AListThatNamesAFileOfTheLaunchersIsRefusedBeforeAnythingIsWritten)
{
    // The launcher's state, its work folder, its copy of the game's information, and the file that a delta of
    // "settings.ini" is built in. The downloads go below the game's folder, which they mustn't outlast.
    const Tree game{{L"settings.ini", "the player's"}};
    const std::wstring state_file = game_ + L"\\4660_QEL_v2";
    params_.download_folder = game_ + L"\\Download";
    PutTree(game_, game);
    // The state file isn't part of what GameIs compares, so its content is checked on its own
    // below.
    PutTree(game_, {{L"4660_QEL_v2", "the launcher's"}});
    const sandbox::Release release = PublishRelease(L"/game", {{L"settings.ini", "released"}});
    const std::wstring list = AnsiToWide(Contents(release.folder + L"\\files.nfo2"));
    const size_t start = list.find(L"\"settings.ini\"");
    const std::wstring line = list.substr(start, list.find(L'\n', start) + 1 - start);

    // The second text is what the log must say: the listed name as written, then the launcher's
    // file in the launcher's own spelling. Some names only add a part below such a file, which
    // would put a folder in its place.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"SETTINGS.INI.NEW", L"SETTINGS.INI.NEW / settings.ini"},
        {L"4660_qel_v2", L"4660_qel_v2 / 4660_QEL_v2"},
        {L"download\\4660\\patch\\x", L"download\\4660\\patch\\x / Download\\4660"},
        {L"QEL_patch", L"QEL_patch / QEL_patch"},
        {L"4660.dat", L"4660.dat / 4660.dat"},
        {L"4660_01.DAT", L"4660_01.DAT / 4660_01.dat"},
        {L"4660_QEL_v1", L"4660_QEL_v1 / 4660_QEL_v1"},
        {L"4660_QEL_v2\\x", L"4660_QEL_v2\\x / 4660_QEL_v2"},
        {L"rfm-manifest-4660\\x", L"rfm-manifest-4660\\x / rfm-manifest-4660"},
        {L"4660_QEL_RESTORE_FLAG\\x", L"4660_QEL_RESTORE_FLAG\\x / 4660_QEL_RESTORE_FLAG"},
        {L"settings.ini.new\\y", L"settings.ini.new\\y / settings.ini"},
        {L"qel.log", L"qel.log / QEL.log"},
        {L"x64\\qeldll.DLL", L"x64\\qeldll.DLL / x64\\QELDll.dll"},
        {L"~1a2b-7.tmp", L"~1a2b-7.tmp / ~1a2b-7.tmp"},
        {L"DOWNLOAD", L"DOWNLOAD / Download"},
    };
    for (const auto& [name, clash] : cases)
    {
        // replace changes the line in place, so each case takes a new copy.
        std::wstring copy = line;
        // "settings.ini" is 12 characters long and begins after the quote.
        sandbox::Serve(L"/game/files.nfo2", WideToAnsi(list + copy.replace(1, 12, name)));
        EXPECT_FALSE(Patch(release.url));
        EXPECT_EQ(GetJobLastError(), JobFailed(Stage::FileListDownloaded, ErrorResult::BadList));
        EXPECT_TRUE(log_.Has(L"files.nfo names a file of the launcher's : " + clash)) << ToUtf8String(clash);
        EXPECT_TRUE(GameIs(game));
        EXPECT_EQ(Contents(state_file), "the launcher's");
    }
}

TEST_F(PatchTest, AModuleOfOursInTheGamesFolderStaysOursAndAGamesOwnFileOfItsNameIsPatched)
{
    // Any module of ours says so in its version resource, as the resource library does.
    const std::string ours = Contents(BuildFile(L"bin\\QELResource.dll"));
    const sandbox::Release release = PublishRelease(L"/game", {{L"qeldll.DLL", "the game's"}, {L"Game.exe", "new"}});

    PutTree(game_, {{L"QELDll.dll", ours}});
    EXPECT_FALSE(Patch(release.url));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList);
    EXPECT_EQ(Contents(game_ + L"\\QELDll.dll"), ours);
    EXPECT_TRUE(log_.Has(L"files.nfo names a file of the launcher's : qeldll.DLL / QELDll.dll"));

    // Clears the module and what the first patch left, so the second starts from a game with a
    // file of its own under that name.
    DeleteFolderTree(game_);
    PutTree(game_, {{L"QELDll.dll", "the game's older"}});
    EXPECT_TRUE(Patch(release.url));
    EXPECT_EQ(Contents(game_ + L"\\QELDll.dll"), "the game's");
}

TEST_F(PatchTest, TheRootOfThePatchsDownloadsGoesWhenEmptyAndAFileInItsWayIsNamed)
{
    const std::wstring root = game_ + L"\\Download";
    params_.download_folder = root;
    const sandbox::Release release = PublishRelease(L"/game", {{L"Game.exe", "new"}});

    // The patch makes this folder for its downloads and has to take it away again, as the player
    // never had it.
    EXPECT_TRUE(Patch(release.url));
    EXPECT_FALSE(PathExists(root));

    // As an older release may have left it.
    PutTree(game_, {{L"Download", "the game's"}});
    EXPECT_FALSE(Patch(PublishRelease(L"/game", {{L"Game.exe", "newer"}}).url));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::CreateFile);
    EXPECT_EQ(Contents(root), "the game's");
    EXPECT_TRUE(log_.Has(L"The patch's work folder can't be made, since a file is in the way : "));
    EXPECT_TRUE(log_.Has(L" / " + root + L"\n"));
}

TEST_F(PatchTest, ADeleteListThatNamesAFileOfTheLaunchersIsRefusedWhole)
{
    const Tree recorded{{L"old.dll", "x"}};
    // Each list starts with a line that could be carried out. "old.dll" must still be there
    // afterwards, so the whole list is judged before the first deletion.
    for (const char* list : {"old.dll\n4660_QEL_v2\n", "old.dll\nDownload\\4660\n",
                             "old.dll\nold.dll.0.__reboot__.bak\n", "old.dll\n4660_QEL_v1\n", "old.dll\n4660.dat\\x\n"})
    {
        PutRecorded(recorded, PublishRelease(L"/game", recorded));
        // An install's download and the copy of a file that waits for a restart: both belong to
        // the launcher and must outlast the patch.
        PutTree(game_, {{L"Download\\4660\\install\\part", "downloaded"}, {L"old.dll.0.__reboot__.bak", "y"}});
        const std::wstring url = PublishRelease(L"/game", {{L"kept.txt", "listed"}}).url;
        sandbox::Serve(L"/game/delete-files.nfo2", list);
        EXPECT_FALSE(Patch(url)) << list;
        EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList) << list;
        EXPECT_TRUE(Exists(game_ + L"\\old.dll")) << list;
        EXPECT_TRUE(Exists(game_ + L"\\Download\\4660\\install\\part")) << list;
    }
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file of the launcher's : 4660_QEL_v2 / 4660_QEL_v2"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file of the launcher's : Download\\4660 / Download\\4660"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file of the launcher's : old.dll.0.__reboot__.bak / old.dll"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file of the launcher's : 4660_QEL_v1 / 4660_QEL_v1"));
    EXPECT_TRUE(log_.Has(L"delete-files.nfo2 names a file of the launcher's : 4660.dat\\x / 4660.dat"));
}

TEST_F(PatchTest, ADeleteListThatReachesAFileOrFolderByItsAliasIsRefusedWhole)
{
    const Tree kept{{L"longfilename.txt", "listed"}, {L"a long folder\\map.bin", "listed"}};
    Tree old = kept;
    // The one file that the list could rightly delete. It has to stay too, as the second line
    // spoils the whole list.
    old.emplace(L"old.dll", "x");
    for (const wchar_t* name : {L"longfilename.txt", L"a long folder"})
    {
        PutRecorded(old, PublishRelease(L"/game", old));
        const std::wstring url = PublishRelease(L"/game", kept).url;
        const std::wstring alias = AliasOf(name);
        sandbox::Serve(L"/game/delete-files.nfo2", "old.dll\n" + ToUtf8String(alias) + "\n");

        EXPECT_FALSE(Patch(url));
        EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList);
        // The new release has the same content for the kept files, so any difference here would
        // come from the delete list.
        EXPECT_TRUE(GameIs(old));
        EXPECT_TRUE(log_.Has(Format(L"delete-files.nfo2 names a file that reaches another : %s\\%s / %s\\%s", game_,
                                    alias, game_, name)));
    }
}

TEST_F(PatchTest, AGzipBombStopsAtTheListedSizeAndNeverCountsAsCurrent)
{
    // 64 MiB of zeros pack into a small file, whose true packed size is listed. Only the listed
    // 1000 bytes of content are at odds with it.
    const Bytes bomb = *Deflate(Bytes(64 * kMiB), DeflateFormat::Gzip);
    sandbox::Serve(L"/game/a.gz", AsText(bomb));
    sandbox::Serve(L"/game/files.nfo2", "NFO300\na,a.gz,0,1000," + std::to_string(bomb.size()) + ",30973889,0,0,0");

    // The job would try again, so it is cancelled as soon as it says so. By then the first attempt
    // has failed and left its code.
    EXPECT_FALSE(CancelWhen([] { return GetJobProgress().retrying; }, [&] { return Patch(sandbox::Url(L"/game")); }));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::Download);
    EXPECT_LE(GetFileInfo(game_ + L"\\a")->size, 1000u);
    // The list gives the file this time. Were it stamped on the cut file of 1000 bytes, size and
    // time would both agree, and the next patch would take the file for current.
    EXPECT_NE(GetFileInfo(game_ + L"\\a")->last_write.dwHighDateTime, 30973889u);
}

TEST_F(PatchTest, MissingParametersAndListsHaveTheirCodes)
{
    EXPECT_FALSE(Patch(L""));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::BadParameter);
    EXPECT_FALSE(Patch(sandbox::Url(L"/missing")));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::Download);
    // The address is good here and the folder is empty, so it is the missing folder that gives the
    // code.
    EXPECT_FALSE(PatchFolderFromUrl(PublishRelease(L"/game", {{L"a", "a"}}).url, L""));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::BadParameter);
    EXPECT_EQ(GetJobProgress().stage, Stage::PatchFailed);
}

} // namespace
} // namespace qel::test
