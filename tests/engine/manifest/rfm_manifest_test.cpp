/*
 * Checks the manifest's saved form, its validation on download, the rule by which a stored record
 * counts as stale, and the delta decoder. The constants build one sound release, from the entry
 * through the table to the body, and the tests damage that text one piece at a time. Records go
 * through real files in a temporary folder, and downloads come from the sandbox server. Failures
 * are told apart by their log lines where the result is only false.
 */
#include "engine/manifest/manifest_fixture.h"

#include "engine/manifest/object_delta.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/serial/stream_file.h"
#include "foundation/text/strings.h"

namespace qel::test {
namespace {

using namespace std::string_literals;

// The file "a\b" holds "abc".
const std::wstring kObjectHash = L"a9993e364706816aba3e25717850c26c9cd0d89d";
// The file's hash isn't its object's hash, even for a file of a single object. The fault that puts
// kObjectHash in its place below must be refused.
const std::wstring kFileHash = L"9ef2bdeea2b1bae79b9ddb930427d0b2c880bdac";
const std::wstring kEntry =
    Format(LR"({"objects":{"0":"%s"},"hash":"%s","uncompressed_size":3})", kObjectHash, kFileHash);
const std::wstring kTable = LR"({"YVxi":)" + kEntry + L"}";
// The total equals the sum of the entries, here the 3 bytes of "abc".
const std::wstring kBody = LR"({"files":)" + kTable + LR"(,"version":"1.0","total_uncompressed_size":3})";

TEST(RFMManifest, IsSavedAsTwoCompactTextsWithTheTableAsAString)
{
    const TempFolder temp;
    RFMManifest manifest{.header = {L"B", L"A", L"C:\\Game"}};
    manifest.body = RFMManifestBody::Parse(kBody, RFMBodyKind::Release).value();
    EXPECT_FALSE(manifest.Save(7, L""));

    // A folder of the record's name, as an earlier release could leave, keeps it from being written: the log says so.
    Put(temp / L"rfm-manifest-7\\x", "the player's");
    CQELLog::GetInstance().Open(temp / L"QEL.log");
    EXPECT_FALSE(manifest.Save(7, temp.Path()));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The launcher's file can't be written : " + temp / L"rfm-manifest-7 ("));
    CQELLog::GetInstance().Close();
    // The folder that blocked the record has to go, file first, as RemoveDirectoryW takes only an
    // empty one.
    ASSERT_TRUE(RemoveFile(temp / L"rfm-manifest-7\\x") && RemoveDirectoryW((temp / L"rfm-manifest-7").c_str()));
    ASSERT_TRUE(manifest.Save(7, temp.Path()));

    CZQSimpleStream stream = LoadStateFile(temp / L"rfm-manifest-7").value();
    CZQSimpleStreamDecoder decoder(stream);
    EXPECT_EQ(decoder.DecodeString(), LR"({"name":"B","origin":"A","resume_installing_path":"C:\\Game"})");
    // The table is a JSON text inside a JSON string, so its quotes are escaped. The expected text
    // is made by quoting kTable once more and putting that in place of the plain table.
    EXPECT_EQ(decoder.DecodeString(), ReplaceFirst(kBody, kTable, JsonValue(kTable).ToText()));
    EXPECT_EQ(decoder.Remaining(), 0u);

    RFMManifest loaded;
    ASSERT_TRUE(loaded.Load(7, temp.Path()));
    EXPECT_EQ(loaded.header.resume_path, L"C:\\Game");
    // The entry was stored as "a\b"; finding it as "A\B" shows that lookup ignores case after a
    // load too.
    EXPECT_EQ(loaded.body.files.Find(L"A\\B")->hash, kFileHash);
}

TEST(RFMManifest, SavesMoreFilesThanAStateFileHasRoomFor)
{
    // The text must pass 16 MiB, which for 50,000 files means more than 335 bytes an entry, or
    // about 168 UTF-16 characters. The assertion below guards this if the entry's form gets
    // shorter.
    constexpr size_t kFiles = 50'000;
    const TempFolder temp;
    RFMManifest manifest{.header = {L"A"}};
    for (size_t i = 0; i < kFiles; ++i)
        manifest.body.files.Put(EntryOf(Format(L"data\\textures\\%u.dds", i), std::to_string(i)));
    const std::wstring text = manifest.body.ToText();
    ASSERT_GT(AsBytes(text).size(), 16 * kMiB);

    ASSERT_TRUE(manifest.Save(7, temp.Path()));
    ASSERT_TRUE(manifest.Load(7, temp.Path()));
    // Compared as a bool, since a failing EXPECT_EQ would print both texts of many megabytes.
    EXPECT_TRUE(manifest.body.ToText() == text);
}

TEST(RFMManifest, RefusesAReleaseWithAnyFault)
{
    // Puts a second file before the sound one. Replacing "YVxi" with this text gives a table of
    // two keys that share one entry, so only the names can be at fault.
    const auto second_file = [](std::wstring_view name) { return Format(LR"("%s":%s,"YVxi")", KeyOf(name), kEntry); };
    // Each pair is a piece of kBody and what replaces its first occurrence. For ":3}" that is the
    // entry's size, so the total stays 3. The sizes tried are zero, negative, a string, 4 MiB plus
    // one byte for a single object, and 2 to the power of 63, one more than a signed 64-bit number
    // holds. The names tried leave the folder, are reserved, equal another but for case or a
    // trailing dot, or clash with the launcher's own temporary files.
    const std::pair<std::wstring, std::wstring> faults[] = {
        {kBody, L"<html>"},
        {kTable, L"{}"},
        {kTable, L"[1]"},
        {kTable, LR"("[1]")"},
        {kEntry, L"7"},
        {L"1.0", L""},
        {L"YVxi", KeyOf(L"..\\canary")},
        {L"YVxi", KeyOf(L"C:\\canary")},
        {L"YVxi", KeyOf(L"nul")},
        {L"YVxi", L"YQ==/../../elsewhere"},
        {LR"("YVxi")", second_file(L"A./B")},
        {LR"("YVxi")", second_file(L"A\\B")},
        {LR"("YVxi")", Format(LR"("%s":%s,"%s")", KeyOf(L"\u00C9t\u00E9"), kEntry, KeyOf(L"\u00E9T\u00C9"))},
        {LR"("YVxi")", second_file(L"a\\b.zrgz")},
        {LR"("YVxi")", second_file(L"A\\B.new")},
        {LR"("YVxi")", second_file(L"a\\b.zrdelta\\c")},
        {LR"("YVxi")", second_file(L"a\\B\\c")},
        {LR"("YVxi")", second_file(L"QEL_patch\\x")},
        {LR"("0")", LR"("1")"},
        {kObjectHash, L"../elsewhere"},
        {kFileHash, kObjectHash},
        {kFileHash, L""},
        {L":3}", L":0}"},
        {L":3}", L":-3}"},
        {L":3}", LR"(:"3"})"},
        {L":3}", L":4194305}"},
        {L":3}", L":9223372036854775808}"},
    };
    const TempFolder temp;
    CQELLog::GetInstance().Open(temp / L"QEL.log");
    RFMManifest manifest{.header = {L"A"}};
    // Each wide character is cut down to one byte, so a text served here has to be ASCII. Names
    // with other letters must go in as keys.
    const auto download = [&](const std::wstring& text) {
        sandbox::Serve(L"/game/A", std::string(text.begin(), text.end()));
        return manifest.Download(sandbox::Url(L"/game/"));
    };
    for (const auto& [sound, faulty] : faults)
        EXPECT_FALSE(download(ReplaceFirst(kBody, sound, faulty))) << testing::PrintToString(faulty);

    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The manifest names one file twice : \u00C9t\u00E9 / \u00E9T\u00C9"));
    // "a\B\c" needs a folder where "a\b" is a file. That counts as naming one file twice, although
    // the two texts differ.
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The manifest names one file twice : a\\B\\c / a\\b"));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The manifest names a file that can't be in the game's folder : nul"));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The manifest's entry of a file contradicts itself : a\\b"));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The manifest names a file of the launcher's : A\\B.new / a\\b"));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                testing::HasSubstr(L"The manifest names a file of the launcher's : a\\b.zrdelta\\c / a\\b"));

