/*
 * Drives the sandbox publisher over HTTP. Nearly every function here packs its arguments into a
 * JSON object and passes them to `Call`, which posts them through `Exchange` on a new connection
 * and parses the JSON that comes back. Bytes travel both ways as base64 text, through `Blob` and
 * `FromBlob`. The publisher's address comes from the rig's variable QEL_SANDBOX, and a failed
 * command fails the running test without stopping it.
 */
#include "support/sandbox.h"

#include "foundation/base/unique.h"
#include "foundation/codec/base64.h"
#include "foundation/net/winsock.h"
#include "foundation/registry/registry.h"
#include "foundation/text/encoding.h"
#include "services/locale/locale_manager.h"
#include "support/environment.h"

#include <gtest/gtest.h>
#include <wincrypt.h>

namespace qel::test::sandbox {
namespace {

/// Sends a request and reads until the publisher hangs up. On a bare socket, so that it shares neither code nor
/// connections with the clients under test.
std::string Exchange(std::string_view request)
{
    StartWinsock();

    const std::wstring url = Url();
    sockaddr_in address{AF_INET, htons(static_cast<u_short>(std::stoi(url.substr(url.rfind(L':') + 1))))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const UniqueSocket peer(socket(AF_INET, SOCK_STREAM, 0));
    // The text returned here doesn't start like an HTTP answer, so `Call` reports it as the
    // failure.
    if (connect(peer.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        send(peer.Get(), request.data(), static_cast<int>(request.size()), 0) < 0)
        return "the sandbox publisher can't be reached";

    std::string answer;
    char block[64 * kKiB];
    // 0 means that the publisher has closed the connection, and a negative size is an error;
    // either ends the answer, with what has come so far.
    for (int size; (size = recv(peer.Get(), block, sizeof(block), 0)) > 0;)
        answer.append(block, size);
    return answer;
}

// A value that isn't a string gives an empty one, so a missing field doesn't stop a test here.
std::wstring TextOf(const JsonValue& value)
{
    return value.AsString().value_or(std::wstring());
}

Request::Fields FieldsOf(const JsonValue& object)
{
    Request::Fields fields;
    // Should a name come twice, the later value wins.
    for (const auto& [name, value] : object.Members())
        fields[name] = TextOf(value);
    return fields;
}

} // namespace

std::wstring Url(std::wstring_view path)
{
    return RigVariable(L"QEL_SANDBOX").append(path);
}

JsonValue Call(std::string_view command, JsonObject arguments)
{
    constexpr std::string_view kEndOfHead = "\r\n\r\n";
    const std::string body = JsonValue(std::move(arguments)).ToUtf8();
    // HTTP/1.0 without keep-alive has the server close the connection after its answer, which is
    // what ends the loop in `Exchange`. The length is counted in bytes of UTF-8, not in
    // characters.
    const std::string answer =
        Exchange("POST /_sandbox/" + std::string(command) + " HTTP/1.0" +
                 "\r\nWine-Prefix: " + ToUtf8String(RigVariable(L"WINEPREFIX")) +
                 "\r\nContent-Length: " + std::to_string(body.size()) + std::string(kEndOfHead) + body);
    if (!answer.starts_with("HTTP/1.1 200"))
    {
        // The test goes on after this, so callers get an empty value and must cope with it.
        ADD_FAILURE() << "sandbox command " << command << " failed:\n" << answer;
        return {};
    }
    return JsonValue::Parse(answer.substr(answer.find(kEndOfHead) + kEndOfHead.size())).value();
}

JsonValue Blob(std::string_view bytes)
{
    return EncodeBase64(AsBytes(bytes));
}

std::string FromBlob(const JsonValue& blob)
{
    return std::string(AsText(DecodeBase64(TextOf(blob)).value()));
}

void PointSettingsHere()
{
    for (const auto& [name, value] : FieldsOf(Call("overrides")))
        OverrideSetting(name, value);
}

void StartKoreanLauncherHere()
{
    PointSettingsHere();
    // Comes after the settings, so that whatever it looks up there already leads to the sandbox.
    EXPECT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
}

void OverrideSetting(const std::wstring& name, const std::wstring& value)
{
    EXPECT_TRUE(RegSetValueByPath(L"HKLM\\SOFTWARE\\Zorun\\QEL\\Settings", name, RegistryValue(value)));
}

std::wstring Serve(std::wstring_view path, std::string_view content)
{
    return TextOf(Call("serve", {{L"path", path}, {L"content", Blob(content)}}));
}

std::wstring ServeFolder(std::wstring_view path, const std::wstring& folder)
{
    return TextOf(Call("serve_folder", {{L"path", path}, {L"folder", folder}}));
}

void SetLastModified(std::wstring_view path, std::optional<int64_t> seconds)
{
    // Without a time, `seconds` is still sent, as an empty JSON value.
    Call("set_last_modified", {{L"path", path}, {L"seconds", seconds ? JsonValue(*seconds) : JsonValue()}});
}

void Inject(std::wstring_view path, std::wstring_view kind, JsonObject options)
{
    // `options` is the caller's list taken by value; path and kind join it as further arguments of
    // the same command.
    options.push_back({L"path", path});
    options.push_back({L"kind", kind});
    Call("inject", std::move(options));
}

void ClearFaults()
{
    Call("clear_faults");
}

std::wstring StartTls(Certificate certificate)
{
    const JsonValue endpoint = Call("start_tls");
    // An untrusted endpoint differs only in that its certificate stays out of the root store.
    if (certificate == Certificate::Trusted)
        TrustCertificate(FromBlob(endpoint[L"certificate"]));
    return TextOf(endpoint[L"url"]);
}

void TrustCertificate(std::string_view certificate)
{
    const HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    // Leaves only this function when it fails; the caller goes on.
    ASSERT_NE(roots, nullptr);
    // ADD_ALWAYS adds the certificate even if the store already holds the same one, so repeated
    // calls don't fail.
    EXPECT_TRUE(CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, AsBytes(certificate).data(),
                                                 static_cast<DWORD>(certificate.size()), CERT_STORE_ADD_ALWAYS,
                                                 nullptr));
    CertCloseStore(roots, 0);
}

std::vector<Request> Requests(std::wstring_view path)
{
    const JsonValue list = Call("list_requests", {{L"path", path}});
    std::vector<Request> requests;
    for (const JsonValue& item : list.Items())
    {
        // Filled by position, so the order here must follow that of the fields in `Request`.
        requests.push_back({TextOf(item[L"method"]), TextOf(item[L"target"]), TextOf(item[L"path"]),
                            TextOf(item[L"version"]), FieldsOf(item[L"headers"]), FieldsOf(item[L"query"]),
                            FieldsOf(item[L"cookies"]), FromBlob(item[L"body"]), item[L"connection"].AsInt().value()});
    }
    return requests;
}

std::vector<uint32_t> ReportedSteps()
{
    const JsonValue reports = Call("step_reports");
    std::vector<uint32_t> steps;
    for (const JsonValue& report : reports.Items())
        steps.push_back(report[L"step"].AsUint().value());
    return steps;
}

} // namespace qel::test::sandbox
