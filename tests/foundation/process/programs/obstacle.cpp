// A program that is in the launcher's way until it is ended.
//
//     obstacle READY_EVENT [file PATH | module PATH | lock NAME | window TITLE]

#include "foundation/base/thread.h"
#include "foundation/files/file.h"
#include "foundation/process/inter_proc_lock.h"

#include <cstdlib>

using namespace qel;

namespace {

[[noreturn]] void StayInTheWay(const wchar_t* ready_event)
{
    SetEvent(UniqueHandle(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_event)).Get());
    for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;)
        DispatchMessageW(&message);
    std::exit(EXIT_SUCCESS);
}

/// On Windows, asking for the name of a pipe in this state never returns.
void BlockOnAPipe()
{
    UniqueHandle reader;
    UniqueHandle writer;
    uint8_t byte[1];
    if (CreatePipe(reader.Put(), writer.Put(), nullptr, 0))
        std::ignore = File(std::move(reader)).Read(byte);
}

} // namespace

int wmain(int count, wchar_t** arguments)
{
    if (count == 2)
        StayInTheWay(arguments[1]);
    if (count != 4)
        return EXIT_FAILURE;

    const std::wstring_view kind = arguments[2];
    const wchar_t* subject = arguments[3];
    if (kind == L"file")
    {
        Thread blocked;
        const File file = File::Open(subject, File::Mode::Read);
        if (file && blocked.Start(BlockOnAPipe))
            StayInTheWay(arguments[1]);
    }
    if (kind == L"lock")
    {
        const CInterProcLock lock(subject);
        if (const CInterProcLock::Holder holder(lock); holder.IsOwned())
            StayInTheWay(arguments[1]);
    }
    if (kind == L"module" && LoadLibraryW(subject))
        StayInTheWay(arguments[1]);
    if (kind == L"window" && CreateWindowExW(0, L"STATIC", subject, WS_POPUP | WS_VISIBLE, 0, 0, 9, 9, {}, {}, {}, {}))
        StayInTheWay(arguments[1]);
    return EXIT_FAILURE;
}
