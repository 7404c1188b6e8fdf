/*
 * Unpacks cabinets by driving Windows' FDI decompressor, which calls back for memory, file access
 * and decisions. A Pass is one such run: Run sets the thread's `current_`, through which the
 * static callbacks reach their state. Opened cabinets and target files share one table of streams,
 * keyed by invented handles. Without a gate, GetExpectedSize runs a pass that skips each file and
 * gathers names and sizes; with one, ExtractAllFiles writes them. The first failure stops the
 * pass, and Fail copies it to the owner. Open must come before either.
 */
#include "engine/install/archive/cab_extractor.h"

#include "engine/job/job_state.h"
#include "foundation/base/byte_reader.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <fdi.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace qel {
namespace {

// What the callbacks answer.
constexpr INT_PTR kProceed = 0;
// FDI reads the answer to fdintCOPY_FILE as a handle, with 0 for skip and -1 for abort, so no
// stream may have either as its handle; AddStream counts up from 1.
constexpr INT_PTR kSkipFile = 0;
constexpr INT_PTR kAbort = -1;
constexpr UINT kTransferFailed = static_cast<UINT>(-1);

// `_A_NAME_IS_UTF` has the value of FILE_ATTRIBUTE_NORMAL, 0x80, so a cabinet's attribute bits
// can't go to Windows unmasked.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The table follows the order of FDI's error codes, so 4 gives "Corrupt cabinet". The cast turns a
// negative code into a huge index, which gets the unknown text just as codes past 11 do.
std::wstring_view FdiErrorText(int error)
{
    constexpr std::wstring_view kTexts[] = {
        L"No error",
        L"Cabinet not found",
        L"Not a cabinet",
        L"Unknown cabinet version",
        L"Corrupt cabinet",
        L"Memory allocation failed",
        L"Unknown compression type",
        L"Failure decompressing data",
        L"Failure writing to target file",
        L"Cabinets in set have different RESERVE sizes",
        L"Cabinet returned on fdintNEXT_CABINET is incorrect",
        L"Aborted",
    };
    return static_cast<size_t>(error) < std::size(kTexts) ? kTexts[error] : L"Unknown error";
}

std::wstring NoticeText(const char* ansi)
{
    return AnsiToWide(ansi ? ansi : "");
}

/// Our packer, like others, flags the names that it writes in UTF-8; the rest are in the code page.
std::wstring FileNameOf(const FDINOTIFICATION& notice)
{
    return notice.attribs & _A_NAME_IS_UTF ? ToWideString(notice.psz1) : AnsiToWide(notice.psz1);
}

/// A cabinet's times are local.
void StampFile(File& file, const FDINOTIFICATION& notice)
{
    FILETIME local;
    FILETIME time;
    if (DosDateTimeToFileTime(notice.date, notice.time, &local) && LocalFileTimeToFileTime(&local, &time))
        SetFileTime(file.Handle(), &time, nullptr, &time);
}

/// Not every decompressor survives a header that counts files but no folder to hold their data.
bool HasFilesWithoutFolder(File& cabinet, uint64_t start)
{
    constexpr std::string_view kSignature = "MSCF";
    // The folder count is at byte 26 and the file count at byte 28, both 16 bits wide.
    constexpr size_t kCountsOffset = 26;
    uint8_t header[kCountsOffset + 2 * sizeof(uint16_t)];
    if (!cabinet.ReadAt(start, header) || !AsText(header).starts_with(kSignature))
        return false;

    ByteReader counts(ByteView(header).subspan(kCountsOffset));
    const auto folders = counts.LittleEndian<uint16_t>();
    const auto files = counts.LittleEndian<uint16_t>();
    return folders == 0 && files != 0;
}

} // namespace

/// One run of the decompressor over a cabinet, which either measures its files or writes them.
/// The decompressor knows only narrow paths of limited length, so it is told none: whatever it asks to open, it gets
/// the cabinet that is due, and sees that as a file of its own wherever it begins.
class CCabExtractor::Pass
{
public:
    /// Without a `gate` it only measures.
    Pass(CCabExtractor& owner, NameGate* gate)
        : owner_(owner), gate_(gate), cabinet_(owner.cabinets_.front()),
          skip_name_(RemoveExtension(GetFileName(cabinet_.path)) + L".inf")
    {
    }

    // Runs FDI once and gives false, with the owner's error filled in, when FDI fails or a
    // callback has aborted. The Take methods move their lists out, so call each once, after a true
    // result.
    bool Run();

