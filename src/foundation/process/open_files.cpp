#include "foundation/process/open_files.h"

#include "foundation/base/bytes.h"
#include "foundation/base/event.h"
#include "foundation/base/module.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <winternl.h>

namespace qel {
namespace {

constexpr ULONG kExtendedHandleInformation = 64;
constexpr ULONG kObjectNameInformation = 1;
constexpr auto kBufferTooSmall = static_cast<NTSTATUS>(0xC0000004);
constexpr size_t kFirstTableSize = 256 * kKiB;
constexpr size_t kMaxTableSize = 256 * kMiB;
constexpr size_t kMaxNameLength = 2048;
constexpr Milliseconds kQueryTime = 30ms;
constexpr Milliseconds kThreadTime = 5s;

struct HandleTableHeader
{
    ULONG_PTR count;
    ULONG_PTR reserved;
};

struct HandleTableEntry
{
    void* object;
    ULONG_PTR process_id;
    HANDLE handle;
    ULONG granted_access;
    USHORT creator_index;
    USHORT type_index;
    ULONG attributes;
    ULONG reserved;
};

static_assert(sizeof(HandleTableEntry) == 3 * sizeof(void*) + 16);

template <typename Function>
Function FindNativeCall(const char* name)
{
    return FindExport<Function>(GetModuleHandleW(L"ntdll.dll"), name);
}

std::vector<HandleTableEntry> ReadHandleTable()
{
    const auto query = FindNativeCall<NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*)>("NtQuerySystemInformation");
    Bytes table;
    NTSTATUS status = kBufferTooSmall;
    for (size_t size = kFirstTableSize; query && status == kBufferTooSmall && size <= kMaxTableSize; size *= 2)
    {
        table.resize(size);
        status = query(kExtendedHandleInformation, table.data(), static_cast<ULONG>(size), nullptr);
    }
    if (!NT_SUCCESS(status))
        return {};

    HandleTableHeader header;
    std::memcpy(&header, table.data(), sizeof(header));
    const size_t room = (table.size() - sizeof(header)) / sizeof(HandleTableEntry);
    std::vector<HandleTableEntry> entries(std::min<size_t>(header.count, room));
    std::memcpy(entries.data(), table.data() + sizeof(header), entries.size() * sizeof(HandleTableEntry));
    return entries;
}

std::vector<HandleTableEntry> ListFileHandles()
{
    // The number that stands for "file" differs from one Windows to the next, so learn it from a handle of our own.
    const UniqueHandle sample(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<HandleTableEntry> entries = ReadHandleTable();
    const auto own = std::ranges::find_if(entries, [&](const HandleTableEntry& entry) {
        return entry.process_id == GetCurrentProcessId() && entry.handle == sample.Get();
    });
    if (own == entries.end())
        return {};

    std::erase_if(entries, [type = own->type_index](const auto& entry) { return entry.type_index != type; });
    return entries;
}

/// Asks for the names of file handles. While its owner is blocked in a synchronous call, a handle blocks whoever asks
/// about it, perhaps for ever, and no cancel reaches that wait. So a worker asks, and is ended when it takes too long.
/// This is the one thread that we end by force; it is safe because the worker takes no lock and allocates nothing.
class HandleNamer
{
public:
    ~HandleNamer() { EndWorker(); }

    /// Empty for anything but a file on disk, and when no answer comes in time.
    std::wstring GetName(HANDLE handle)
    {
        if (!worker_ && !StartWorker())
            return {};

        // The clock starts once the worker runs: on a busy machine that alone can take longer than the query may.
        exchange_->handle = handle;
        exchange_->asked.Set();
        if (!exchange_->taken.Wait(kThreadTime) || !exchange_->answered.Wait(kQueryTime))
        {
            EndWorker();
            return {};
        }

        const UNICODE_STRING& name = exchange_->answer.name;
        return name.Length > 0 ? std::wstring(name.Buffer, name.Length / sizeof(wchar_t)) : std::wstring();
    }

private:
    using QueryObject = NTSTATUS(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);

    struct Exchange
    {
        QueryObject query = FindNativeCall<QueryObject>("NtQueryObject");
        Event asked{Event::Kind::AutoReset};
        Event taken{Event::Kind::AutoReset};
        Event answered{Event::Kind::AutoReset};
        HANDLE handle = nullptr;
        struct
        {
            UNICODE_STRING name;
            wchar_t text[kMaxNameLength];
        } answer{};
    };

    static DWORD WINAPI HandleQueryThreadProc(void* argument)
    {
        Exchange& exchange = *static_cast<Exchange*>(argument);
        auto& answer = exchange.answer;
        while (exchange.asked.Wait())
        {
            exchange.taken.Set();
            if (GetFileType(exchange.handle) != FILE_TYPE_DISK ||
                !NT_SUCCESS(exchange.query(exchange.handle, kObjectNameInformation, &answer, sizeof(answer), nullptr)))
                answer.name = {};
            exchange.answered.Set();
        }
        return 0;
    }

    bool StartWorker()
    {
        exchange_ = std::make_unique<Exchange>();
        if (exchange_->query)
            worker_.Reset(CreateThread(nullptr, 0, HandleQueryThreadProc, exchange_.get(), 0, nullptr));
        return static_cast<bool>(worker_);
    }

    void EndWorker()
    {
        if (!worker_)
            return;

        TerminateThread(worker_.Get(), 0);

        // A thread that a driver won't let go of may yet write its answer: leave it the memory.
        if (!WaitForAny({worker_.Get()}, kThreadTime))
            std::ignore = exchange_.release();
        worker_.Reset(); // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the memory left above is meant
    }

    std::unique_ptr<Exchange> exchange_;
    UniqueHandle worker_;
};

} // namespace

std::vector<OpenFileHandle> ListOpenFiles()
{
    std::vector<OpenFileHandle> files;
    std::map<DWORD, UniqueHandle> owners;
    HandleNamer namer;
    for (const HandleTableEntry& entry : ListFileHandles())
    {
        const auto process_id = static_cast<DWORD>(entry.process_id);
        const auto [owner, is_new] = owners.try_emplace(process_id);
        if (is_new)
            owner->second.Reset(OpenProcess(PROCESS_DUP_HANDLE, FALSE, process_id));

        UniqueHandle copy;
        if (!owner->second || !DuplicateHandle(owner->second.Get(), entry.handle, GetCurrentProcess(), copy.Put(), 0,
                                               FALSE, DUPLICATE_SAME_ACCESS))
            continue;

        if (std::wstring name = namer.GetName(copy.Get()); !name.empty())
            files.push_back({process_id, std::move(name)});
    }
    return files;
}

} // namespace qel
