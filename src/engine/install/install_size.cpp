#include "engine/install/install_size.h"

#include "engine/install/cab_info.h"
#include "engine/lists/setup_location.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::wstring_view kSizeListHeader = L"NFO300";
constexpr size_t kSizeField = 2;
constexpr double kSpaceMargin = 1.1;
constexpr double kUsualFactor = 1.5;

// More than any disk holds, yet sums and multiples of it don't overflow.
constexpr int64_t kLargestSize = int64_t{1} << 60;

struct SizeFactor
{
    uint32_t game_code;
    float factor;
};

/// The games that pack unusually well.
constexpr SizeFactor kSizeFactors[] = {{73985, 2.5f}, {74245, 2.5f}, {94224, 3.0f}, {589825, 3.2f}};

uint64_t ParseSize(std::wstring_view text)
{
    return std::clamp<int64_t>(LeadingInt64(text), 0, kLargestSize);
}

uint64_t Scale(uint64_t bytes, double factor)
{
    return static_cast<uint64_t>(static_cast<double>(std::min<uint64_t>(bytes, kLargestSize)) * factor);
}

uint64_t RequiredBytes(uint32_t game_code, const SizeList& list)
{
    if (list.header_bytes != 0)
        return WithSpaceMargin(list.header_bytes);
    return Scale(list.sum_bytes, GetInstallSizeFactor(game_code));
}

} // namespace

SizeList ParseSizeList(std::wstring_view text)
{
    if (!text.starts_with(kSizeListHeader))
        return {};

    SizeList list;
    const std::vector<std::wstring_view> lines = SplitNonEmpty(text, L"\n");
    const std::wstring_view header = lines.front();
    const size_t comma = header.find(L',');
    if (const size_t semicolon = header.find(L';'); semicolon != header.npos && comma < semicolon)
        list.header_bytes = ParseSize(header.substr(comma + 1));

    for (const std::wstring_view line : std::span(lines).subspan(1))
    {
        if (const auto fields = SplitNonEmpty(line, L"\",\r"); fields.size() > kSizeField)
            list.sum_bytes = std::min<uint64_t>(list.sum_bytes + ParseSize(fields[kSizeField]), kLargestSize);
    }
    return list;
}

SizeList ReadSizeListFromUrl(std::wstring_view location)
{
    // A setup location may be served over https, and its list's extension may be in any case.
    const std::wstring url = SetupLocation::Parse(Trim(location)).url;
    if (!url.starts_with(L"http://") && !url.starts_with(L"https://"))
        return {};
    if (EndsWithNoCase(url, L".nfo"))
        return ParseSizeList(AnsiToWide(AsText(HttpGetBytes(url))));
    const Result<uint64_t> size = GetRemoteFileSize(url);
    return {.sum_bytes = size ? std::min<uint64_t>(*size, kLargestSize) : 0};
}

SizeList ReadSizeListFromFile(const std::wstring& path, uint32_t offset, uint32_t length)
{
    File file = File::Open(path, File::Mode::Read);
    const std::optional<std::wstring> text = ReadEmbeddedText(file, offset, length);
    return text ? ParseSizeList(*text) : SizeList{};
}

double GetInstallSizeFactor(uint32_t game_code)
{
    const auto row = std::ranges::find(kSizeFactors, game_code, &SizeFactor::game_code);
    return row != std::end(kSizeFactors) ? row->factor : kUsualFactor;
}

uint64_t WithSpaceMargin(uint64_t unpacked_bytes)
{
    return Scale(unpacked_bytes, kSpaceMargin);
}

InstallSizeInfo InstallSizeInfo::LoadFromFile(uint32_t game_code, const std::wstring& path, uint32_t offset,
                                              uint32_t length)
{
    return {.required_bytes = RequiredBytes(game_code, ReadSizeListFromFile(path, offset, length))};
}

SizesToCome::SizesToCome(InstallSizeInfo known)
    : peek_([known] { return std::optional(known); }), deadline_(GetTickCount64())
{
}

SizesToCome SizesToCome::FetchFromUrl(uint32_t game_code, std::wstring_view location)
{
    return {Pending<SizeList>::Start([location = std::wstring(location)] { return ReadSizeListFromUrl(location); }),
            std::function([game_code](const SizeList& list) {
                return InstallSizeInfo{.download_bytes = list.sum_bytes,
                                       .required_bytes = RequiredBytes(game_code, list)};
            })};
}

std::optional<InstallSizeInfo> SizesToCome::Settled() const
{
    if (std::optional<InstallSizeInfo> sizes = peek_())
        return sizes;
    return GetTickCount64() >= deadline_ ? std::optional(InstallSizeInfo{}) : std::nullopt;
}

std::optional<InstallSizeInfo> SizesToCome::WaitSettled(HANDLE cancel) const
{
    if (ready_)
    {
        const uint64_t now = GetTickCount64();
        const Milliseconds left{deadline_ > now ? deadline_ - now : 0};
        if (WaitForAny({cancel, ready_}, left) == 0)
            return std::nullopt;
    }
    return Settled();
}

} // namespace qel
