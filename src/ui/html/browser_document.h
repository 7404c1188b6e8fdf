#pragma once

#include "ui/html/html_document.h"

namespace qel {

/// Whether the system's WebBrowser control has an HTML engine behind it. Under Wine it usually hasn't.
bool HasSystemHtmlEngine();

/// A document in the system's WebBrowser control.
std::unique_ptr<HtmlDocument> MakeBrowserDocument(HtmlDocument::CompleteHandler on_complete);

} // namespace qel
