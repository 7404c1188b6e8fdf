#include "readers.h"

#include "app/run/command_line.h"
#include "engine/facade/installers.h"
#include "engine/install/archive/cab_extractor.h"
#include "engine/install/archive/zip_extractor.h"
#include "engine/install/cab_info.h"
#include "engine/install/install_description.h"
#include "engine/install/install_size.h"
#include "engine/lists/delta.h"
#include "engine/lists/file_list.h"
#include "engine/manifest/object_delta.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/manifest/rfm_manifest_body.h"
#include "engine/patch/delete_list.h"
#include "foundation/base/com.h"
#include "foundation/base/immortal.h"
#include "foundation/codec/checksum.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/url.h"
#include "foundation/serial/stream_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/html.h"
#include "foundation/text/path.h"
#include "foundation/xml/xml_parser.h"
#include "gallery/gallery_window.h"
#include "games/game_info.h"
#include "games/game_maintenance.h"
#include "login/protocol/frame.h"
#include "login/serverinfo/server_config.h"
#include "login/services/vopass_api.h"
#include "ui/controls/image_ctrl.h"
#include "ui/core/archive.h"
#include "ui/core/resource_manager.h"
#include "ui/html/html_layout.h"
#include "ui/html/html_parser.h"

#include <cstdio>
#include <cstring>

