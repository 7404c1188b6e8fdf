#pragma once

#include "engine/job/job_fixture.h"
#include "engine/lists/file_list_cache.h"
#include "foundation/files/file.h"
#include "support/release.h"

namespace qel::test {

constexpr uint32_t kPatchedGame = 4660;

/// A game's folder, and the means to patch it from the sandbox.
class PatchTest : public JobTest
{
protected:
    PatchTest()
    {
        sandbox::PointSettingsHere();
        params_.game_code = kPatchedGame;
        params_.install_folder = game_;
        params_.registry_root_key = L"HKCU\\SOFTWARE\\Zorun\\Sample";
    }

    bool Patch(const std::wstring& locations)
    {
        params_.download_locations = locations;
        return RunPatchJob(params_);
    }

    /// Puts `game` into the game's folder as the launcher leaves a release that it has patched: each file stamped with
    /// the release's time, and the release's list recorded. Call it while `release` is still served.
    void PutRecorded(const Tree& game, const sandbox::Release& release) const
    {
        PutTree(game_, game);
        for (const auto& [name, content] : game)
            ASSERT_TRUE(
                File::Open(game_ + L'\\' + name, File::Mode::Update).SetTimes(release.time, release.time, release.time))
                << name;

        SYSTEMTIME time{};
        ASSERT_TRUE(FileTimeToSystemTime(&release.time, &time));
        const std::string list = Contents(release.folder + L"\\files.nfo2");
        ASSERT_TRUE(SaveFileListCache(kPatchedGame, game_, MakeFileListCache(time, AsBytes(list))));
    }

    /// Compared here, so that a failure doesn't print megabytes. The launcher's record of the list is no file of the
    /// game.
    testing::AssertionResult GameIs(const Tree& wanted) const
    {
        Tree found = ReadTree(game_);
        found.erase(std::to_wstring(kPatchedGame) + L"_QEL_v2");
        if (found == wanted)
            return testing::AssertionSuccess();

        testing::AssertionResult result = testing::AssertionFailure() << "the game has";
        for (const auto& [name, content] : found)
            result << ' ' << name << (wanted.contains(name) && wanted.at(name) == content ? "" : " (wrong)");
        return result;
    }

    const std::wstring game_ = temp_ / L"game";
    PatchParams params_;
};

/// `content` with `size` bytes of its middle replaced.
inline std::string Edited(std::string content, size_t size = 100)
{
    return content.replace(content.size() / 2, size, Noise(size, 99));
}

} // namespace qel::test
