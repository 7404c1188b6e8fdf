#pragma once

#include <string>

namespace qel {

/// A folder under a name that nobody could guess, made new and deleted again with all that it holds. Code that is about
/// to be run goes into one, so that nothing planted beforehand lies beside it.
class ScratchFolder
{
public:
    /// In the user's temporary folder.
    ScratchFolder();

    /// In `parent`, which is made when missing.
    explicit ScratchFolder(const std::wstring& parent);

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    /// False, with the last error set, when it couldn't be made.
    explicit operator bool() const { return !path_.empty(); }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

} // namespace qel
