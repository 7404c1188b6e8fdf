/*
 * Patches an installed folder from one manifest release to the next and checks which objects were
 * fetched, what the folder holds and which error is left. Publish puts a release on the sandbox
 * server and remembers its tree; Patch runs the launcher's sequence from the stale check to the
 * saved record; PatchAndCheck adds the comparisons and returns the new requests. Faults are
 * injected at chosen objects, to cancel at a known byte or to play a hostile server. Since a
 * failed or cancelled patch saves its record too, the next Patch in a test resumes from it.
 */
#include "engine/manifest/manifest_fixture.h"

#include "engine/facade/job_objects.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"

namespace qel::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

/// Starts with the release "A" in the folder.
class ManifestPatch : public JobTest
{
protected:
    static constexpr uint32_t kGameCode = 4242;

    // Installs "A" by the same Patch that the tests use, so its requests are already in the
    // server's log when a test begins.
    ManifestPatch()
    {
        Publish(L"A",
                {{L"data\\base.pak", base_}, {L"gone.txt", "obsolete"}, {L"same.txt", "same"}, {L"z.pak", "old"}});
        EXPECT_TRUE(Patch(L"A"));
    }

    void Publish(const std::wstring& name, const Tree& game)
    {
        // One address serves all releases, and the manifest's name selects among them.
        url_ = PublishManifest(name, game);
        releases_[name] = game;
    }

    /// A patch as the launcher runs it.
    bool Patch(const std::wstring& name)
    {
        // Only the wanted name is known at first. The stale check has to read the recorded release
        // from the folder, which the later steps then compare with.
        RFMManifestPair pair{.current = {.header = {name}}};
        EXPECT_TRUE(pair.IsStoredStale(kGameCode, folder_));
        EXPECT_TRUE(pair.current.Download(url_));
        pair.AdoptCurrentName();
        pair.current.DownloadVersion(url_, pair.stored);

        Job().Start();
        const bool patched = CQELPatchObject::GetInstance().StartPatch(
            {.game_code = kGameCode, .install_folder = folder_, .download_locations = url_, .manifest_pair = &pair});
        // Only a finished patch ends the move. After a failure the origin stays, so the saved
        // record remains stale and the next patch knows what it started from.
        if (patched)
            pair.stored.header.origin.clear();
        EXPECT_TRUE(pair.stored.Save(kGameCode, folder_));
        return patched;
    }

    /// Patches to a release, and gives the objects that this fetched.
    std::vector<std::wstring> PatchAndCheck(const std::wstring& name)
    {
        // The request log grows over the whole test, so the earlier count is skipped on return.
        // The pattern takes both ".zrgz" and ".zrdelta" but not the manifest itself.
        const size_t earlier = FetchedPaths(L"*.zr*").size();
        EXPECT_TRUE(Patch(name));
        EXPECT_EQ(Digests(ReadTree(folder_)), Digests(releases_[name]));
        // A fresh pair must find the folder current, which shows that the record on disk, and not
        // only the one in memory, is complete.
        EXPECT_FALSE(RFMManifestPair{.current = {.header = {name}}}.IsStoredStale(kGameCode, folder_));

        const std::vector<std::wstring> fetched = FetchedPaths(L"*.zr*");
        return {fetched.begin() + earlier, fetched.end()};
    }

    /// Cancels a patch once the first object of "z.pak" is in its temporary file.
    void Interrupt(const std::wstring& name, const std::wstring& temporary = L"\\z.pak.zrgz")
    {
        sandbox::Inject(ObjectPath(L"z.pak", L"1"), L"silence");
        EXPECT_FALSE(CancelWhen([&] { return GetFileSizeByName(folder_ + temporary) == kObjectSize; },
                                [&] { return Patch(name); }));
        // A cancel is no error, so the last failure must be the empty one.
        EXPECT_EQ(GetJobLastError(), Failure());
        // A silence left in place would hold up the next patch at the same object.
        sandbox::ClearFaults();
    }

