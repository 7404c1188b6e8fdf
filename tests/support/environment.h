#pragma once

#include <string>
#include <string_view>

namespace qel::test {

/// A variable that the test rig set; empty when it didn't.
std::wstring RigVariable(const wchar_t* name);

/// A product of the build, such as L"sandbox\\pelu.dll". Other tests share it: copy it before changing it.
std::wstring BuildFile(std::wstring_view relative_path);

} // namespace qel::test
