#pragma once

#include "engine/install/archive/unzip_file.h"
#include "games/name_gate.h"

namespace qel {

/// Unpacks one zip archive into a folder. It counts the job's done bytes, and heeds a cancel after each entry.
class CZipExtractor
{
public:
    /// The file that was being written when an extraction failed.
    struct FailedFile
    {
        std::wstring path;
        bool existed = false;
        uint32_t running_crc = 0;
        uint32_t recorded_crc = 0;
    };

    /// Add every part, in disk order, before `Open`.
    void AddPart(PackagePart part) { parts_.push_back(std::move(part)); }

    /// The operations below need an archive that opened.
    bool Open(ZipLayout layout);

    uint64_t GetTotalSize() { return archive_->GetUnzipTotalSize(); }

    /// Nothing is written when a name is unsafe, or two names reach one file as Windows compares them. After that,
    /// files written before a failure stay, and so does the one being written.
    bool UnzipAll(const std::wstring& folder);

    /// The names of the entries, as `UnzipAll` joins them to its folder.
    std::vector<std::wstring> ListFiles();

    const UnzipError& LastError() const { return error_; }
    const FailedFile& LastFailedFile() const { return failed_file_; }

private:
    /// Hands `gate` the whole set of names; `names` gets them clean, in the archive's order.
    bool CheckNames(NameGate& gate, std::vector<std::wstring>& names);
    bool UnzipCurrentFile(NameGate& gate, const std::wstring& name);
    File CreateTarget(NameGate& gate, const std::wstring& name, const GatePath& admitted);
    bool CopyEntry(File& file, const std::wstring& target);
    bool FailRefused(const NameRefusal& refusal);
    bool FailWriting(const std::wstring& target);

    UnzipError error_;
    FailedFile failed_file_;
    std::vector<PackagePart> parts_;
    std::unique_ptr<UnzipFile> archive_;
    Bytes buffer_ = Bytes(kFileBlockSize);
};

/// Frees the name of a file that is in use, by moving the file aside to be deleted at the next reboot.
bool RemoveLockedFile(const std::wstring& path);

} // namespace qel