    uint64_t TotalSize() const { return total_size_; }
    std::vector<std::wstring> TakeFileNames() { return std::move(file_names_); }
    std::vector<std::wstring> TakeCreatedFiles() { return std::move(created_files_); }

private:
    /// A cabinet being read, or a file being written.
    struct Stream
    {
        File file;
        // Where the stream's byte 0 lies in the file: the cabinet's `data_offset`, or 0 for a
        // target. The file offset is `base + position`.
        uint64_t base = 0;
        // Advanced by Read and Write and set by Seek; for a target it is the number of bytes
        // written, which EndFile checks.
        uint64_t position = 0;
    };

    static void* DIAMONDAPI Allocate(ULONG size) { return std::malloc(size); }
    static void DIAMONDAPI Free(void* memory) { std::free(memory); }
    static INT_PTR DIAMONDAPI OpenCabinet(char* name, int flags, int mode);
    static UINT DIAMONDAPI Read(INT_PTR handle, void* buffer, UINT size);
    static UINT DIAMONDAPI Write(INT_PTR handle, void* bytes, UINT size);
    static LONG DIAMONDAPI Seek(INT_PTR handle, LONG distance, int origin);
    static int DIAMONDAPI Close(INT_PTR handle) { return current_->streams_.erase(handle) ? 0 : kAbort; }
    static INT_PTR DIAMONDAPI Notify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notice);

    INT_PTR BeginFile(const FDINOTIFICATION& notice);
    bool EndFile(const FDINOTIFICATION& notice);
    INT_PTR GoToNextCabinet(const FDINOTIFICATION& notice);
    INT_PTR AddStream(File file, uint64_t base);
    Stream* FindStream(INT_PTR handle);
    INT_PTR Abort(DWORD error);
    bool Fail(std::wstring_view call, const ERF& record);

    // The file callbacks are given no context.
    static inline thread_local Pass* current_ = nullptr;

    CCabExtractor& owner_;
    NameGate* const gate_; ///< Of the folder, which has judged the names of the set, and answers for every file of it.
    PackagePart cabinet_;
    const std::wstring skip_name_;
    size_t cabinet_index_ = 0;

    std::map<INT_PTR, Stream> streams_;
    INT_PTR last_handle_ = 0;
    std::wstring target_;
    uint64_t target_size_ = 0;

    uint64_t total_size_ = 0;
    std::vector<std::wstring> file_names_;
    std::vector<std::wstring> created_files_;
    std::wstring last_notice_;
    DWORD error_ = ERROR_SUCCESS;
    bool aborted_ = false;
};

bool CCabExtractor::Pass::Run()
{
    // Set before FDI exists, as the file callbacks and Notify look nowhere else for the pass. Two
    // passes can't be interleaved on one thread, while separate threads each have their own
    // pointer.
    current_ = this;
    ERF record{};
    const HFDI context = FDICreate(Allocate, Free, OpenCabinet, Read, Write, Close, Seek, cpu80386, &record);
    if (!context)
        return Fail(L"FDICreate", record);
    const ScopeExit destroy([context] { FDIDestroy(context); });

    char name[] = "cabinet";
    char folder[CB_MAX_CAB_PATH] = "";
    // `aborted_` is tested as well, so the pass fails even where FDICopy reports success after a
    // callback has refused.
    return (FDICopy(context, name, folder, 0, Notify, nullptr, nullptr) && !aborted_) || Fail(L"FDICopy", record);
}

bool CCabExtractor::Pass::Fail(std::wstring_view call, const ERF& record)
{
    // `error_` stays ERROR_SUCCESS when FDI gave up by itself, without a callback calling Abort;
    // then only the FDI code in `record` tells the cause.
    owner_.error_number_ = error_;
    owner_.error_text_ =
        Format(L"%s() failed [ error = %d, %s, ERF errno = %d, Internal errno = %d ]\n%s%s", call, record.erfOper,
               FdiErrorText(record.erfOper), record.erfType, error_, gate_ ? L"" : L"GetExpectedSize: ", last_notice_);
    return false;
}

INT_PTR CCabExtractor::Pass::Abort(DWORD error)
{
    // The first error wins. A write that fails for a full disk can make EndFile find too few bytes
    // later, and its ERROR_INVALID_DATA must not hide the real cause.
    if (!std::exchange(aborted_, true))
        error_ = error;
    return kAbort;
}

INT_PTR CCabExtractor::Pass::AddStream(File file, uint64_t base)
{
    // An empty File means that the open just before failed, so the last error is read before
    // another call can change it.
    if (!file)
        return Abort(GetLastError());
    streams_.emplace(++last_handle_, Stream{std::move(file), base});
    return last_handle_;
}

