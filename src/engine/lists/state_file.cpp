#include "engine/lists/state_file.h"

#include "foundation/log/log.h"
#include "foundation/serial/object_stream.h"
#include "foundation/serial/stream_file.h"
#include "foundation/text/path.h"

namespace qel {

std::wstring GameStatePath(const std::wstring& folder, OwnFile file, uint32_t game_code)
{
    return folder.empty() ? std::wstring() : JoinPath(folder, OwnFileName(file, game_code));
}

bool SaveOwnStateFile(const std::wstring& path, const CZQSimpleStream& objects)
{
    if (SaveStateFile(path, objects))
        return true;
    Log(L"The launcher's file can't be written : %s (%u)", path, GetLastError());
    return false;
}

bool SaveStateText(const std::wstring& path, std::wstring_view text)
{
    CZQSimpleStream stream;
    CZQSimpleStreamEncoder(stream).EncodeString(text);
    return !path.empty() && SaveOwnStateFile(path, stream);
}

std::wstring LoadStateText(const std::wstring& path)
{
    std::optional<CZQSimpleStream> stream = LoadStateFile(path);
    return stream ? CZQSimpleStreamDecoder(*stream).DecodeString() : std::wstring();
}

} // namespace qel
