#pragma once

#include <string>
#include <string_view>

namespace qel {

// Any web page can start the launcher by a link. Such a run marks its own process in an environment variable, which
// every process that it starts inherits, whatever that is called: a launcher of ours that one of them starts knows by
// it that a link is behind its command line. Where Windows gives a new environment (an elevated start), the command
// line carries the mark: the launcher starts itself again, or another launcher of ours, only with a link.

/// Whether a run that came from a link started this process, or one of those that started it.
bool IsLinkRun();

/// Marks this process, and all that it starts from now on.
void MarkLinkRun();

/// Whether a command line is a link, as a browser or a restart hands it on.
bool IsLinkText(std::wstring_view arguments);

/// Arguments for another launcher of ours: as a link when this process is a link's.
std::wstring KeepLinkMark(std::wstring_view arguments);

/// The launcher's `arguments` as a browser hands a link to it: percent-encoded behind "qel://" and quoted. A link
/// stays what it was.
std::wstring AsLinkArguments(std::wstring_view arguments);

} // namespace qel
