#include "engine/lists/state_file.h"

#include "foundation/serial/object_stream.h"
#include "foundation/serial/stream_file.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"

namespace qel {

std::wstring GameStatePath(const std::wstring& folder, uint32_t game_code, std::wstring_view suffix)
{
    return folder.empty() ? std::wstring() : JoinPath(folder, Format(L"%u%s", game_code, suffix));
}

bool SaveStateText(const std::wstring& path, std::wstring_view text)
{
    CZQSimpleStream stream;
    CZQSimpleStreamEncoder(stream).EncodeString(text);
    return !path.empty() && SaveStateFile(path, stream);
}

std::wstring LoadStateText(const std::wstring& path)
{
    std::optional<CZQSimpleStream> stream = LoadStateFile(path);
    return stream ? CZQSimpleStreamDecoder(*stream).DecodeString() : std::wstring();
}

} // namespace qel