    // Deep enough for a path of more than 260 characters, as a manifest can't name a long one.
    const std::wstring folder_ = temp_ / L"Games of a publisher whose folders all have rather long names\\"
                                         L"Installed for every player who uses this machine\\"
                                         L"Titles bought over all of these long years\\Game";
    const std::string base_ = Noise(50'000);
    // One object and 1000 bytes: the shortest useful case of a file with a second object, which
    // Interrupt holds back.
    const std::string large_ = Noise(kObjectSize + 1000, 2);
    std::map<std::wstring, Tree> releases_;
    std::wstring url_;
};

TEST_F(ManifestPatch, FetchesOnlyWhatChangedAndByDeltaWhereItCan)
{
    // The key of this name holds "+" and "//". Objects are fetched side by side, so in no set order.
    const std::wstring awkward = L"\u00FB\u00EF\u00FF\u00FF.txt";
    // The new "base.pak" has 49,900 + (kObjectSize + 1000) + 50,000 bytes, which is two objects
    // and so two deltas. "z.pak" and the added file come whole, "empty" needs no object, and
    // "same.txt" is left alone. That makes the four fetches expected below.
    Publish(L"B", {{L"data\\base.pak", base_.substr(100) + large_ + base_},
                   {L"empty", ""},
                   {L"same.txt", "same"},
                   {L"z.pak", "new"},
                   {awkward, "added"}});
    // A read-only file must not keep its new version from being moved into place.
    SetFileAttributesW((folder_ + L"\\z.pak").c_str(), FILE_ATTRIBUTE_READONLY);

    const auto delta = testing::EndsWith(L".zrdelta");
    const auto whole = testing::EndsWith(L".zrgz");
    EXPECT_THAT(PatchAndCheck(L"B"), testing::UnorderedElementsAre(delta, delta, whole, whole));
    EXPECT_EQ(GetJobProgress().done_bytes, GetJobProgress().total_bytes);
}

TEST_F(ManifestPatch, EveryKindOfNameThatAManifestHoldsIsInstalledPatchedAndRepaired)
{
    Tree names = EveryKindOfName(NameLetters::Latin1);
    // Without this the long names could slip under the path limit of 260 characters and prove
    // nothing.
    ASSERT_GT(folder_.size() + 1 + LongestName(names), size_t{MAX_PATH});
    Publish(L"B", names);
    PatchAndCheck(L"B");

    for (auto& [name, content] : names)
        content += "changed";
    Publish(L"C", names);
    PatchAndCheck(L"C");

    for (const auto& [name, content] : names)
        Put(folder_ + L'\\' + name, "damaged");
    // With a sound record, "C" would count as current and the stale check in Patch would fail.
    // Damaging it forces the files to be hashed.
    Put(RFMManifest::BuildFilePath(kGameCode, folder_), "damaged");
    EXPECT_THAT(PatchAndCheck(L"C"), SizeIs(names.size()));
}

TEST_F(ManifestPatch, HashesTheLocalFilesWhenItHasNoUsableRecord)
{
    const std::wstring record = RFMManifest::BuildFilePath(kGameCode, folder_);
    Put(record, "damaged");
    // As long as "same", so a comparison of sizes would miss it. Only the hash tells, and only
    // this file is fetched.
    Put(folder_ + L"\\same.txt", "SAME");
    EXPECT_THAT(PatchAndCheck(L"A"), SizeIs(1));

    Put(temp_ / L"canary", "alive");
    // The other name, "Z", makes the record stale, while the files themselves are all those of
    // "A". So nothing has to be fetched.
    RFMManifest hostile{.header = {L"Z"}};
    hostile.body.files.Put(EntryOf(L"..\\canary", "alive"));
    ASSERT_TRUE(hostile.Save(kGameCode, folder_));
    EXPECT_THAT(PatchAndCheck(L"A"), IsEmpty());
    EXPECT_EQ(Contents(temp_ / L"canary"), "alive");
}

TEST_F(ManifestPatch, FallsBackToWholeObjectsOverATamperedBase)
{
    // One base has the right size of 50,000 bytes and wrong content, the other is only 5 bytes
    // long. The size also names the release and ends its file, which gives "50000" and "5".
    const std::string tampered[] = {Noise(base_.size(), 9), "short"};
    for (const std::string& content : tampered)
    {
        const std::wstring name = std::to_wstring(content.size());
        Publish(name, {{L"data\\base.pak", base_ + std::to_string(content.size())}, {L"same.txt", "same"}});
        Put(folder_ + L"\\data\\base.pak", content);
        RemoveFile(folder_ + L"\\same.txt");

        // Three fetches: the delta that doesn't fit the tampered base, the whole object in its
        // place, and "same.txt", which is missing although the record lists it.
        EXPECT_THAT(PatchAndCheck(name), SizeIs(3));
        EXPECT_EQ(GetJobLastError(), Failure());
    }
}

TEST_F(ManifestPatch, ResumesAfterACancelOnlyFromWhatTheTemporaryFileReallyHolds)
{
    const std::wstring temporary = folder_ + L"\\z.pak.zrgz";
    // The second number is how many of the two objects of "z.pak" must be fetched again. Object 0
    // counts if its bytes are intact at the start of the file, whatever follows. One byte too few,
    // or all bytes moved by one, costs both objects. "base.pak" adds nothing, as it was finished
    // before the cancel.
    const std::pair<std::function<void()>, size_t> cases[] = {
        {[] {}, 1},
        {[&] { Put(temporary, large_ + "padding"); }, 1},
        {[&] { Put(temporary, large_.substr(0, kObjectSize - 1)); }, 2},
        {[&] { Put(temporary, large_.substr(1)); }, 2},
        {[&] { RemoveFile(temporary); }, 2},
    };
    Publish(L"B", {{L"data\\base.pak", base_ + "B"}, {L"z.pak", large_}});
    for (const auto& [damage, missing_objects] : cases)
    {
        Interrupt(L"B");
        EXPECT_EQ(Contents(folder_ + L"\\z.pak"), "old");
        // Obsolete files go only after the new ones are in place, so a cancelled patch still has
        // this one.
        EXPECT_TRUE(Exists(folder_ + L"\\gone.txt"));

        damage();
        EXPECT_THAT(PatchAndCheck(L"B"), SizeIs(missing_objects));
        // Back to "A", so that the next case again starts with the old "z.pak" and with
        // "gone.txt".
        PatchAndCheck(L"A");
    }
}

TEST_F(ManifestPatch, ResumesADeltaOrDropsItForAnotherRelease)
{
    Publish(L"start", {{L"a.pak", base_}, {L"z.pak", base_}});
    Publish(L"B", {{L"a.pak", base_ + "B"}, {L"z.pak", large_ + base_}});
    Publish(L"C", {{L"a.pak", "C" + base_}, {L"z.pak", base_ + "C"}});
    PatchAndCheck(L"start");

    // The partial file holds the start of the "z.pak" of "B". Used for "C" it would give a wrong
    // file, so the change of release has to drop it.
    Interrupt(L"B", L"\\z.pak.zrdelta");
    PatchAndCheck(L"C");

    PatchAndCheck(L"start");
    Interrupt(L"B", L"\\z.pak.zrdelta");
    // "a.pak" was finished and the first object of "z.pak" is in the temporary file, so one delta
    // is left to fetch.
    EXPECT_THAT(PatchAndCheck(L"B"), testing::ElementsAre(testing::EndsWith(L".zrdelta")));
}

TEST_F(ManifestPatch, KeepsAFileWhoseNameChangesOnlyInCase)
{
    // "same.txt" is in the old list and not in the new one by its exact letters. Deleting it as
    // obsolete would take the new file, as Windows finds both under one name.
    Publish(L"B", {{L"SAME.txt", "same"}});
    ASSERT_TRUE(Patch(L"B"));
    EXPECT_EQ(Contents(folder_ + L"\\SAME.txt"), "same");
}

TEST_F(ManifestPatch, LeavesTheOldFilesWhenTheServerIsHostile)
{
    const auto deflate = [](const std::string& content) {
        return std::string(AsText(Deflate(AsBytes(content), DeflateFormat::Zlib).value()));
    };
    const std::wstring object = Format(L"/game/%s.0.%s.zrgz", KeyOf(L"z.pak"), Sha1Hex(AsBytes("new")));
    const auto serve = [&](const std::string& content) { sandbox::Serve(object, content); };

    // The manifest claims 4 bytes for "new", which has 3, while object and hash are right. Only
    // the check of the size can fail.
    RFMManifestBody wrong_size;
    wrong_size.files.Put(EntryOf(L"z.pak", "new")).size = 4;
    const std::wstring wrong_text = wrong_size.ToText();

    // Each case breaks one check in turn: the transfer and its size limit, the inflating, which a
    // cut stream or one byte more than an object ends, the hash, for which "NEW" has the right
    // length, and the file's size.
    const std::pair<std::function<void()>, ErrorResult> cases[] = {
        {[&] {
             sandbox::Inject(object, L"status", {{L"status", 404}});
         },
         ErrorResult::Download},
        {[&] {
             sandbox::Inject(object, L"stall", {{L"after", 1}});
         },
         ErrorResult::Download},
        {[&] { serve(""); }, ErrorResult::Download},
        {[&] { serve(deflate("new") + std::string(5 * kMiB, 'x')); }, ErrorResult::Download},
        {[&] { serve("<html>"); }, ErrorResult::InflateObject},
        {[&] { serve(deflate("new").substr(0, 7)); }, ErrorResult::InflateObject},
        {[&] { serve(deflate(std::string(kObjectSize + 1, 'x'))); }, ErrorResult::InflateObject},
        {[&] { serve(deflate("NEW")); }, ErrorResult::HashMismatch},
        {[&] {
             // The right object has to be served again here, or the case before would fail this
             // one by its hash.
             serve(deflate("new"));
             // This replaces the release's own manifest, and nothing puts it back, so the case has
             // to stay last.
             sandbox::Serve(L"/game/B", std::string(wrong_text.begin(), wrong_text.end()));
         },
         ErrorResult::SizeMismatch},
    };
    Publish(L"B", {{L"z.pak", "new"}});
    for (const auto& [misbehave, error] : cases)
    {
        misbehave();
        EXPECT_FALSE(Patch(L"B"));
        EXPECT_EQ(GetJobLastError(), JobFailed(Stage::Applying, error));
        sandbox::ClearFaults();

        Tree found = ReadTree(folder_);
        // A partial download may stay for the next attempt. Apart from it the folder must equal
        // "A", down to "gone.txt", which "B" drops.
        found.erase(L"z.pak.zrgz");
        EXPECT_EQ(Digests(found), Digests(releases_[L"A"]));
    }
}

TEST_F(ManifestPatch, ANameThatReachesAnotherFileByItsAliasChangesNothingOfThatFile)
{
    // The alias comes after the long name.
    const std::wstring alias = AliasOf(L"longfilename.txt");
    PublishByHand(L"B", {{L"longfilename.txt", "released"}, {alias, "the alias's"}});

    // A player's file of the long name is there, or the patch itself writes it first.
    for (const std::string kept : {"the player's", "released"})
    {
        // Both rounds start without the file. In the second the patch writes "released" itself,
        // and the alias must then not write over it.
        RemoveFile(folder_ + L"\\longfilename.txt");
        if (kept != "released")
            Put(folder_ + L"\\longfilename.txt", kept);
        EXPECT_FALSE(Patch(L"B"));
        EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList);

        Tree wanted = releases_[L"A"];
        wanted[L"longfilename.txt"] = kept;
        EXPECT_EQ(Digests(ReadTree(folder_)), Digests(wanted));
    }
}

