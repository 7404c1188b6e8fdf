#pragma once

#include "foundation/net/transfer.h"

#include <memory>
#include <string>

namespace qel {

class CSimpleXmlNode;
class CSimpleXmlParser;

/// Fetches an XML document and keeps it until the next request.
class CSimpleAjaxConnector
{
public:
    enum class ByteOrderMark
    {
        Refuse,
        Skip,
    };

    CSimpleAjaxConnector();
    ~CSimpleAjaxConnector();

    /// True when the server answered 200 with a document that parses.
    bool Request(std::wstring_view url, ByteOrderMark mark = ByteOrderMark::Refuse,
                 const TransferOptions& options = {});

    /// Null unless the last request succeeded.
    const CSimpleXmlNode* Root() const;

    /// Why the last request failed.
    const std::wstring& ErrorText() const { return error_text_; }

private:
    std::unique_ptr<CSimpleXmlParser> parser_;
    std::wstring error_text_;
};

} // namespace qel
