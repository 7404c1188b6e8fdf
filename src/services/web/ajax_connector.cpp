#include "services/web/ajax_connector.h"

#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/xml/xml_parser.h"

#include <algorithm>

namespace qel {
namespace {

std::string_view WithoutByteOrderMark(std::string_view document)
{
    constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";
    for (const std::string_view mark : {kUtf8ByteOrderMark, kUtf16ByteOrderMark})
    {
        if (document.starts_with(mark))
            return document.substr(mark.size());
    }
    return document;
}

} // namespace

CSimpleAjaxConnector::CSimpleAjaxConnector() = default;
CSimpleAjaxConnector::~CSimpleAjaxConnector() = default;

Result<> CSimpleAjaxConnector::Request(std::wstring_view url, ByteOrderMark mark, const TransferOptions& options)
{
    parser_ = std::make_unique<CSimpleXmlParser>();

    Result<HttpAnswer> answer = HttpGetBytesEx(url, options);
    const DWORD error = answer ? ERROR_SUCCESS : answer.Why().detail;
    const uint32_t status = answer ? answer->status : 0;
    if (!answer || answer->body.empty() || status != http_status::kOk)
        return Failure{Format(L"ErrorCode = %d, Status Code = %d", error, status), error};

    // The parser would take a zero byte for the end of the document.
    std::ranges::replace(answer->body, '\0', ' ');
    const std::string_view document = AsText(answer->body);
    if (!parser_->Parse(mark == ByteOrderMark::Skip ? WithoutByteOrderMark(document) : document))
        return Failure{L"Parse Xml Failed"};
    return {};
}

const CSimpleXmlNode* CSimpleAjaxConnector::Root() const
{
    return parser_ ? parser_->Root() : nullptr;
}

} // namespace qel
