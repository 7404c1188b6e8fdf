#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Files for tests, handled without the code under test.
namespace qel::test {

/// The content of each file below a folder, by relative path with backslashes.
using Tree = std::map<std::wstring, std::string>;

/// Writes a file, making its folders.
void Put(const std::wstring& path, std::string_view content);
void PutTree(const std::wstring& folder, const Tree& tree);

/// A file's content; fails the test when it can't be read.
std::string Contents(const std::wstring& path);

/// Empty for a missing folder.
Tree ReadTree(const std::wstring& folder);

/// Whether `folder` holds `wanted` and nothing else. A failure names the files, without their content.
testing::AssertionResult HoldsTree(const std::wstring& folder, const Tree& wanted);

bool Exists(const std::wstring& path);

/// The short name by which the file system would find a file of `long_name`, alone in its folder: the alias of an
/// 8.3 name, as Windows makes it on a disk that keeps them and Wine on every disk.
std::wstring AliasOf(const std::wstring& long_name);

/// Bytes that don't compress, the same for the same seed.
std::string Noise(size_t size, uint32_t seed = 1);

/// `plain` packed as a gzip file, as the publisher serves a packed download.
std::string Gzip(std::string_view plain);

/// The letters that a format can name files with: file lists are in the players' code page, manifests in Latin-1.
enum class NameLetters
{
    Ansi,
    Latin1,
};

/// A file for each kind of name that Windows holds: blanks, "+", "#", "%20", letters of other scripts, an empty file,
/// and a name as long as the format takes (`LongestName`), which makes a path of over 260 characters in a deep folder.
Tree EveryKindOfName(NameLetters letters);
size_t LongestName(const Tree& tree);

/// A new, empty folder with a blank and Hangul in its path. The rig clears it away after the case.
class TempFolder
{
public:
    TempFolder();

    /// Without a trailing backslash.
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(std::wstring_view name) const { return (path_ + L'\\').append(name); }

private:
    std::wstring path_;
};

} // namespace qel::test
