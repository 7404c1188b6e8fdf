#pragma once

#include "engine/job/job_fixture.h"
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

    /// Compared here, so that a failure doesn't print megabytes.
    testing::AssertionResult GameIs(const Tree& wanted) const
    {
        const Tree found = ReadTree(game_);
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