    // The undamaged body passes through the same download, so the refusals above come from the
    // faults and not from the address or the body.
    EXPECT_TRUE(download(kBody));
    sandbox::Inject(L"/game/A", L"status", {{L"status", 404}});
    EXPECT_FALSE(download(kBody));
}

TEST(RFMManifestPair, IsStaleUntilTheOwnerEndsTheMove)
{
    const TempFolder temp;
    RFMManifestPair pair{.current = {.header = {L"A"}}};
    // Saves first, because the answer is to rest on the record in the folder.
    const auto stale_once_saved = [&] {
        return pair.stored.Save(7, temp.Path()) && pair.IsStoredStale(7, temp.Path());
    };
    EXPECT_TRUE(pair.IsStoredStale(7, temp.Path()));

    pair.AdoptCurrentName();
    pair.stored.body.files.Put(EntryOf(L"a", "abc"));
    EXPECT_TRUE(stale_once_saved());
    // Clearing the origin is what ends a move. Until then the record is stale even though its name
    // is already the wanted one.
    pair.stored.header.origin.clear();
    EXPECT_FALSE(stale_once_saved());
    // An entry with a key and a name but no hash describes no finished file, so the record is
    // stale again.
    pair.stored.body.files.Put({KeyOf(L"b"), L"b"});
    EXPECT_TRUE(stale_once_saved());

    // Starting from a finished "A", moving to "B" keeps partial files, and so does trying "B"
    // again. Turning to "C" before "B" was finished resets them, as they belong to "B". The origin
    // stays "A" throughout, the last release that was complete.
    for (const auto& [name, resets] : {std::pair{L"B", false}, {L"B", false}, {L"C", true}})
    {
        pair.current.header.name = name;
        pair.AdoptCurrentName();
        EXPECT_EQ(pair.stored.header.name, name);
        EXPECT_EQ(pair.stored.header.origin, L"A");
        EXPECT_EQ(pair.stored.reset_partial_files, resets);
    }
}

using ObjectDelta = JobTest;

TEST_F(ObjectDelta, GivesExactlyTheExpectedFileOrFails)
{
    // The numbers are eight bytes long, lowest byte first. They need the s suffix, as a plain
    // literal would end at its first zero byte.
    const std::string two = "\2\0\0\0\0\0\0\0"s;
    const std::string three = "\3\0\0\0\0\0\0\0"s;
    const std::string huge = "\0\0\0\0\0\0\0\x80"s;
    // A sound delta turns the base into "234", the three bytes from offset 2. The literals are
    // split before digits because an octal escape takes up to three of them: "\3234" would begin
    // with the one character \323.
    const std::pair<std::string, bool> cases[] = {
        {"\x40\3"s + "234", true},
        {"\x14\2\0\3\0"s, true},
        {"\x3F" + two + three, true},
        {"\0\2\1\xF3\2"s + "34", true},
        {"", false},
        {"\0\2"s, false},
        {"\x40\3"s + "23", false},
        {"\0\2\2"s, false},
        {"\0\2\4"s, false},
        {"\0\3\3"s, false},
        {"\0\x08\3"s, false},
        {"\0\2\3\x40"s, false},
        {"\x3C" + two + huge, false},
        {"\x3C" + huge + three, false},
        {"\x4C" + huge, false},
    };
    Put(temp_ / L"base", "0123456789");
    for (const auto& [delta, sound] : cases)
    {
        SCOPED_TRACE(testing::PrintToString(delta));
        Put(temp_ / L"delta", delta);
        EXPECT_EQ(ApplyObjectDelta(temp_ / L"base", temp_ / L"delta", temp_ / L"new", EntryOf(L"a", "234")), sound);
        // A refused delta may leave nothing, or the "234" of an earlier sound case, as the path is
        // shared. Other bytes would mean that a wrong result was put in place.
        EXPECT_THAT(Contents(temp_ / L"new"), testing::AnyOf("234", sound ? "234" : ""));
    }
}

} // namespace
} // namespace qel::test
