/*
 * Builds skin archives byte by byte, sound and damaged, and checks what the parser keeps of each.
 * The helpers nest: Node makes one description, Layouts wraps a root's bytes in tags and sizes,
 * and Archive adds the file table, encodes both as a header and appends ten bytes of file data.
 * Later tests look up names in descriptions and drive the resource manager, a single instance
 * whose shared images are decoded on first use.
 */
#include "ui/core/archive.h"

#include "foundation/serial/object_stream.h"
#include "foundation/serial/smart_stream.h"
#include "ui/controls/image_ctrl.h"
#include "ui/core/resource_manager.h"
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

constexpr uint32_t kHuge = 0xFFFFFFFF;

// Copies the number as it lies in memory. The explicit length keeps zero bytes, which a plain C
// string would end at.
std::string U32(uint32_t value)
{
    return {reinterpret_cast<const char*>(&value), sizeof(value)};
}

/// A description without keyword, text or attributes, whose children are to follow.
std::string Node(uint32_t children, uint32_t attributes = 0)
{
    // The two zero bytes are the empty keyword and text. Children follow their parent directly, so
    // Node(1) + Node(0) is a root with one child.
    return std::string(2, '\0') + U32(attributes) + U32(children);
}

std::string Repeated(const std::string& piece, int count)
{
    std::string result;
    while (count-- > 0)
        result += piece;
    return result;
}

std::string Layouts(const std::string& root, uint32_t tag = 0x52490101)
{
    const std::string object = U32(tag) + U32(root.size()) + root;
    return U32(0x001FCA34) + U32(object.size()) + object + U32(0x008A119E);
}

// One row of the file table. Giving fewer than two numbers makes a row that ends too early.
struct Entry
{
    std::wstring name;
    /// The size and the offset, unless the entry is cut.
    std::vector<uint32_t> numbers;
};

// The count can be made to disagree with the entries really written. An entry {3, 2} means three
// bytes from offset 2 of the data, "234".
std::string Archive(const std::string& layouts, const std::vector<Entry>& entries = {{L"a", {3, 2}}},
                    std::optional<uint32_t> count = {})
{
    COSmartStream header;
    header.WriteBlob(AsBytes(layouts));
    header.WriteU32(count.value_or(entries.size()));
    for (const Entry& entry : entries)
    {
        header.WriteString(entry.name);
        for (const uint32_t number : entry.numbers)
            header.WriteU32(number);
    }
    EXPECT_TRUE(header.Encode({.scramble = true}));
    return U32(header.Envelope().size()).append(AsText(header.Envelope())) + "0123456789";
}

const std::string kOneLayout = Layouts(Node(1) + Node(0));

