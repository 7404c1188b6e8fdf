#include "foundation/files/untrusted_name.h"

#include "foundation/files/final_path.h"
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

/// Where `final_path`, the final path of a name's first elements of key `key` below `root`, lies when that is another
/// place below the root, as a path below `root`: a name that leads there would reach a file of another name.
/// `resolved_root` is where the root itself leads.
std::optional<std::wstring> FindPlaceInstead(std::wstring_view root, const std::optional<std::wstring>& resolved_root,
                                             std::wstring_view final_path, std::wstring_view key)
{
    if (!resolved_root || !IsSameOrInsideFolder(final_path, *resolved_root))
        return std::nullopt;
    const std::wstring_view below = final_path.substr(std::min(final_path.size(), resolved_root->size() + 1));
    if (FileNameKey(below) == key)
        return std::nullopt;
    return below.empty() ? std::wstring(root) : JoinWithBackslash(root, below);
}

/// The first elements of a name's key, up to the end of `element`, one of them.
std::wstring_view KeyUpTo(std::wstring_view key, std::wstring_view element)
{
    return key.substr(0, static_cast<size_t>(element.data() + element.size() - key.data()));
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
    std::wstring key;
    std::optional<std::optional<std::wstring>> resolved_root;
    std::optional<std::wstring> ends; // once a link is on the way
    for (const std::wstring_view element : SplitNonEmpty(name, kPathSeparators))
    {
        const std::wstring parent = std::exchange(path, JoinWithBackslash(path, element));
        key = key.empty() ? FileNameKey(element) : JoinWithBackslash(key, FileNameKey(element));
        const std::optional<FolderEntry> entry = FindEntry(path);
        if (!entry)
            return std::nullopt;
        if (FileNameKey(entry->name) != FileNameKey(element))
            return JoinWithBackslash(parent, entry->name);
        if (entry->IsLink())
            ends = ResolvePath(path);
        else if (ends)
            ends = JoinWithBackslash(*ends, entry->name);
        else
            continue;

        if (!resolved_root)
            resolved_root = ResolvePath(root);
        if (std::optional<std::wstring> elsewhere =
                ends ? FindPlaceInstead(root, *resolved_root, *ends, key) : std::nullopt)
            return elsewhere;
    }
    return std::nullopt;
}

ReachCheck::ReachCheck(std::wstring root) : root_(std::move(root)), resolved_root_(ResolvePath(root_)) {}

std::optional<std::wstring> ReachCheck::ReachedInstead(std::wstring_view name, Facts* facts)
{
    Facts own;
    return Reach(name, nullptr, facts ? *facts : own);
}

std::optional<std::wstring> ReachCheck::ReachedInsteadUnlessNew(std::wstring_view name, bool& unlisted, Facts* facts)
{
    unlisted = false;
    Facts own;
    return Reach(name, &unlisted, facts ? *facts : own);
}