CCabExtractor::Pass::Stream* CCabExtractor::Pass::FindStream(INT_PTR handle)
{
    const auto found = streams_.find(handle);
    if (found != streams_.end())
        return &found->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

INT_PTR CCabExtractor::Pass::OpenCabinet(char*, int, int)
{
    const PackagePart& cabinet = current_->cabinet_;
    File file = File::Open(cabinet.path, File::Mode::Read);
    if (file && HasFilesWithoutFolder(file, cabinet.data_offset))
        return current_->Abort(ERROR_INVALID_DATA);
    if (file && !file.Seek(cabinet.data_offset))
        return current_->Abort(GetLastError());
    return current_->AddStream(std::move(file), cabinet.data_offset);
}

UINT CCabExtractor::Pass::Read(INT_PTR handle, void* buffer, UINT size)
{
    Stream* const stream = current_->FindStream(handle);
    const auto count = stream ? stream->file.Read({static_cast<uint8_t*>(buffer), size}) : std::nullopt;
    if (!count)
    {
        current_->Abort(GetLastError());
        return kTransferFailed;
    }
    stream->position += *count;
    return static_cast<UINT>(*count);
}

UINT CCabExtractor::Pass::Write(INT_PTR handle, void* bytes, UINT size)
{
    Stream* const stream = current_->FindStream(handle);
    if (!stream || !stream->file.Write({static_cast<const uint8_t*>(bytes), size}))
    {
        current_->Abort(GetLastError());
        return kTransferFailed;
    }
    stream->position += size;
    Job().AddDoneBytes(size);
    return size;
}

LONG CCabExtractor::Pass::Seek(INT_PTR handle, LONG distance, int origin)
{
    Stream* const stream = current_->FindStream(handle);
    if (!stream)
        return current_->Abort(GetLastError());

    // Positions are relative to the cabinet. With `base` 4096, a seek to 100 from the start goes
    // to file offset 4196 and answers 100; from the end of a 10000-byte file, the count starts at
    // 5904.
    int64_t position = distance;
    if (origin == SEEK_CUR)
        position += stream->position;
    else if (origin == SEEK_END)
        position += stream->file.Size().value_or(0) - stream->base;

    if (position < 0)
        return current_->Abort(ERROR_NEGATIVE_SEEK);
    if (!stream->file.Seek(stream->base + position))
        return current_->Abort(GetLastError());
    stream->position = position;
    return static_cast<LONG>(position);
}

INT_PTR CCabExtractor::Pass::Notify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notice)
{
    Pass& pass = *current_;
    switch (type)
    {
    case fdintCABINET_INFO:
        // The decompressor is told no path, so the notices show the cabinet's own.
        pass.last_notice_ = Format(L"fdintCABINET_INFO\n  next cabinet     = %s\n  next disk        = %s\n"
                                   L"  cabinet path     = %s\n  cabinet set ID   = %d\n"
                                   L"  cabinet # in set = %d (zero based)\n",
                                   NoticeText(notice->psz1), NoticeText(notice->psz2), pass.cabinet_.path,
                                   notice->setID, notice->iCabinet);
        return kProceed;
    case fdintPARTIAL_FILE:
        pass.last_notice_ = Format(L"fdintPARTIAL_FILE\n   name of continued file            = %s\n"
                                   L"   name of cabinet where file starts = %s\n"
                                   L"   name of disk where file starts    = %s\n",
                                   NoticeText(notice->psz1), NoticeText(notice->psz2), NoticeText(notice->psz3));
        return kProceed;
    case fdintCOPY_FILE:
        return pass.BeginFile(*notice);
    case fdintCLOSE_FILE_INFO:
        return pass.EndFile(*notice);
    case fdintNEXT_CABINET:
        return pass.GoToNextCabinet(*notice);
    default:
        return kProceed;
    }
}

INT_PTR CCabExtractor::Pass::BeginFile(const FDINOTIFICATION& notice)
{
    if (aborted_)
        return kAbort;

    const std::wstring name = FileNameOf(notice);
    // `cb` is a signed 32-bit number. Through the cast a file of 3000000000 bytes, which arrives
    // as -1294967296, keeps its true size.
    target_size_ = static_cast<uint32_t>(notice.cb);
    last_notice_ =
        Format(L"fdintCOPY_FILE\n  file name in cabinet = %s\n  uncompressed file size = %d\n", name, target_size_);
    total_size_ += target_size_;
    // The name comes from the first cabinet and stays fixed for the pass: `data1.cab` leaves out
    // `data1.inf`, in any letter case.
    if (EqualsNoCase(name, skip_name_))
        return kSkipFile;
    if (!gate_)
    {
        file_names_.push_back(name);
        return kSkipFile;
    }

    // Nothing is created until the name has passed both Clean and the gate; a refusal by either
    // ends the whole pass instead of skipping the file.
    const std::optional<std::wstring> clean = NameGate::Clean(name);
    if (!clean)
        return Abort(ERROR_INVALID_NAME);
    const Verdict<GatePath> target = gate_->Admit(*clean);
    if (!target)
    {
        last_notice_ += target.Refusal().Describe(L"The archive") + L'\n';
        return Abort(ERROR_FILE_EXISTS);
    }

    target_ = target->Path();
    // A read-only file would refuse to be opened for writing. Only paths that had no file are
    // listed, so the caller can tell new files from replaced ones.
    if (PathExists(target_))
        MakeWritable(target_);
    else
        created_files_.push_back(target_);
    return AddStream(CreateFileForWrite(target_), 0);
}

