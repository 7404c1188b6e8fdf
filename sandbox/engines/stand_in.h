#pragma once

#include "foundation/base/event.h"

#include <string>
#include <tuple>
#include <vector>

// What the stand-ins for the two grid libraries and the installer engine share. The environment steers them:
// QEL_STAND_IN_JOURNAL names a file that gets a line for each call, and QEL_FAIL_<name> makes one go wrong.

namespace qel::stand_in {

/// The number in QEL_FAIL_<name>, if that is set.
std::optional<int32_t> Fault(std::wstring_view name);

/// Journals a call, and gives the result that it has been told to fail with.
std::optional<int32_t> Enter(std::string_view function, std::wstring_view arguments = {});

/// A line of a ".vlm" or ".vesk" list.
struct ListedFile
{
    std::wstring name;
    uint64_t size = 0;
    std::wstring sha1;
};

using FileList = std::vector<ListedFile>;

std::optional<FileList> ParseList(std::wstring_view text);
std::optional<FileList> FetchList(const std::wstring& url, const Event& stop);
uint64_t TotalSize(const FileList& files);
bool IsIntact(const std::wstring& folder, const ListedFile& file);

enum class FetchResult
{
    Done,
    Stopped,
    NoNetwork,
    Refused,
    CannotWrite,
};

/// Downloads the file `name`, which isn't escaped, from under `base_url` to the same name under `folder`.
FetchResult Fetch(std::wstring_view base_url, std::wstring_view name, const std::wstring& folder, const Event& stop);

} // namespace qel::stand_in
