#include "engine/install/third_party_installer.h"

#include "engine/download/download.h"
#include "engine/install/setup_program.h"
#include "engine/lists/setup_location.h"
#include "foundation/files/folders.h"
#include "foundation/files/scratch_folder.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/download.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

namespace qel::qellib {

bool ThirdPartyInstaller::ParseInstallList(std::wstring_view text)
{
    for (const std::wstring_view untrimmed : SplitNonEmpty(text, L";"))
    {
        const std::wstring_view piece = Trim(untrimmed);
        const size_t open = piece.find(L'(');
        const size_t close = piece.rfind(L')');
        if (open == 0 || close == piece.npos || open >= close)
            continue;

        if (Trim(piece.substr(0, open)) != L"Passive")
        {
            return Fail(ErrorResult::UnknownPrerequisiteType, 0,
                        Format(L"FAIL : No Match ThirdParty Installer Type(%s)", piece));
        }

        std::optional<std::wstring> item = ExpandPathTokens(Trim(piece.substr(open + 1, close - open - 1)));
        if (!item)
            return Fail(ErrorResult::NoSpecialFolder, GetLastError(), L"Cannot get special folder");
        installers_.push_back(std::move(*item));
    }
    return !installers_.empty();
}

bool ThirdPartyInstaller::InstallByExecuting()
{
    for (const std::wstring& item : installers_)
    {
        if (IsCancelled() || !InstallOne(item))
            return false;
    }
    return !IsCancelled();
}

bool ThirdPartyInstaller::InstallOne(const std::wstring& item)
{
    log_lines_.push_back(Format(L"third party info : %s", item));
    const SetupLocation location = SetupLocation::Parse(item);
    const TransferOptions options{.timeout = kDownloadTimeout, .cancel = cancelled_.Handle()};
    const auto fail_download = [&](DWORD sub_code, std::wstring_view reason) {
        return Fail(ErrorResult::Download, sub_code, Format(L"Download Failed(%s) : %s", location.url, reason));
    };

    const std::wstring name = GetUrlFileName(location.url);
    if (!IsPlainFileName(name))
        return fail_download(ERROR_INVALID_NAME, GetSystemErrorText(ERROR_INVALID_NAME));
    if (const Result<RemoteFileHead> remote = GetRemoteFileLastModified(location.url, options); !remote)
    {
        return Fail(ErrorResult::Download, 0,
                    Format(L"cannot connect third party file(%s) : %s", location.url, remote.Why().what));
    }

    const ScratchFolder folder;
    if (const DWORD error = GetLastError(); !folder)
        return fail_download(error, GetSystemErrorText(error));

    const std::wstring path = JoinPath(folder.Path(), name);
    if (const Result<> result = DownloadFile(location.url, path, options); !result)
        return fail_download(0, result.Why().what);
    return ExecuteInstaller(path, location);
}

bool ThirdPartyInstaller::ExecuteInstaller(const std::wstring& path, const SetupLocation& location)
{
    log_lines_.push_back(Format(L"Module Path : %s", path));
    const SetupProgramResult result = RunSetupProgram(path, location.url, location.arguments);
    if (result.error != ErrorResult::None)
    {
        return Fail(result.error, result.windows_error,
                    Format(L"InstallByExecuting Failed(%s) : %s", path, location.arguments));
    }

    log_lines_.push_back(Format(L"ExitCode(%d)", result.exit_code));
    return true;
}

bool ThirdPartyInstaller::Fail(ErrorResult code, DWORD sub_code, std::wstring text)
{
    code_ = code;
    sub_code_ = sub_code;
    error_text_ = std::move(text);
    return false;
}

} // namespace qel::qellib
