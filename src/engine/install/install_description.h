#pragma once

#include "engine/lists/file_list.h"

namespace qel {

class CSimpleXmlNode;
struct TransferOptions;

/// An XML document on the server that names a setup program and the files that it needs beside it.
struct CQELInstallDescription
{
    /// Empty when it can't be fetched, or `Parse` refuses it.
    static std::optional<CQELInstallDescription> Load(const std::wstring& url, const TransferOptions& options);

    /// Empty unless exactly one usable download is the program, and every one has a safe file name.
    static std::optional<CQELInstallDescription> Parse(const CSimpleXmlNode& root);

    std::wstring executable_url;

    /// By name only: the program, then the others in the document's order.
    std::vector<FileRecord> files;
};

} // namespace qel
