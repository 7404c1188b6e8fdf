#pragma once

#include "foundation/base/bytes.h"

#include <optional>
#include <string>

namespace qel {

constexpr std::wstring_view kBlankAddress = L"about:blank";

/// Whether it begins with "http://" or "https://", in any case.
bool IsWebAddress(std::wstring_view address);

/// The "res://" address of a page of the resource library ("terms.html"), or of a "TYPE/NAME" resource of it.
std::wstring MakeResourceAddress(std::wstring_view name);

/// The resource that such an address, or just its name, stands for. Empty when the library has none such.
/// The module that an address names is not looked at: a page can reach no other file.
ByteView ReadResourceAddress(std::wstring_view address);

/// The web address that a link or an image of the page at `base` leads to, escaped so that it is safe to open.
/// Empty for any other kind of address.
std::optional<std::wstring> ResolveWebReference(std::wstring_view base, std::wstring_view reference);

} // namespace qel
