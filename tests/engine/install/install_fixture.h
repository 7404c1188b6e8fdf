#pragma once

#include "engine/managers/install_manager.h"
#include "foundation/json/json.h"
#include "support/files.h"

#include <gmock/gmock.h>

namespace qel::test {

/// An empty file, a Hangul name, and a file large enough to span several parts.
Tree SampleTree();

/// A game's folders, a download server for it, and the packers.
class InstallTest : public testing::Test
{
protected:
    static constexpr uint32_t kGameCode = 4242;
    static constexpr int kPartSize = 300'000;

    InstallTest();

    /// Packs `tree_` onto the server as `name`, with the options of the command "pack_package", and makes its list the
    /// job's location.
    void Publish(const std::wstring& name, JsonObject options = {});

    /// Packs `tree_` and what is in `launcher_` as a setup program, with the options of the command
    /// "pack_setup_program", and makes it the job's package.
    void MakeSetup(InstallType type, JsonObject options = {});

    /// Runs `params_` as an install job.
    bool RunJob();

    /// Compares without printing megabytes.
    testing::AssertionResult IsInstalled() const;

    const TempFolder temp_;
    const std::wstring www_ = temp_ / L"www";
    const std::wstring launcher_ = temp_ / L"launcher";
    const std::wstring folder_ = temp_ / L"games\\Game";
    const std::wstring downloads_ = temp_ / L"downloads";
    std::wstring url_;
    Tree tree_ = SampleTree();
    InstallParams params_;

private:
    std::wstring WriteSource() const;
};

class MockPrompts : public InstallPromptInterface
{
public:
    /// A player who lets an install empty the folder that it goes into, and says no to all else.
    MockPrompts();

    MOCK_METHOD(TermsAnswer, ShowStipulation, (const std::wstring&), (override));
    MOCK_METHOD(bool, ShowSetupPath, (SetupState&), (override));
    MOCK_METHOD(void, ShowHddLack, (const SetupState&), (override));
    MOCK_METHOD(bool, Confirm, (const std::wstring&), (override));
    MOCK_METHOD(void, ShowInstall, (InstallManager&, const InstallFrame&), (override));
    MOCK_METHOD(Answer, ShowMessageBox, (const std::wstring&, Buttons, Look), (override));
    MOCK_METHOD(bool, ShowSystemBox, (const std::wstring&, const std::wstring&, SystemBox), (override));
};

/// The description of a game that installs into `folder`. Also loads the strings and resolves the registry root.
CQELGameInfo DescribeGame(uint32_t game_code, const std::wstring& folder);

/// Flips the bits of one byte of a file; a negative `offset` counts from its end.
void FlipByte(const std::wstring& path, int offset);

} // namespace qel::test