TEST_F(ManifestPatch, AReleaseThatNamesAFileOfTheLaunchersChangesNothing)
{
    for (const wchar_t* name : {L"RFM-MANIFEST-4242", L"4242_QEL_v2", L"download\\4242\\x", L"4242_QEL_v1",
                                L"4242_QEL_v2\\x", L"rfm-manifest-4242\\x", L"4242_QEL_RESTORE_FLAG\\x"})
    {
        PublishByHand(L"B", {{L"z.pak", "new"}, {name, "the release's"}});
        EXPECT_FALSE(Patch(L"B"));
        // The stage shows that the release was refused on its list, before anything was applied.
        EXPECT_EQ(GetJobLastError(), JobFailed(Stage::FileListDownloaded, ErrorResult::BadList));
        EXPECT_EQ(Digests(ReadTree(folder_)), Digests(releases_[L"A"]));
        EXPECT_TRUE(RFMManifest().Load(kGameCode, folder_));
    }
}

TEST_F(ManifestPatch, FetchesObjectsSideBySideAndWritesThemInTurn)
{
    // While the first object is held up, the others are fetched until the queue is full, and none is written.
    constexpr size_t kObjects = 8;
    Publish(L"B", {{L"z.pak", Noise(kObjects * kObjectSize, 3)}});
    sandbox::Inject(ObjectPath(L"z.pak", L"0"), L"stall", {{L"after", 1}});

    std::vector<std::wstring> fetched;
    Thread patch;
    ASSERT_TRUE(patch.Start([&] { fetched = PatchAndCheck(L"B"); }));
    const size_t earlier = FetchedPaths(ObjectPath(L"z.pak")).size();
    const auto asked = [earlier] {
        const std::vector<std::wstring> paths = FetchedPaths(ObjectPath(L"z.pak"));
        // A set, because a request that stalls may be repeated, and only different objects are to
        // be counted.
        return std::set<std::wstring>(paths.begin() + static_cast<ptrdiff_t>(earlier), paths.end());
    };
    EXPECT_TRUE(WaitUntil([&] { return asked().size() == kObjects; })) << testing::PrintToString(asked());
    // Object 0 is missing, so even with the others fetched nothing may be written yet.
    EXPECT_EQ(GetFileSizeByName(folder_ + L"\\z.pak.zrgz"), 0u);

    sandbox::ClearFaults();
    // The other thread fills `fetched`, which may be read only once it has ended.
    patch.Join();
    EXPECT_THAT(fetched, SizeIs(kObjects));
}

TEST_F(ManifestPatch, EndsWhenAWriteFailsWhileTheDownloadIsFarAhead)
{
    // The held file keeps the apply stage waiting until the queue before it is full.
    Publish(L"B", {{L"same.txt", "changed"}, {L"z.pak", Noise(12 * kObjectSize)}});
    // An open handle keeps "same.txt" from being replaced, so the move fails while the objects of
    // "z.pak" are still coming.
    const File held = File::Open(folder_ + L"\\same.txt", File::Mode::Read);

    EXPECT_FALSE(Patch(L"B"));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::MoveFile);
    // The one object that "z.pak" had in "A" is counted too, so at most ten of the twelve new ones
    // were asked for. The download must have stopped with the failed move.
    EXPECT_LT(FetchedPaths(ObjectPath(L"z.pak")).size(), 12u);
}

} // namespace
} // namespace qel::test
