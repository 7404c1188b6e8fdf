#pragma once

#include "foundation/json/json.h"

#include <map>
#include <string>
#include <vector>

// Scripts the sandbox publisher (sandbox/publisher/), which is empty at the start of each case.
// Paths on it begin with a slash and are not escaped. A command that fails, fails the test.
namespace qel::test::sandbox {

/// "http://127.0.0.1:port", followed by `path`.
std::wstring Url(std::wstring_view path = {});

/// Runs any function of the publisher that is marked `@command`, with arguments by name, and gives its result.
/// Pass a Windows path for a `Path`, and a `Blob` for `bytes`.
JsonValue Call(std::string_view command, JsonObject arguments = {});
JsonValue Blob(std::string_view bytes);
std::string FromBlob(const JsonValue& blob);

/// Points every setting, and every address of the resource library, at the sandbox.
void PointSettingsHere();

/// `PointSettingsHere`, and the Korean texts of the resource library, as the launcher of most cases has them.
void StartKoreanLauncherHere();
void OverrideSetting(const std::wstring& name, const std::wstring& value);

/// Both give the address of what they serve. The folder is read anew for each request.
std::wstring Serve(std::wstring_view path, std::string_view content);
std::wstring ServeFolder(std::wstring_view path, const std::wstring& folder);

/// In seconds since 1970; without a time, the file is sent without the header.
void SetLastModified(std::wstring_view path, std::optional<int64_t> seconds);

/// Makes requests for `path`, which may hold wildcards, go wrong; faults.py lists the kinds and the options.
///
///     Inject(L"/game/*.gz", L"cut", {{L"after", 1000}, {L"times", 1}, {L"method", L"GET"}});
void Inject(std::wstring_view path, std::wstring_view kind, JsonObject options = {});

/// Also lets stalled answers go on.
void ClearFaults();

enum class Certificate
{
    Untrusted,
    Trusted,
};

/// Opens a TLS port on the same publisher, and gives "https://localhost:port".
std::wstring StartTls(Certificate certificate);

/// Makes the prefix trust a root certificate, given in DER.
void TrustCertificate(std::string_view certificate);

/// An address on loopback where nothing listens.
inline const std::wstring kDeadUrl = L"http://127.0.0.1:1";

struct Request
{
    using Fields = std::map<std::wstring, std::wstring>;

    std::wstring method;
    std::wstring target; ///< Path and query, as they were sent.
    std::wstring path;
    std::wstring version;
    Fields headers; ///< By lower-case name.
    Fields query;
    Fields cookies;
    std::string body;
    int connection = 0; ///< The same for requests that shared a connection.
};

/// The requests so far whose path matches, in the order of their arrival.
std::vector<Request> Requests(std::wstring_view path = L"*");

/// The steps that the log reporter has sent so far.
std::vector<uint32_t> ReportedSteps();

} // namespace qel::test::sandbox
