#pragma once

namespace qel {

/// Makes sockets and name lookups usable for the rest of the process. Gives 0, or why they aren't.
int StartWinsock();

} // namespace qel
