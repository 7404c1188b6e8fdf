// Stands in for "kelvane.dll". From the web it takes the files from "gamedata/" beside the list; from a package, from
// the folder of the package's name beside it. QEL_FAIL_Install is the state that an install fails with.

#include "qel/installer_engine.h"

#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "stand_in.h"

#include <atomic>

namespace qel::stand_in {
namespace {

constexpr EngineState kFailed{1};
constexpr int32_t kBadList = -1;
constexpr int32_t kBadFile = -2;
constexpr uint32_t kDetail = MAKELONG(4, 3);

template <typename Interface>
class Engine : public Interface
{
public:
    void Reserved() override {}
    uint64_t GetInstallSize() override { return TotalSize(files_); }
    uint32_t GetValue() override { return 0; }
    void GetLastError(EngineError* error) override { *error = error_; }

    uint32_t Cancel() override
    {
        stop_.Set();
        return TRUE;
    }

    void GetProgress(EngineProgress* progress) override
    {
        progress->total_bytes = TotalSize(files_);
        progress->done_bytes = done_bytes_;
    }

protected:
    ~Engine() = default;

    bool Open(std::optional<FileList> files, const std::wstring& log_path)
    {
        log_path_ = log_path;
        files_ = std::move(files).value_or(FileList());
        return !files_.empty() || Fail(kFailed, kBadList, L"the list");
    }

    /// Has `obtain` bring each file that isn't in `folder` yet.
    bool Fill(const std::wstring& folder, const std::function<void(const ListedFile&)>& obtain)
    {
        // A cancel that came before the work is forgotten, as an engine is free to do.
        stop_.Reset();
        if (const std::optional<int32_t> state = Enter("Install"))
            return Fail(static_cast<EngineState>(*state), kBadFile, L"as asked");

        for (const ListedFile& file : files_)
        {
            if (!IsIntact(folder, file))
                obtain(file);
            if (stop_.IsSet())
                return Fail(EngineState::Cancelled, 0, file.name);
            if (!IsIntact(folder, file))
                return Fail(kFailed, kBadFile, file.name);
            done_bytes_ += file.size;
        }
        return true;
    }

    FileList files_;
    std::atomic<uint64_t> done_bytes_ = 0;
    Event stop_;

private:
    bool Fail(EngineState state, int32_t code, std::wstring_view what)
    {
        error_ = {code, kDetail, state};
        std::ignore = WriteWholeFile(log_path_, AsBytes(WideToAnsi(Format(L"engine stopped at: %s\r\n", what))));
        return false;
    }

    std::wstring log_path_;
    EngineError error_{};
};

class WebEngine final : public Engine<WebEngineInterface>
{
public:
    bool Initialize(uint32_t game_code, const std::wstring& setup_url, const std::wstring& data_folder,
                    const std::wstring& log_path) override
    {
        base_url_ = setup_url.substr(0, setup_url.rfind(L'/')) + L"/gamedata/";
        resume_file_ = JoinPath(data_folder, Format(L"%u.resume", game_code));
        return Open(FetchList(setup_url, stop_), log_path);
    }

    bool Install(const std::wstring& folder) override
    {
        std::ignore = WriteWholeFile(resume_file_, AsBytes(folder));
        const bool installed =
            Fill(folder, [&](const ListedFile& file) { Fetch(base_url_, file.name, folder, stop_); });
        if (installed)
            ClearResume();
        return installed;
    }

    bool Resume() override { return CanResume() && Install(ResumeFolder()); }
    void ClearResume() override { RemoveFile(resume_file_); }
    bool CanResume() override { return FileExists(resume_file_); }
    void GetStatistics(EngineStatus* status) override { status->total_bytes = done_bytes_; }

    bool GetResumePath(uint32_t capacity, wchar_t* buffer) override
    {
        return ResumeFolder().copy(buffer, capacity) < capacity;
    }

    uint64_t GetResumeSize() override
    {
        FileList missing = files_;
        std::erase_if(missing, std::bind_front(IsIntact, ResumeFolder()));
        return TotalSize(missing);
    }

private:
    std::wstring ResumeFolder() const { return WideFromBytes(ReadWholeFile(resume_file_, kMiB).value_or(Bytes())); }

    std::wstring base_url_;
    std::wstring resume_file_;
};

class LocalEngine final : public Engine<LocalEngineInterface>
{
public:
    bool Initialize(const std::wstring& package_text, const std::wstring& log_path) override
    {
        return Open(ParseList(package_text), log_path);
    }

    bool Install(const std::wstring& folder, const std::wstring& package_folder,
                 const std::wstring& package_name) override
    {
        return Fill(folder, [&](const ListedFile& file) {
            const std::wstring target = JoinPath(folder, file.name);
            CreateParentFolders(target);
            std::ignore = CopyFileOverwrite(JoinPath(package_folder, package_name, file.name), target);
        });
    }
};

std::optional<WebEngine> web_engine;
std::optional<LocalEngine> local_engine;

} // namespace

extern "C" void* __cdecl Load(EngineMode mode)
{
    if (Enter(__func__))
        return nullptr;
    if (mode == EngineMode::Web)
        return static_cast<WebEngineInterface*>(&web_engine.emplace());
    return static_cast<LocalEngineInterface*>(&local_engine.emplace());
}

extern "C" void __cdecl Dispose()
{
    Enter(__func__);
    web_engine.reset();
    local_engine.reset();
}

} // namespace qel::stand_in