// Layouts and files are judged apart: a bad layout leaves the files, bad entries leave the layout,
// and only an unreadable envelope loses both. With ten bytes of data, size 10 at offset 0 just
// fits and 11 doesn't. Size 2 at offset 0xFFFFFFFF would add up to 1 in 32 bits and seem to fit,
// so the sum must not be allowed to wrap.
TEST(SkinArchive, KeepsOnlyWhatIsSoundOfAHostileOne)
{
    const struct
    {
        const char* what;
        std::string bytes;
        size_t layouts;
        size_t files;
    } cases[] = {
        {"sound", Archive(kOneLayout), 1, 1},
        {"empty", "", 0, 0},
        {"envelope beyond the end", U32(kHuge) + Archive(kOneLayout).substr(4), 0, 0},
        {"wrong tag", Archive(Layouts(Node(1) + Node(0), 0x01015249)), 0, 1},
        {"endless children", Archive(Layouts(Node(kHuge))), 0, 1},
        {"endless attributes", Archive(Layouts(Node(1) + Node(0, kHuge))), 0, 1},
        {"endless depth", Archive(Layouts(Repeated(Node(1), 50'000) + Node(0))), 0, 1},
        {"too many controls", Archive(Layouts(Node(70'000) + Repeated(Node(0), 70'000))), 0, 1},
        {"endless files", Archive(kOneLayout, {{L"a", {3, 2}}}, kHuge), 1, 1},
        {"cut entry", Archive(kOneLayout, {{L"a", {3, 2}}, {L"b", {1}}}), 1, 1},
        {"size beyond the end", Archive(kOneLayout, {{L"b", {11, 0}}, {L"a", {10, 0}}}), 1, 1},
        {"offset that wraps", Archive(kOneLayout, {{L"a", {2, kHuge}}, {L"b", {kHuge, 2}}}), 1, 0},
    };
    for (const auto& each : cases)
    {
        const SkinArchive archive = ParseSkinArchive(AsBytes(each.bytes));
        EXPECT_EQ(archive.root.Children().size(), each.layouts) << each.what;
        EXPECT_EQ(archive.files.size(), each.files) << each.what;
    }
}

TEST(SkinArchive, GivesNoFileOfACutArchiveUntilItIsWhole)
{
    // The one file uses all ten data bytes, so every shorter length cuts either the header or the
    // file itself.
    const std::string whole = Archive(kOneLayout, {{L"a", {10, 0}}});
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_THAT(ParseSkinArchive(AsBytes(whole).first(length)).files, testing::IsEmpty()) << length;
}

TEST(SkinArchive, NeitherChangesNorKeepsItsSource)
{
    // Two entries share a name, and the later one wins: "234", not "0". The name of 800 letters
    // comes back with 771.
    const std::string original =
        Archive(kOneLayout, {{L"a", {1, 0}}, {L"a", {3, 2}}, {std::wstring(800, L'n'), {0, 0}}});
    std::string source = original;
    const SkinArchive archive = ParseSkinArchive(AsBytes(source));
    EXPECT_EQ(source, original);

    // Overwriting the source shows that the archive holds its own copy of the bytes.
    std::ranges::fill(source, 'x');
    EXPECT_EQ(AsText(archive.files.at(L"a").bytes), "234");
    EXPECT_TRUE(archive.files.contains(std::wstring(771, L'n')));
}

TEST(Description, PrefersAChildToADeeperNamesake)
{
    // The deeper "a" comes first in document order, so a plain depth-first search would return the
    // wrong one. The last check shows that this lookup minds case.
    CCtrlResInfo root = Describe(L"", L"",
                                 {Describe(L"", L"", {Describe(L"deep", L"name=a"), Describe(L"deep", L"name=b")}),
                                  Describe(L"near", L"name=a")});
    EXPECT_EQ(root.FindByName(L"a")->Type(), L"near");
    EXPECT_EQ(root.FindByName(L"b")->Type(), L"deep");
    EXPECT_EQ(root.FindByName(L"A"), nullptr);
}

using Skin = UiTest;

// Raised by CountedImage alone and never set back. The test below expects it to start at 0, so
// another user of that creator would disturb it.
int built_images = 0;

std::unique_ptr<CControl> CountedImage()
{
    ++built_images;
    return std::make_unique<CImageCtrl>();
}

TEST_F(Skin, SurvivesASecondStart)
{
    // Built before the second start and read after it, so an image must outlive the restart.
    // References ignore case, while OpenFile below doesn't.
    Build(Describe(L"image", L"image_ref=FOUR"));
    ASSERT_TRUE(StartToolkit());

    Build(Describe(L"image", L"image_ref=four top=50"));
    EXPECT_EQ(Pixel({25, 5}), kGreen);
    EXPECT_EQ(Pixel({25, 55}), kGreen);
    EXPECT_TRUE(CRSCManager::GetInstance().OpenFile(L"four.png"));
    EXPECT_FALSE(CRSCManager::GetInstance().OpenFile(L"Four.png"));
    EXPECT_FALSE(pane_->Add<CControl>().Load(L"no such layout"));
}

// A run that shows no window, such as a game's start, decodes none of the shared images. The borrowers are checks,
// so that only the shared images are counted.
TEST_F(Skin, DecodesTheSharedImagesOnceTheFirstIsBorrowed)
{
    CRSCManager& skin = CRSCManager::GetInstance();
    // The creator has to be in place before the shared controls are loaded, or their images would
    // be built uncounted.
    skin.RegisterCreator(L"image", CountedImage);
    skin.LoadSharedControls();
    EXPECT_EQ(built_images, 0) << "the shared images were decoded before any control asked for one";

    Build(Describe(L"check", L"image_ref=four"));
    const Rect drawn = Ink();
    EXPECT_NE(drawn, Rect{}) << "the check got no picture";
    // Taken from the run instead of written down, so the test holds when the skin gains or loses
    // images.
    const int shared_images = built_images;
    EXPECT_GT(shared_images, 0);

    // Neither a name that the skin lacks nor another borrow decodes them again; a new start of the skin does.
    Build(Describe(L"check", L"image_ref=missing"));
    Build(Describe(L"check", L"image_ref=four top=50"));
    EXPECT_GT(Ink().height, drawn.height) << "the second check got no picture";
    EXPECT_EQ(built_images, shared_images) << "the shared images were decoded again";

    // Loading again discards what was decoded, so the next borrow builds the whole set a second
    // time and the count doubles.
    skin.LoadSharedControls();
    Build(Describe(L"check", L"image_ref=four top=100"));
    EXPECT_EQ(built_images, 2 * shared_images);
}

} // namespace
} // namespace qel::test
