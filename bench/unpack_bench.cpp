// unpack_bench {ours,floor}-{zip,cab} ARCHIVE FOLDER

#include "job_measure.h"

#include "engine/install/package_extraction.h"
#include "engine/job/job_state.h"
#include "foundation/base/byte_reader.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"

#include <fdi.h>
#include <zlib.h>

namespace qel::bench {
namespace {

UniqueHandle CreateOutput(const std::wstring& folder, std::string_view name)
{
    const std::wstring path = JoinPath(folder, ToBackslashes(ToWideString(name)));
    const auto create = [&] { return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr); };
    UniqueHandle file(create());
    if (!file && CreateParentFolders(path))
        file.Reset(create());
    return file;
}

/// Goes from one local header to the next, and checks nothing: not even the CRC.
bool BareUnzip(const std::wstring& path, const std::wstring& folder)
{
    constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
    constexpr size_t kCompressedSizeOffset = 18;

    File archive = File::Open(path, File::Mode::Read);
    Bytes input(kFileBlockSize);
    Bytes output(kFileBlockSize);
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    const ScopeExit end([&] { inflateEnd(&stream); });

    while (archive.ReadExactly({input.data(), kZipLocalHeaderSize}))
    {
        ByteReader header(input);
        if (header.LittleEndian<uint32_t>() != kLocalHeaderSignature)
            return true;
        header.Seek(kCompressedSizeOffset);
        size_t left = header.LittleEndian<uint32_t>();
        header.Skip(sizeof(uint32_t));
        const std::span name(input.data(), header.LittleEndian<uint16_t>());
        if (!archive.ReadExactly(name))
            return false;

        File file(CreateOutput(folder, AsText(name)));
        for (inflateReset(&stream); left != 0;)
        {
            stream.next_in = input.data();
            stream.avail_in = std::min(left, input.size());
            left -= stream.avail_in;
            if (!archive.ReadExactly({input.data(), stream.avail_in}))
                return false;
            do
            {
                stream.next_out = output.data();
                stream.avail_out = output.size();
                inflate(&stream, Z_NO_FLUSH);
                if (!file.Write({output.data(), output.size() - stream.avail_out}))
                    return false;
            } while (stream.avail_out == 0);
        }
    }
    return false;
}

HANDLE AsHandle(INT_PTR file)
{
    return reinterpret_cast<HANDLE>(file);
}

FNALLOC(Allocate)
{
    return std::malloc(cb);
}

FNFREE(Free)
{
    std::free(pv);
}

INT_PTR DIAMONDAPI Open(char* path, int, int)
{
    return reinterpret_cast<INT_PTR>(
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

FNREAD(Read)
{
    DWORD count = 0;
    ReadFile(AsHandle(hf), pv, cb, &count, nullptr);
    return count;
}

FNWRITE(Write)
{
    DWORD count = 0;
    WriteFile(AsHandle(hf), pv, cb, &count, nullptr);
    return count;
}

FNCLOSE(Close)
{
    return !CloseHandle(AsHandle(hf));
}

FNSEEK(Seek)
{
    return SetFilePointer(AsHandle(hf), dist, nullptr, seektype);
}

FNFDINOTIFY(Notify)
{
    if (fdint == fdintCOPY_FILE)
        return reinterpret_cast<INT_PTR>(CreateOutput(*static_cast<std::wstring*>(pfdin->pv), pfdin->psz1).Release());
    return fdint == fdintCLOSE_FILE_INFO && CloseHandle(AsHandle(pfdin->hf));
}

bool BareFdi(const std::wstring& path, std::wstring folder)
{
    ERF error{};
    const HFDI context = FDICreate(Allocate, Free, Open, Read, Write, Close, Seek, cpu80386, &error);
    const ScopeExit destroy([context] { FDIDestroy(context); });
    std::string name = WideToAnsi(GetFileName(path));
    std::string parent = WideToAnsi(WithTrailingBackslash(GetParentFolder(path)));
    return FDICopy(context, name.data(), parent.data(), 0, Notify, nullptr, &folder);
}

bool Unpack(std::wstring_view role, const std::wstring& path, const std::wstring& folder)
{
    if (role == L"floor-zip")
        return BareUnzip(path, folder);
    if (role == L"floor-cab")
        return BareFdi(path, folder);

    Job().Start();
    if (role == L"ours-zip")
        return ExtractZip({{.path = path}}, ZipLayout::Files, folder);
    return role == L"ours-cab" && ExtractCab({{.path = path}}, folder, InstallType::Web);
}

} // namespace
} // namespace qel::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace qel::bench;
    return argc == 4 ? MeasureJob([&] { return Unpack(argv[1], argv[2], argv[3]); }) : EXIT_FAILURE;
}
