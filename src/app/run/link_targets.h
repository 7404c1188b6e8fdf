#pragma once

#include "app/run/mode_rules.h"
#include "foundation/files/file.h"
#include "foundation/process/process.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// What a link's run would patch and start, found out where each really leads. The program, and the library of a host
/// of ours, stay held open from the judgement to the start, so that nothing can be swapped in between.
struct LinkTargets
{
    LinkFacts facts;
    std::optional<ProgramFile> program;
    File library; ///< Of a host of this build, held until the host has loaded it.
};

/// `root` is the game's folder, if known; `folder` and `program` are as the command line gives them, empty when it
/// gives none.
LinkTargets FindLinkTargets(const std::optional<std::wstring>& root, std::wstring_view folder,
                            std::wstring_view program);

} // namespace qel
