/*
 * Turns an in-memory tree into a package, runs it through the install job, and compares what lands
 * on disk with the same tree. Publish and MakeSetup write tree_ to a source folder, have the
 * sandbox pack it, and point params_ at the result, so one of them normally comes before RunJob.
 * RunJob hands params_ to the install object, and IsInstalled then reads folder_ back. MockPrompts
 * and DescribeGame supply the prompts and the game that a setup manager needs.
 */
#include "engine/install/install_fixture.h"

#include "engine/facade/job_facades.h"
#include "engine/facade/job_objects.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/resources.h"
#include "foundation/log/log.h"
#include "foundation/registry/registry.h"
#include "foundation/text/encoding.h"
#include "qel/setup_block.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "support/environment.h"
#include "support/sandbox.h"
#include "support/setup_program.h"

namespace qel::test {

Tree SampleTree()
{
    return {{L"Game.exe", "the program"},
            {L"data\\empty.dat", ""},
            {L"data\\large.pak", Noise(900'000) + std::string(2'000'000, 'x')},
            {L"data\\지도\\첫 번째.map", Noise(70'000, 2)}};
}

InstallTest::InstallTest()
{
    CQELLog::GetInstance().Open(temp_ / L"QEL.log");
    url_ = sandbox::ServeFolder(L"/www", www_);
    params_.game_code = kGameCode;
    params_.install_type = InstallType::Web;
    params_.install_folder = folder_;
    params_.download_folder = downloads_;
}

std::wstring InstallTest::WriteSource() const
{
    const std::wstring source = temp_ / L"source";
    // Without this, files of an earlier tree_ would be packed again when a test publishes twice.
    DeleteFolderTree(source);
    PutTree(source, tree_);
    return source;
}

void InstallTest::Publish(const std::wstring& name, JsonObject options)
{
    options.insert(options.end(), {{L"source", WriteSource()}, {L"output", www_ + L"\\" + name}});
    sandbox::Call("pack_package", options);
    // The list shares the package's name up to the last dot: "split.zip" is looked for as
    // "split.nfo".
    params_.download_locations = url_ + L"/" + name.substr(0, name.rfind(L'.')) + L".nfo";
}

void InstallTest::MakeSetup(InstallType type, JsonObject options)
{
    const std::wstring program = temp_ / L"내 설치.exe";
    options.insert(options.end(), {{L"host", BuildFile(L"bin\\QELSetup.exe")},
                                   {L"output", program},
                                   {L"game_code", params_.game_code},
                                   {L"launcher", launcher_},
                                   {L"source", WriteSource()}});
    sandbox::Call("pack_setup_program", options);

    // The offsets exist only once the program is packed, so they are read back from it rather than
    // computed here.
    const SetupBlock block = ReadSetupBlock(program);
    params_.install_type = type;
    params_.setup_package_path = program;
    params_.locale_value = block.option_word;
    params_.setup_values = {block.list_offset, block.list_length, block.first_part_offset};
}

bool InstallTest::RunJob()
{
    // The lease is held until the method returns, so it covers the whole of StartInstall.
    JobLease job = TakeJob(JobKind::Install);
    EXPECT_TRUE(job);
    SetJobLogSink(&CQELLog::GetInstance());
    return CQELInstallObject::GetInstance().StartInstall(params_);
}

testing::AssertionResult InstallTest::IsInstalled() const
{
    const Tree found = ReadTree(folder_);
    // Whole trees are compared, so a leftover file fails this just as a missing one does.
    if (found == tree_)
        return testing::AssertionSuccess();

    testing::AssertionResult failure = testing::AssertionFailure();
    for (const auto& [name, content] : found)
        failure << "\n" << ToUtf8String(name) << ": " << content.size() << " bytes";
    return failure << "\n" << ToUtf8String(CQELLog::GetInstance().GetLogText());
}

MockPrompts::MockPrompts()
{
    // The folder in the question varies, so only the text after the last "%s" is matched. The
    // string is loaded when the question comes, not when the mock is built.
    ON_CALL(*this, Confirm).WillByDefault([](const std::wstring& question) {
        const std::wstring format = LoadString(Text::InstallFolderExists);
        const size_t folder = format.rfind(L"%s");
        return folder != std::wstring::npos && question.ends_with(format.substr(folder + 2));
    });
}

CQELGameInfo DescribeGame(uint32_t game_code, const std::wstring& folder)
{
    CQELGameInfo info;
    info.game_code = game_code;
    info.game_name = L"Game";
    info.executable_file_name = L"Game.exe";
    info.registry_root_key = L"HKLM\\Software\\Zorun\\Game";
    info.registry_uninstall_key = L"Game";
    info.default_install_root_path = folder;

    EXPECT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
    Registry::GetInstance().ResolveRoot(info.registry_root_key);
    return info;
}

void FlipByte(const std::wstring& path, int offset)
{
    std::string content = Contents(path);
    // An offset of -1 on 10 bytes picks index 9; at() throws when the index is outside the file.
    // Flipping all eight bits guarantees a changed byte at an unchanged file size.
    content.at(offset < 0 ? content.size() + offset : offset) ^= '\xFF';
    Put(path, content);
}

} // namespace qel::test