namespace qel::test {

namespace {

/// For the harness's own steps, which no input can make fail.
void Require(bool done)
{
    if (done)
        return;
    std::fprintf(stderr, "the harness failed with error %lu\n", GetLastError());
    std::exit(EXIT_FAILURE);
}

std::wstring InWorkFolder(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    Require(GetFullPathNameW(name, std::size(path), path, nullptr));
    return path;
}

PackagePart PartOf(const wchar_t* name)
{
    return {.path = InWorkFolder(name), .size = GetFileSizeByName(name).value()};
}

PackagePart Store(const wchar_t* name, ByteView input)
{
    Require(static_cast<bool>(WriteWholeFile(name, input)));
    return PartOf(name);
}

/// Emptied only now and then, since the guarded delete takes far longer than an input does.
std::wstring TargetFolder()
{
    constexpr int kUsesBetweenDeletes = 50;
    static int uses = 0;
    const std::wstring folder = InWorkFolder(L"target");
    if (++uses % kUsesBetweenDeletes == 0)
        DeleteFolderTree(folder);
    return folder;
}

// A checksum would turn nearly every input away at the door, so these two put a sound one around it.

Bytes WrapInStreamFile(ByteView envelope)
{
    Bytes file;
    Append(file, AsBytes("ssi3"));
    AppendLittleEndian(file, Adler32(envelope));
    Append(file, envelope);
    return file;
}

Bytes WrapInStateFile(ByteView objects)
{
    COSmartStream stream;
    stream.WriteBlob(objects);
    Require(stream.Encode({}));
    return WrapInStreamFile(stream.Envelope());
}

bool ReadPatchList(ByteView input)
{
    const std::wstring text = AnsiToWide(AsText(input));
    ParseFileListText(text);
    FileListFault fault;
    return ParseFileList(text, fault).has_value();
}

bool ReadPackageList(ByteView input)
{
    const std::wstring text = AnsiToWide(AsText(input));
    WithSpaceMargin(ParseSizeList(text).header_bytes);
    FileListFault fault;
    return ParseCabInfo(text, fault).has_value();
}

bool ReadName(ByteView input)
{
    return JoinUntrusted(L"C:\\Game", Utf8ToUtf16(input)).has_value();
}

bool ReadUrl(ByteView input)
{
    return ParseUrl(Utf8ToUtf16(input)).has_value();
}

/// A delta can't be refused; it counts as accepted when it makes the file that the samples make.
bool ReadDelta(ByteView input)
{
    static File old_file = File::Open(L"old", File::Mode::Read);
    static const Bytes expected = ReadWholeFile(L"new", kMiB).value();

    GzipReader delta([&input](std::span<uint8_t> buffer) {
        const size_t count = std::min(buffer.size(), input.size());
        std::ranges::copy(input.first(count), buffer.begin());
        input = input.subspan(count);
        return count;
    });
    Bytes output;
    RunDelta(delta, old_file, kMiB, [&output](ByteView block) {
        Append(output, block);
        return true;
    });
    return output == expected;
}

bool ReadObjectDelta(ByteView input)
{
    static const Bytes content = ReadWholeFile(L"new", kMiB).value();
    RFMFile expected;
    expected.AddObject(Sha1Hex(content), content.size());
    return ApplyObjectDelta(L"old", Store(L"delta", input).path, L"output", expected);
}

bool Unzip(std::initializer_list<PackagePart> parts, ZipLayout layout)
{
    CZipExtractor extractor;
    for (const PackagePart& part : parts)
        extractor.AddPart(part);
    if (!extractor.Open(layout))
        return false;
    extractor.GetTotalSize();
    extractor.ListFiles();
    return extractor.UnzipAll(TargetFolder());
}

bool ReadZip(ByteView input)
{
    return Unzip({Store(L"game.zip", input)}, ZipLayout::Files);
}

bool ReadLastZipPart(ByteView input)
{
    return Unzip({PartOf(L"game.z01"), Store(L"game.zip", input)}, ZipLayout::Files);
}

/// Where the cabinet goes on in another, that one lies beside it.
bool ReadCabinet(ByteView input)
{
    CCabExtractor extractor;
    Require(extractor.Open({Store(L"game.cab", input)}));
    extractor.GetExpectedSize();
    NameGate gate(TargetFolder(), 0);
    return extractor.ExtractAllFiles(gate).has_value();
}

/// The setup program's block, which the host reads from its own resources, stands here at the start of its file.
struct SetupPlace
{
    uint32_t list_offset;
    uint32_t list_length;
    uint32_t first_part_offset;
};

bool InstallFromSetupProgram(ByteView input)
{
    SetupPlace place{};
    std::memcpy(&place, input.data(), std::min(input.size(), sizeof(place)));

    InstallParams params;
    params.install_type = InstallType::LocalPackage;
    params.setup_package_path = Store(L"setup.exe", input).path;
    params.setup_values = {place.list_offset, place.list_length, place.first_part_offset};
    params.install_folder = TargetFolder();
    params.delete_target = false;
    return CreateInstaller(params)->Install();
}

/// Made anew for each list; the two files around them must survive every one.
constexpr const wchar_t* kGameFiles[] = {L"Game.exe", L"data\\a.pak", L"data\\maps\\1.map", L"saves\\slot 1"};
constexpr const wchar_t* kOutsideFiles[] = {L"beside", L"game2\\keep"};

bool ReadDeleteList(ByteView input)
{
    const std::wstring game = InWorkFolder(L"game");
    for (const wchar_t* name : kGameFiles)
    {
        const std::wstring path = JoinPath(game, name);
        Require(CreateParentFolders(path) && WriteWholeFile(path, AsBytes(name)));
    }
    static const bool outside_made = std::ranges::all_of(kOutsideFiles, [](const wchar_t* name) {
        const std::wstring path = InWorkFolder(name);
        return CreateParentFolders(path) && WriteWholeFile(path, {});
    });
    Require(outside_made);

    // The game's files are all of the recorded release, as the launcher left them.
    std::vector<FileListEntry> recorded;
    for (const wchar_t* name : kGameFiles)
    {
        const std::optional<FileInfo> file = GetFileInfo(JoinPath(game, name));
        recorded.push_back({.path = name, .size = file->size, .time = file->last_write});
    }
    const std::vector<FileListEntry> listed;
    const std::optional<std::vector<std::wstring>> names = qel::ReadDeleteList(input, listed);
    if (names)
        std::ignore = ApplyDeleteList(*names, {game, listed, recorded});
    const auto exists = [](const std::wstring& path) { return FileExists(path); };
    if (!IsFolder(game) || !std::ranges::all_of(kOutsideFiles, exists, InWorkFolder))
    {
        std::fputs("the delete list reached outside the game's folder\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    return !std::ranges::all_of(kGameFiles, exists, [&game](const wchar_t* name) { return JoinPath(game, name); });
}

bool ReadManifest(ByteView input)
{
    const std::wstring text = Utf8ToUtf16(input);
    bool accepted = false;
    for (const RFMBodyKind kind : {RFMBodyKind::Release, RFMBodyKind::Delta, RFMBodyKind::Stored})
    {
        if (const std::optional<RFMManifestBody> body = RFMManifestBody::Parse(text, kind))
            accepted = !body->ToText().empty();
    }
    return accepted;
}

constexpr uint32_t kManifestGame = 7;

/// Writes the stored manifest that an install of `body` leaves, and gives its objects.
Bytes ManifestToObjects(ByteView body)
{
    RFMManifest manifest;
    manifest.header = {.name = L"1.0", .origin = L"0.9", .resume_path = L"C:\\Games\\지도"};
    manifest.body = RFMManifestBody::Parse(Utf8ToUtf16(body), RFMBodyKind::Stored).value();
    const std::wstring folder = InWorkFolder(L".");
    Require(manifest.Save(kManifestGame, folder));
    return LoadStateFile(RFMManifest::BuildFilePath(kManifestGame, folder)).value().Finish();
}

/// As the launcher reads it back from the game's folder, where anyone may have changed it.
bool ReadStoredManifest(ByteView input)
{
    const std::wstring folder = InWorkFolder(L".");
    Require(
        static_cast<bool>(WriteWholeFile(RFMManifest::BuildFilePath(kManifestGame, folder), WrapInStateFile(input))));
    RFMManifest manifest;
    return manifest.Load(kManifestGame, folder) && !manifest.body.ToText().empty();
}

bool ReadXml(ByteView input)
{
    CSimpleXmlParser parser;
    return (parser.Parse(AsText(input)) && CQELInstallDescription::Parse(*parser.Root())) ||
           ParseServerConfig(AsText(input)) || ParseVopassResponse(AsText(input), {});
}

bool ReadGameJson(ByteView input)
{
    CQELGameInfo game;
    if (!game.ParseJson(AsText(input)))
        return false;
    GameMaintenance().ParseJson(game.game_maintenance_text);
    return true;
}

Bytes GameJsonToObjects(ByteView json)
{
    CQELGameInfo game;
    const std::wstring path = InWorkFolder(L"game.dat");
    Require(game.ParseJson(AsText(json)) && game.SaveToDataFile(path));
    return LoadStateFile(path).value().Finish();
}

bool ReadGameCache(ByteView input)
{
    return CQELGameInfo().ParseDataFile(WrapInStateFile(input));
}

bool ReadStreamFile(ByteView input)
{
    return ParseStateFile(WrapInStreamFile(input)).has_value();
}

bool ReadSkin(ByteView input)
{
    const SkinArchive archive = ParseSkinArchive(input);
    for (const auto& [name, file] : archive.files)
        Adler32(file.bytes);
    return !archive.root.Children().empty() && !archive.files.empty();
}

/// The toolkit as the launcher starts it, on no skin.
void StartUi()
{
    static const bool started = [] {
        // For the program's life, on its one thread: the toolkit leaves OLE to the thread's owner.
        static const Immortal<ComApartment> ole{ComApartment::WithOle{}};
        InitControlEngine();
        RegisterLauncherControls();
        SetDefaultFontFace(L"Malgun Gothic");
        return true;
    }();
    Require(started);
}

/// As a control loads a picture that the skin archive holds.
bool ReadImage(ByteView input)
{
    constexpr Size kFrame{64, 48};
    StartUi();
    auto bytes = std::make_shared<const Bytes>(input.begin(), input.end());
    SkinArchive archive;
    archive.files.emplace(L"image", CFileResInfo{.archive = bytes, .bytes = *bytes});
    CRSCManager::GetInstance().AddArchive(std::move(archive));

    const CCtrlResInfo description(L"image", {{L"file", L"image"}});
    Picture picture = LoadPicture(description).value();
    if (!picture)
        return false;

    const std::unique_ptr<Canvas> canvas = Canvas::Create(Rect::At({}, kFrame));
    const std::vector<Milliseconds> times = picture.FrameTimes();
    for (int frame = 0; frame < static_cast<int>(times.size()); ++frame)
    {
        picture.SelectFrame(frame);
        DrawNineSlice(*canvas, picture, canvas->Area(), {1, 2, 3, 4});
    }
    const Picture clone = picture.Clone();
    return clone.Pixel({clone.Extent().width / 2, clone.Extent().height / 2}).has_value();
}

/// Makes the archive the whole skin, and builds and paints each of its layouts in a hidden window.
bool BuildSkin(ByteView input)
{
    constexpr Size kPaneSize{640, 480};
    StartUi();
    static GalleryWindow window;
    static const bool opened = window.Open(0);
    Require(opened);

    SkinArchive archive = ParseSkinArchive(input);
    std::vector<std::wstring> layouts;
    for (const CCtrlResInfo& layout : archive.root.Children())
        layouts.emplace_back(layout.GetAttribute(L"name"));

    CRSCManager& skin = CRSCManager::GetInstance();
    skin.UnloadArchives();
    skin.AddArchive(std::move(archive));
    skin.LoadSharedControls();

    CControlEngine& engine = window.View().Engine();
    bool built = false;
    for (const std::wstring& layout : layouts)
    {
        CPane& pane = engine.Add<CPane>();
        if (pane.LoadWithSize(layout, kPaneSize))
        {
            built = true;
            engine.RedrawRect(engine.GetRect());
        }
        pane.Destroy();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return built;
}

struct FixedPitch final : PageMetrics
{
    Size MeasureText(std::wstring_view text, const PageFont& font) override
    {
        return {static_cast<int>(text.size()) * font.size, font.size};
    }

    Size MeasureImage(std::wstring_view) override { return {64, 48}; }
};

bool ReadHtml(ByteView input)
{
    constexpr int kPageWidth = 400;
    const std::wstring text = DecodePage(input);
    KeepSimpleFormatting(text);

    const HtmlNode root{.children = ParseHtml(text)};
    FixedPitch metrics;
    return !LayOutPage(root, kPageWidth, metrics).fragments.empty();
}

bool ReadLoginFrame(ByteView input)
{
    return DecodeFrame(input.first(std::min(input.size(), ExpectedFrameSize(input)))) != nullptr;
}

bool ReadCommandLine(ByteView input)
{
    const std::wstring text = Utf8ToUtf16(input);
    ParseSetupCommandLine(text, {});
    BuildCommandLineWithMode(text, LaunchMode::Restore);
    return ParseCommandLine(text).mode != LaunchMode::None;
}

/// Shows that the harness notices each kind of fault: the sample names one, and a damaged copy of it sets it off.
bool ReadWithFault(ByteView input)
{
    static const std::string fault(AsText(input));
    if (AsText(input) == fault)
        return true;

    if (fault == "overread")
        return input.data()[input.size()] != 0;
    if (fault == "allocation")
        return Adler32(Bytes(1024 * kMiB)) != 0;
    Sleep(INFINITE);
    return false;
}

constexpr Reader kReaders[] = {
    {L"patch_list", ReadPatchList},
    {L"package_list", ReadPackageList},
    {L"file_name", ReadName},
    {L"url", ReadUrl},
    {L"delta", ReadDelta},
    {L"object_delta", ReadObjectDelta},
    {L"whole_zip", ReadZip},
    {L"split_zip", ReadLastZipPart},
    {L"cabinet", ReadCabinet},
    {L"manifest", ReadManifest},
    {L"stored_manifest", ReadStoredManifest, ManifestToObjects},
    {L"embedded_zip", InstallFromSetupProgram},
    {L"delete_list", ReadDeleteList},
    {L"xml", ReadXml},
    {L"game_json", ReadGameJson},
    {L"game_cache", ReadGameCache, GameJsonToObjects},
    {L"stream_file", ReadStreamFile},
    {L"skin", ReadSkin},
    {L"image", ReadImage},
    {L"skin_controls", BuildSkin},
    {L"html", ReadHtml},
    {L"login_frame", ReadLoginFrame},
    {L"command_line", ReadCommandLine},
    {L"faulty", ReadWithFault},
};

} // namespace

const Reader* FindReader(std::wstring_view name)
{
    const Reader* found = std::ranges::find(kReaders, name, &Reader::name);
    return found == std::end(kReaders) ? nullptr : found;
}

} // namespace qel::test