std::optional<std::wstring> ReachCheck::Reach(std::wstring_view name, bool* unlisted, Facts& facts)
{
    // Case is folded character by character, so each element's key is that element of the name's key.
    const std::wstring key = FileNameKey(name);
    const std::vector<std::wstring_view> elements = SplitNonEmpty(name, kPathSeparators);
    const std::vector<std::wstring_view> keys = SplitNonEmpty(key, kPathSeparators);
    facts = {};

    // Once a link is on the way, where the elements walked so far really lead. Only a link changes that, and the
    // listing tells which elements are links, so a name without one costs nothing more.
    std::optional<std::wstring> ends;
    const auto end_walk = [&](size_t rest) -> std::optional<std::wstring> {
        if (ends)
        {
            for (; rest < elements.size(); ++rest)
                *ends = JoinWithBackslash(*ends, elements[rest]);
            facts.ends_outside = std::move(ends);
        }
        return std::nullopt;
    };

    for (size_t element = 0; element < elements.size(); ++element)
    {
        const bool is_last = element + 1 == elements.size();
        const std::wstring_view folder_key =
            TrimRight(std::wstring_view(key).substr(0, keys[element].data() - key.data()), kPathSeparators);
        Listing& listing = ListingOf(folder_key, std::span(elements).first(element));
        const FolderEntry* entry = nullptr;
        if (const auto listed = listing.find(keys[element]); listed != listing.end())
            entry = &listed->second;
        else if (is_last && unlisted)
        {
            *unlisted = true;
            return end_walk(element);
        }
        else
        {
            // What the folder didn't list under the name's key may have been made since, or be found by another of
            // its names. Most such names are new, and a look at attributes tells that fastest.
            const std::wstring path = PathOf(std::span(elements).first(element + 1));
            if (IsSurelyMissing(path))
                return end_walk(element);
            std::optional<FolderEntry> there = FindEntry(path);
            if (!there)
                return end_walk(element);
            if (FileNameKey(there->name) != keys[element])
                return JoinWithBackslash(PathOf(std::span(elements).first(element)), there->name);
            entry = &listing.emplace(keys[element], std::move(*there)).first->second;
        }

        if (is_last)
            facts.found = *entry;
        if (entry->IsLink())
            ends = LeadsTo(KeyUpTo(key, keys[element]), std::span(elements).first(element + 1));
        else if (ends)
            ends = JoinWithBackslash(*ends, entry->name);
        else
            continue;

        // A link may lead to another place in the root, or out of it to a folder that holds the root.
        if (ends)
        {
            if (std::optional<std::wstring> elsewhere =
                    FindPlaceInstead(root_, resolved_root_, *ends, KeyUpTo(key, keys[element])))
            {
                facts.through_link = true;
                return elsewhere;
            }
        }
    }
    return end_walk(elements.size());
}

const std::optional<std::wstring>& ReachCheck::LeadsTo(std::wstring_view key,
                                                       std::span<const std::wstring_view> elements)
{
    if (const auto known = links_.find(key); known != links_.end())
        return known->second;
    return links_[std::wstring(key)] = ResolvePath(PathOf(elements));
}

std::wstring ReachCheck::PathOf(std::span<const std::wstring_view> elements) const
{
    std::wstring path = root_;
    for (const std::wstring_view element : elements)
        path = JoinWithBackslash(path, element);
    return path;
}

ReachCheck::Listing& ReachCheck::ListingOf(std::wstring_view folder_key, std::span<const std::wstring_view> elements)
{
    if (const auto known = listings_.find(folder_key); known != listings_.end())
        return known->second;

    Listing& listing = listings_[std::wstring(folder_key)];
    for (FolderEntry& entry : ListFolder(PathOf(elements)))
    {
        std::wstring key = FileNameKey(entry.name);
        listing.emplace(std::move(key), std::move(entry));
    }
    return listing;
}

std::optional<std::wstring> FileNameSet::Add(std::wstring_view name)
{
    std::wstring key = FileNameKey(name);
    const std::wstring* clash = FindByKey(key);
    if (!clash && holds_ == Holds::Files)
        clash = FindInsideByKey(key) ? FindInsideByKey(key) : FindAboveByKey(key);
    if (clash)
        return *clash;

    names_.emplace(std::move(key), name);
    return std::nullopt;
}

const std::wstring* FileNameSet::Find(std::wstring_view name) const
{
    return FindByKey(FileNameKey(name));
}

const std::wstring* FileNameSet::FindInside(std::wstring_view name) const
{
    return FindInsideByKey(FileNameKey(name));
}

const std::wstring* FileNameSet::FindAbove(std::wstring_view name) const
{
    return FindAboveByKey(FileNameKey(name));
}

const std::wstring* FileNameSet::FindByKey(std::wstring_view key) const
{
    const auto found = names_.find(key);
    return found == names_.end() ? nullptr : &found->second;
}

const std::wstring* FileNameSet::FindInsideByKey(std::wstring_view key) const
{
    // A folder's key begins the keys of all that it holds, and these sort right after it.
    const std::wstring folder = std::wstring(key) + L'\\';
    const auto found = names_.lower_bound(folder);
    return found != names_.end() && found->first.starts_with(folder) ? &found->second : nullptr;
}

const std::wstring* FileNameSet::FindAboveByKey(std::wstring_view key) const
{
    for (size_t end = key.find(L'\\'); end != key.npos; end = key.find(L'\\', end + 1))
    {
        if (const auto found = names_.find(key.substr(0, end)); found != names_.end())
            return &found->second;
    }
    return nullptr;
}

} // namespace qel
