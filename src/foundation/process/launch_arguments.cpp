#include "foundation/process/launch_arguments.h"

#include "foundation/base/win32.h"
#include "foundation/text/strings.h"

namespace qel {
namespace {

/// The program's path ends at the first blank outside quotes.
size_t ProgramPathLength(std::wstring_view command_line)
{
    bool quoted = false;
    size_t length = 0;
    for (const wchar_t character : command_line)
    {
        if (!quoted && (character == L' ' || character == L'\t'))
            break;
        quoted ^= character == L'"';
        ++length;
    }
    return length;
}

} // namespace

std::wstring GetLaunchArguments(std::wstring_view command_line)
{
    // Only after the program's path, whose folder may hold a dash or a quote. A parent that names the program apart
    // from the command line may leave the path out of it.
    const size_t from = command_line.starts_with(L'-') ? 0 : ProgramPathLength(command_line);
    const size_t link = FindNoCase(command_line, L"\"qel", from);
    const size_t start = link != command_line.npos ? link : command_line.find(L'-', from);
    return std::wstring(start == command_line.npos ? command_line : command_line.substr(start));
}

std::wstring GetLaunchArguments()
{
    return GetLaunchArguments(GetCommandLineW());
}

std::wstring GetCommandProgram(std::wstring_view command_line)
{
    const std::wstring_view text = TrimLeft(command_line);
    if (text.starts_with(L'"'))
        return std::wstring(text.substr(1, text.find(L'"', 1) - 1));
    return std::wstring(text.substr(0, text.find_first_of(L" \t")));
}

std::wstring_view GetCommandArguments(std::wstring_view command_line)
{
    const std::wstring_view text = TrimLeft(command_line);
    const size_t end = text.starts_with(L'"') ? text.find(L'"', 1) : text.find_first_of(L" \t");
    return end == text.npos ? std::wstring_view() : TrimLeft(text.substr(end + (text.front() == L'"')));
}

} // namespace qel
