#pragma once

#include "foundation/base/result.h"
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

    /// Succeeds when the server answered 200 with a document that parses. A failure's `what` is the line that the
    /// logs show for it.
    Result<> Request(std::wstring_view url, ByteOrderMark mark = ByteOrderMark::Refuse,
                     const TransferOptions& options = {});

    /// Null unless the last request succeeded.
    const CSimpleXmlNode* Root() const;

private:
    std::unique_ptr<CSimpleXmlParser> parser_;
};

} // namespace qel
