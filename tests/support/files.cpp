#include "support/files.h"

#include "foundation/base/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

namespace qel::test {

namespace fs = std::filesystem;

void Put(const std::wstring& path, std::string_view content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(fs::path(path), std::ios::binary);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    EXPECT_TRUE(file.flush()) << "can't write " << fs::path(path);
}

void PutTree(const std::wstring& folder, const Tree& tree)
{
    for (const auto& [name, content] : tree)
        Put(fs::path(folder) / name, content);
}

std::string Contents(const std::wstring& path)
{
    std::ifstream file(fs::path(path), std::ios::binary | std::ios::ate);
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
    if (!Exists(folder))
        return tree;

    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
            tree[entry.path().lexically_relative(folder)] = Contents(entry.path());
    }
    return tree;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

TempFolder::TempFolder()
{
    static std::atomic<int> count;
    path_ = L"C:\\Tests\\시험 " + std::to_wstring(GetCurrentProcessId()) + L'-' + std::to_wstring(++count);
    fs::create_directories(path_);
}

} // namespace qel::test
