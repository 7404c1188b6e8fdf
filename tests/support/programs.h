#pragma once

#include "foundation/base/unique.h"

#include <string>

namespace qel::test {

/// Starts `program` with `command_line` (which names the program first, as Windows expects) in `folder`, or in the
/// current folder when that is null. Empty, with the test failed and the error named, when it can't be started.
UniqueHandle StartProgram(const std::wstring& program, std::wstring command_line = {}, const wchar_t* folder = nullptr);

} // namespace qel::test
