#pragma once

#include <cstdint>
#include <string>

namespace qel {

class CGame;

/// Finds a game's restore location: a complete copy on the download servers, from which a patch repairs the game.
/// Every failure leaves its reason in `GetErrorText`.
class CRestoreInfo
{
public:
    /// True when the address of the game's "restore.xml" and the game's folder are both known.
    bool Initialize(const CGame& game);
    bool IsInitialized() const { return !description_url_.empty() && !game_folder_.empty(); }

    /// True when the description names a location that holds a file list. A location is tried once.
    bool IsRestorable();

    const std::wstring& GetGameFolder() const { return game_folder_; }
    const std::wstring& GetRestoreUrl() const { return restore_url_; }
    const std::wstring& GetErrorText() const { return error_text_; }

private:
    bool GetRestoreInfo();
    bool CheckRemoteFileExists(const std::wstring& url);
    bool Fail(std::wstring text);

    bool restorable_ = false;
    std::wstring description_url_;
    std::wstring game_folder_;
    std::wstring restore_url_;
    std::wstring error_text_;
};

/// True when a file of the cached list is missing or has another size. False while another launcher checks the game.
bool IsRestoreNeeded(uint32_t game_code, const std::wstring& game_folder);

} // namespace qel
