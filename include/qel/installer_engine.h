// What the launcher needs of the installer engine, "kelvane.dll".
//
// Its two exports use the C calling convention. Its objects are C++ objects whose operations are called by their place
// in the table, and texts are `std::wstring`: the engine is built with the launcher's compiler and standard library.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel {

enum class EngineMode : uint32_t
{
    Web = 0,
    Local = 1,
};

struct EngineProgress
{
    uint8_t reserved[16];
    uint64_t total_bytes;
    uint64_t done_bytes;
    uint8_t more[40];
};

/// Any other value is a failure of the engine's own.
enum class EngineState : uint32_t
{
    DiskFull = 5,
    Cancelled = 6,
    NoEngine = 7,
};

struct EngineError
{
    int32_t code;
    uint32_t detail;
    EngineState state;
};

/// The statistics of the engine's download.
struct EngineStatus
{
    SYSTEMTIME start_time;
    SYSTEMTIME end_time;
    uint64_t duration_seconds;
    uint64_t total_bytes;
    uint64_t average_speed;
    wchar_t server_host_name[256];
    wchar_t client_ip[16];
    wchar_t server_ip[16];
    uint32_t end_state;
    uint32_t adapter_type;
};

static_assert(sizeof(EngineProgress) == 72 && offsetof(EngineProgress, total_bytes) == 16);
static_assert(sizeof(EngineError) == 12);
static_assert(sizeof(EngineStatus) == 640);
static_assert(offsetof(EngineStatus, server_host_name) == 56 && offsetof(EngineStatus, end_state) == 632);

// `Install` and `Resume` block, and answer whether the game's files are in place. Meanwhile another thread may call
// `GetProgress` and, any number of times, `Cancel`.

/// Installs from a ".vesk" location, and can take up an install that was interrupted.
class WebEngineInterface
{
public:
    /// Never called. A virtual destructor would take one slot or two, depending on the compiler.
    virtual void Reserved() = 0;

    virtual bool Initialize(uint32_t game_code, const std::wstring& setup_url, const std::wstring& data_folder,
                            const std::wstring& log_path) = 0;
    virtual bool Install(const std::wstring& install_folder) = 0;
    virtual bool Resume() = 0;
    virtual uint32_t Cancel() = 0;
    virtual void ClearResume() = 0;
    virtual bool CanResume() = 0;
    virtual uint64_t GetInstallSize() = 0;
    virtual uint32_t GetValue() = 0;
    virtual bool GetResumePath(uint32_t capacity, wchar_t* buffer) = 0;
    virtual uint64_t GetResumeSize() = 0;
    virtual void GetProgress(EngineProgress* progress) = 0;
    virtual void GetLastError(EngineError* error) = 0;
    virtual void GetStatistics(EngineStatus* status) = 0;

protected:
    ~WebEngineInterface() = default;
};

/// Installs from a package on the disk, as the text that is embedded in it describes.
class LocalEngineInterface
{
public:
    virtual void Reserved() = 0;

    virtual bool Initialize(const std::wstring& package_text, const std::wstring& log_path) = 0;

    /// `package_name` has no extension.
    virtual bool Install(const std::wstring& install_folder, const std::wstring& package_folder,
                         const std::wstring& package_name) = 0;
    virtual uint32_t Cancel() = 0;
    virtual uint64_t GetInstallSize() = 0;
    virtual uint32_t GetValue() = 0;
    virtual void GetProgress(EngineProgress* progress) = 0;
    virtual void GetLastError(EngineError* error) = 0;

protected:
    ~LocalEngineInterface() = default;
};

/// The export "Load": the mode's interface, or null.
using EngineLoadFunction = void*(__cdecl*)(EngineMode mode);

/// The export "Dispose": releases what "Load" made.
using EngineDisposeFunction = void(__cdecl*)();

} // namespace qel
