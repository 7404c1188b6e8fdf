#include "support/files.h"

#include "foundation/base/win32.h"
#include "foundation/codec/compression.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

namespace qel::test {

namespace fs = std::filesystem;

namespace {

/// The runtime's functions for files take a long path only in this form, which Windows takes as it stands.
fs::path Verbatim(const std::wstring& path, size_t shortest = 248)
{
    const bool is_full = path.size() > 2 && path[1] == L':' && path[2] == L'\\';
    return path.size() < shortest || !is_full ? fs::path(path) : fs::path(L"\\\\?\\" + path);
}

/// Windows' own calls, since the runtime's can't list or measure what lies deeper than 260 characters.
void ReadFolder(const std::wstring& folder, const std::wstring& prefix, Tree& tree)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        const std::wstring name = found.cFileName;
        const std::wstring path = folder + L'\\' + name;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            tree[prefix + name] = Contents(path);
        else if (name != L"." && name != L".." && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ReadFolder(path, prefix + name + L'\\', tree);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

void Put(const std::wstring& path, std::string_view content)
{
    fs::create_directories(Verbatim(path).parent_path());
    std::ofstream file(Verbatim(path), std::ios::binary);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    EXPECT_TRUE(file.flush()) << "can't write " << fs::path(path);
}

void PutTree(const std::wstring& folder, const Tree& tree)
{
    for (const auto& [name, content] : tree)
        Put(folder + L'\\' + name, content);
}

std::string Contents(const std::wstring& path)
{
    std::ifstream file(Verbatim(path), std::ios::binary | std::ios::ate);
    if (!file)
    {
        ADD_FAILURE() << "can't read " << fs::path(path);
        return {};
    }

    std::string content(static_cast<size_t>(file.tellg()), '\0');
    file.seekg(0).read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
}

Tree ReadTree(const std::wstring& folder)
{
    Tree tree;
    if (Exists(folder))
        ReadFolder(folder, L"", tree);
    return tree;
}

testing::AssertionResult HoldsTree(const std::wstring& folder, const Tree& wanted)
{
    const Tree found = ReadTree(folder);
    if (found == wanted)
        return testing::AssertionSuccess();

    testing::AssertionResult failure = testing::AssertionFailure() << "the folder holds";
    for (const auto& [name, content] : found)
        failure << "\n" << fs::path(name) << (wanted.contains(name) && wanted.at(name) == content ? "" : " (wrong)");
    for (const auto& [name, content] : wanted)
    {
        if (!found.contains(name))
            failure << "\nbut not " << fs::path(name);
    }
    return failure;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring AliasOf(const std::wstring& long_name)
{
    const TempFolder folder;
    Put(folder / long_name, "");
    wchar_t alias[MAX_PATH];
    const DWORD length = GetShortPathNameW((folder / long_name).c_str(), alias, MAX_PATH);
    EXPECT_TRUE(length != 0 && length < MAX_PATH) << "no short name for " << fs::path(long_name);
    const std::wstring_view name(alias, length);
    return std::wstring(name.substr(name.rfind(L'\\') + 1));
}

std::string Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

std::string Gzip(std::string_view plain)
{
    return std::string(AsText(Deflate(AsBytes(plain), DeflateFormat::Gzip).value()));
}

Tree EveryKindOfName(NameLetters letters)
{
    // A manifest's server names objects by the Base64 of their paths, in names of at most 255 characters.
    const int folders = letters == NameLetters::Ansi ? 8 : 3;
    std::wstring deep;
    for (int number = 0; number < folders; ++number)
        deep += L"folder " + std::to_wstring(number) + L" with a long name\\";

    Tree tree{{L"a b+c#d%20e.txt", "blanks and signs"}, {L"empty", ""}, {deep + L"the last of them.txt", "deep"}};
    if (letters == NameLetters::Ansi)
    {
        tree.insert({{L"\uB370\uC774\uD130\\\uC9C0\uB3C4 1.map", Noise(70'000)},
                     {L"\u3072\u3089\u304C\u306A\\\u30AB\u30BF\u30AB\u30CA.dat", "kana"},
                     {L"\uFF26\uFF35\uFF2C\uFF2C \uFF57\uFF49\uFF44\uFF54\uFF48.bin", "full width"}});
    }
    else
    {
        tree.insert({{L"d\u00E9j\u00E0\\\u00C9t\u00E9 \u00FF.txt", Noise(70'000)}, {L"\u00D1and\u00FA.dat", "tilde"}});
    }
    return tree;
}

size_t LongestName(const Tree& tree)
{
    size_t longest = 0;
    for (const auto& [name, content] : tree)
        longest = std::max(longest, name.size());
    return longest;
}

TempFolder::TempFolder()
{
    static std::atomic<int> count;
    path_ = L"C:\\Tests\\시험 " + std::to_wstring(GetCurrentProcessId()) + L'-' + std::to_wstring(++count);
    fs::create_directories(path_);
}

} // namespace qel::test
