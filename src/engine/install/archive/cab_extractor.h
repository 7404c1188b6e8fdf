#pragma once

#include "engine/install/archive/package_part.h"
#include "foundation/base/win32.h"
#include "games/name_gate.h"

#include <optional>
#include <vector>

namespace qel {

/// Unpacks the files that begin in one cabinet, through Windows' own decompressor. It counts the job's done bytes, and
/// heeds a cancel after each file.
class CCabExtractor
{
public:
    /// `cabinets` is the one to unpack and then those of its set that follow, into which its last file may continue.
    /// Where they run out, the next is the file that the cabinet itself names, in the same folder.
    /// False when the first is missing.
    bool Open(std::vector<PackagePart> cabinets);

    /// The unpacked size of the cabinet's files; 0 when it can't be read.
    uint64_t GetExpectedSize();

    /// The names of the files that `ExtractAllFiles` would write, as the cabinet gives them; known after
    /// `GetExpectedSize`.
    const std::vector<std::wstring>& FileNames() const { return file_names_; }

    /// Gives the paths of the files that it made where there was none before. Files written before a failure stay.
    /// A file that is named as the cabinet, but for the extension "inf", is the packer's own and is left out.
    /// Into the folder of `gate`, which has been handed the names of the whole set.
    std::optional<std::vector<std::wstring>> ExtractAllFiles(NameGate& gate);

    /// Of the last failure: its description for the log, and the Windows error behind it, if there is one.
    const std::wstring& ErrorText() const { return error_text_; }
    DWORD ErrorNumber() const { return error_number_; }

private:
    class Pass;

    std::vector<PackagePart> cabinets_;
    std::optional<uint64_t> expected_size_;
    std::vector<std::wstring> file_names_;
    std::wstring error_text_;
    DWORD error_number_ = ERROR_SUCCESS;
};

} // namespace qel
