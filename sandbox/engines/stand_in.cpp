#include "stand_in.h"

#include "foundation/codec/sha1.h"
#include "foundation/files/file.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "foundation/net/url.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel::stand_in {
namespace {

std::wstring Variable(const std::wstring& name)
{
    wchar_t value[MAX_PATH]{};
    return GetEnvironmentVariableW(name.c_str(), value, MAX_PATH) < MAX_PATH ? value : L"";
}

} // namespace

std::optional<int32_t> Fault(std::wstring_view name)
{
    return ParseNumber<int32_t>(Variable(Format(L"QEL_FAIL_%s", name)));
}

std::optional<int32_t> Enter(std::string_view function, std::wstring_view arguments)
{
    const std::wstring name = ToWideString(function);
    File journal(UniqueHandle(CreateFileW(Variable(L"QEL_STAND_IN_JOURNAL").c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr)));
    std::ignore = journal.Write(Utf16ToUtf8(Format(L"%s(%s)\n", name, arguments)));
    return Fault(name);
}

std::optional<FileList> ParseList(std::wstring_view text)
{
    FileList files;
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
    {
        const std::vector<std::wstring_view> fields = Split(line, L'\t');
        const std::optional<uint64_t> size = fields.size() == 3 ? ParseNumber<uint64_t>(fields[1]) : std::nullopt;
        // The engine that this stands in for takes only relative names of plain elements.
        const std::wstring_view name = fields.empty() ? std::wstring_view() : fields[0];
        const std::vector<std::wstring_view> elements = SplitNonEmpty(name, kPathSeparators);
        if (!size || elements.empty() || IsPathSeparator(name.front()) ||
            !std::ranges::all_of(elements, IsPlainFileName))
            return std::nullopt;
        std::wstring joined;
        for (const std::wstring_view element : elements)
            joined = joined.empty() ? std::wstring(element) : JoinWithBackslash(joined, element);
        files.push_back({std::move(joined), *size, std::wstring(fields[2])});
    }
    if (files.empty())
        return std::nullopt;
    return files;
}

std::optional<FileList> FetchList(const std::wstring& url, const Event& stop)
{
    return ParseList(AnsiToWide(AsText(HttpGetBytes(url, {.cancel = stop.Handle()}))));
}

uint64_t TotalSize(const FileList& files)
{
    uint64_t total = 0;
    for (const ListedFile& file : files)
        total += file.size;
    return total;
}

bool IsIntact(const std::wstring& folder, const ListedFile& file)
{
    const std::optional<Bytes> content = ReadWholeFile(JoinPath(folder, file.name), static_cast<size_t>(file.size));
    return content && Sha1Hex(*content) == file.sha1;
}

FetchResult Fetch(std::wstring_view base_url, std::wstring_view name, const std::wstring& folder, const Event& stop)
{
    const std::wstring url = std::wstring(base_url) + PercentEncode(WideToAnsi(ToForwardSlashes(name)), "/.-_");
    const Result<HttpAnswer> answer = HttpGetBytesEx(url, {.cancel = stop.Handle()});
    if (stop.IsSet())
        return FetchResult::Stopped;
    if (!answer)
        return FetchResult::NoNetwork;
    if (!http_status::CarriesFile(answer->status))
        return FetchResult::Refused;
    return WriteWholeFile(JoinPath(folder, name), answer->body) ? FetchResult::Done : FetchResult::CannotWrite;
}

} // namespace qel::stand_in
