#pragma once

#include "foundation/serial/object_stream.h"
#include "foundation/serial/smart_stream.h"

#include <optional>

namespace qel {

/// Saves the envelope as an "ssi3" file. False, leaving an earlier file as it was, when `stream` is not encoded or the
/// file can't be written.
[[nodiscard]] bool SaveSmartStreamFile(const std::wstring& path, const COSmartStream& stream);

/// Empty when the file can't be read, or its magic, checksum or envelope is wrong.
std::optional<CISmartStream> LoadSmartStreamFile(const std::wstring& path);

/// As `LoadSmartStreamFile`, for a file's bytes.
std::optional<CISmartStream> ParseSmartStreamFile(ByteView file);

/// Saves a state file: an "ssi3" file, compressed and scrambled, whose one blob is `objects`. Fails as
/// `SaveSmartStreamFile` does, and when the objects take 16 MiB or more.
[[nodiscard]] bool SaveStateFile(const std::wstring& path, const CZQSimpleStream& objects);

/// Empty unless every layer is sound, the signature matches and nothing follows the blob.
std::optional<CZQSimpleStream> LoadStateFile(const std::wstring& path);

/// As `LoadStateFile`, for a file's bytes.
std::optional<CZQSimpleStream> ParseStateFile(ByteView file);

} // namespace qel