bool CCabExtractor::Pass::EndFile(const FDINOTIFICATION& notice)
{
    constexpr int kExtractMode = 2;
    last_notice_ = Format(L"fdintCLOSE_FILE_INFO\n\tfile name in cabinet = %s\n\tfile extract mode = %d\n\n",
                          FileNameOf(notice), kExtractMode);

    // Not every decompressor passes on a failed write or a stream that ends early, so the bytes are counted here.
    auto stream = streams_.extract(notice.hf);
    // `extract` has taken the stream out of the table, so its File goes with this scope on each
    // way out. A target of 1000 bytes with `position` at 900 is incomplete and aborts, as does a
    // handle that was not in the table.
    if (!stream || stream.mapped().position != target_size_)
        Abort(ERROR_INVALID_DATA);
    if (aborted_)
        return false;

    // The times need the open handle, so they come before Close, whose own failure aborts too. The
    // attributes go by path, from the `target_` that BeginFile kept.
    File& file = stream.mapped().file;
    StampFile(file, notice);
    if (!file.Close())
        Abort(GetLastError());

    // A new file has the archive attribute and no other.
    if (const DWORD attributes = notice.attribs & kKeptAttributes; attributes != FILE_ATTRIBUTE_ARCHIVE)
        SetFileAttributesW(target_.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
    // A cancel is heeded here once the file is complete, so it leaves no half-written target.
    if (!Job().ShouldContinue())
        Abort(ERROR_CANCELLED);
    return !aborted_;
}

INT_PTR CCabExtractor::Pass::GoToNextCabinet(const FDINOTIFICATION& notice)
{
    const std::wstring name = NoticeText(notice.psz1);
    const std::wstring folder = GetParentFolder(cabinet_.path);
    last_notice_ = Format(L"fdintNEXT_CABINET\n   name of next cabinet where file continued = %s\n"
                          L"   name of next disk where file continued    = %s\n"
                          L"   cabinet path name                         = %s\n\n",
                          name, NoticeText(notice.psz2), folder);

    // The decompressor would ask again for ever, as if for another floppy disk.
    if (notice.fdie != FDIERROR_NONE || aborted_)
        return Abort(ERROR_INVALID_DATA);

    const std::optional<std::wstring> named = JoinUntrusted(folder, name);
    if (!named)
        return Abort(ERROR_INVALID_NAME);

    const std::vector<PackagePart>& listed = owner_.cabinets_;
    // With two cabinets listed, the first call takes index 1 from the list; the second finds index
    // 2 past the end and takes the named file, whose `data_offset` is 0. FDI then opens it through
    // OpenCabinet, which reads `cabinet_`.
    cabinet_ = ++cabinet_index_ < listed.size() ? listed[cabinet_index_] : PackagePart{.path = *named};
    return kProceed;
}

bool CCabExtractor::Open(std::vector<PackagePart> cabinets)
{
    cabinets_ = std::move(cabinets);
    // What an earlier cabinet was measured to hold must not answer for this one. `cabinets` must
    // hold at least one part, as its first is opened here.
    expected_size_.reset();
    file_names_.clear();
    if (File::Open(cabinets_.front().path, File::Mode::Read))
        return true;

    error_number_ = GetLastError();
    error_text_ =
        Format(L"%s (%d) : %s", FdiErrorText(FDIERROR_CABINET_NOT_FOUND), error_number_, cabinets_.front().path);
    return false;
}

uint64_t CCabExtractor::GetExpectedSize()
{
    if (!expected_size_)
    {
        // A failed pass stores no size or names, so the next call measures again; a success is
        // kept until Open.
        if (Pass pass(*this, nullptr); pass.Run())
        {
            expected_size_ = pass.TotalSize();
            file_names_ = pass.TakeFileNames();
        }
    }
    return expected_size_.value_or(0);
}

std::optional<std::vector<std::wstring>> CCabExtractor::ExtractAllFiles(NameGate& gate)
{
    CreateFolderPathSecure(gate.Folder());
    Pass pass(*this, &gate);
    if (!pass.Run())
        return std::nullopt;
    return pass.TakeCreatedFiles();
}

} // namespace qel
