#pragma once

#include "qel/setup_block.h"

#include <string>

namespace qel::test {

/// The block that a packed setup program hands the library, as its host reads it from its own resources.
SetupBlock ReadSetupBlock(const std::wstring& program);

} // namespace qel::test
