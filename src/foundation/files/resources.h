#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"

#include <string>

namespace qel {

/// The bytes of a module's resource, valid while the module is loaded. Empty when there is none such.
ByteView GetResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type);

/// The same for a numbered `RT_RCDATA` resource.
ByteView GetResourceBytes(HMODULE module, uint16_t id);

/// Makes an `RT_RCDATA` resource the content of the file `target`. None of the module's code is run.
/// False when the resource is missing or empty, or can't be written.
[[nodiscard]] bool ExtractResourceToFile(const std::wstring& module_path, const std::wstring& target, uint16_t id);

} // namespace qel
