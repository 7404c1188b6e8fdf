#include "foundation/files/untrusted_name.h"

#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

// A colon names a drive or a stream. The angle brackets and the quote are wildcards too, to the file system.
constexpr std::wstring_view kForbiddenCharacters = L":*?<>\"|";

constexpr std::wstring_view kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
constexpr std::wstring_view kNumberedDevices[] = {L"COM", L"LPT"};
constexpr std::wstring_view kDeviceNumbers = L"123456789\u00B9\u00B2\u00B3"; // Superscripts count as well.
constexpr std::wstring_view kDroppedAtTheEnd = L". ";

bool IsForbidden(wchar_t character)
{
    return IsControlCharacter(character) || kForbiddenCharacters.find(character) != kForbiddenCharacters.npos;
}

/// Windows finds a device in any folder, and behind any extension and trailing blanks.
bool NamesDevice(std::wstring_view element)
{
    const std::wstring_view stem = TrimRight(element.substr(0, element.find(L'.')), L" ");
    const auto is_plain = [stem](std::wstring_view device) { return EqualsNoCase(stem, device); };
    const auto is_numbered = [stem](std::wstring_view device) {
        return stem.size() == device.size() + 1 && StartsWithNoCase(stem, device) &&
               kDeviceNumbers.find(stem.back()) != kDeviceNumbers.npos;
    };
    return std::ranges::any_of(kDevices, is_plain) || std::ranges::any_of(kNumberedDevices, is_numbered);
}

} // namespace

std::optional<std::wstring> CleanUntrustedName(std::wstring_view name)
{
    if (name.empty() || IsPathSeparator(name.front()))
        return std::nullopt;

    std::wstring clean;
    for (const std::wstring_view element : SplitNonEmpty(name, kPathSeparators))
    {
        if (element == L".")
            continue;
        if (!IsPlainFileName(element))
            return std::nullopt;

        if (!clean.empty())
            clean += L'\\';
        clean += element;
    }

    if (clean.empty())
        return std::nullopt;
    return clean;
}

std::optional<std::wstring> JoinUntrusted(std::wstring_view root, std::wstring_view name)
{
    const std::optional<std::wstring> clean = CleanUntrustedName(name);
    if (!clean || root.empty())
        return std::nullopt;
    return JoinWithBackslash(root, *clean);
}

bool IsPlainFileName(std::wstring_view name)
{
    // Windows drops the dots and blanks that end a name: "a.exe." is "a.exe", and ".." the folder's parent.
    return !name.empty() && kDroppedAtTheEnd.find(name.back()) == kDroppedAtTheEnd.npos &&
           std::ranges::none_of(name, IsPathSeparator) && std::ranges::none_of(name, IsForbidden) && !NamesDevice(name);
}

std::wstring FileNameKey(std::wstring_view name)
{
    return ToUpper(name);
}

std::optional<std::wstring> FindElementReachedInstead(std::wstring_view root, std::wstring_view name)
{
    // The text alone can't tell: any long name may have an alias, and the file system keeps its own.
    std::wstring path(root);
    for (const std::wstring_view element : SplitNonEmpty(name, kPathSeparators))
    {
        const std::wstring parent = std::exchange(path, JoinWithBackslash(path, element));
        const std::optional<FolderEntry> entry = FindEntry(path);
        if (!entry)
            return std::nullopt;
        if (FileNameKey(entry->name) != FileNameKey(element))
            return JoinWithBackslash(parent, entry->name);
    }
    return std::nullopt;
}

std::optional<std::wstring> ReachCheck::ReachedInstead(std::wstring_view name, std::optional<FolderEntry>* found)
{
    std::wstring path = root_;
    const std::vector<std::wstring_view> elements = SplitNonEmpty(name, kPathSeparators);
    for (const std::wstring_view element : elements)
    {
        const std::wstring parent = std::exchange(path, JoinWithBackslash(path, element));
        const std::wstring key = FileNameKey(element);
        const Listing& listing = ListingOf(parent);
        const auto listed = listing.find(key);

        // What the folder doesn't list under the name's key may still be found by another of its names.
        std::optional<FolderEntry> entry = listed != listing.end() ? std::optional(listed->second) : FindEntry(path);
        if (!entry)
            return std::nullopt;
        if (FileNameKey(entry->name) != key)
            return JoinWithBackslash(parent, entry->name);
        if (found && element.data() == elements.back().data())
            *found = std::move(entry);
    }
    return std::nullopt;
}

const ReachCheck::Listing& ReachCheck::ListingOf(const std::wstring& folder)
{
    const auto [slot, is_new] = listings_.try_emplace(FileNameKey(folder));
    if (is_new)
    {
        for (FolderEntry& entry : ListFolder(folder))
        {
            std::wstring key = FileNameKey(entry.name);
            slot->second.emplace(std::move(key), std::move(entry));
        }
    }
    return slot->second;
}

std::optional<std::wstring> FileNameSet::Add(std::wstring_view name)
{
    const std::wstring* clash = Find(name);
    if (!clash && holds_ == Holds::Files)
        clash = FindInside(name) ? FindInside(name) : FindAbove(name);
    if (clash)
        return *clash;

    names_.emplace(FileNameKey(name), name);
    return std::nullopt;
}

const std::wstring* FileNameSet::Find(std::wstring_view name) const
{
    const auto found = names_.find(FileNameKey(name));
    return found == names_.end() ? nullptr : &found->second;
}

const std::wstring* FileNameSet::FindInside(std::wstring_view name) const
{
    // A folder's key begins the keys of all that it holds, and these sort right after it.
    const std::wstring folder = FileNameKey(name) + L'\\';
    const auto found = names_.lower_bound(folder);
    return found != names_.end() && found->first.starts_with(folder) ? &found->second : nullptr;
}

std::vector<std::wstring_view> FileNameSet::Names() const
{
    std::vector<std::wstring_view> names;
    names.reserve(names_.size());
    for (const auto& [key, name] : names_)
        names.emplace_back(name);
    return names;
}

const std::wstring* FileNameSet::FindAbove(std::wstring_view name) const
{
    const std::wstring key = FileNameKey(name);
    for (size_t end = key.find(L'\\'); end != key.npos; end = key.find(L'\\', end + 1))
    {
        if (const auto found = names_.find(std::wstring_view(key).substr(0, end)); found != names_.end())
            return &found->second;
    }
    return nullptr;
}

} // namespace qel
