#pragma once

#include "foundation/base/com.h"
#include "ui/core/archive.h"
#include "ui/core/control.h"

namespace Gdiplus {
class FontFamily;
}

namespace qel {

/// Makes a control of one class, not yet loaded.
using ControlCreator = std::unique_ptr<CControl> (*)();

template <typename Control>
std::unique_ptr<CControl> CControlCreator()
{
    return std::make_unique<Control>();
}

/// The skin of the process: its layouts, files, shared images and fonts, and the classes behind its keywords.
/// It belongs to the thread that shows the windows.
class CRSCManager
{
public:
    static CRSCManager& GetInstance();

    CRSCManager();
    ~CRSCManager();

    /// Adds the archive of a resource library. False only when it has none.
    bool LoadArchive(HMODULE module);
    /// Earlier layouts win over those of the same name, but later files do.
    void AddArchive(SkinArchive archive);
    /// Forgets every archive and the shared controls, so that the next archive is the whole skin. No control that was
    /// built from them may be left.
    void UnloadArchives();

    /// Valid until the next archive is added.
    CCtrlResInfo* FindLayout(std::wstring_view name) { return archive_.root.FindByName(name); }

    /// Empty when the archive has no file of exactly that name.
    ComPtr<IStream> OpenFile(std::wstring_view name) const;

    /// Forgets the shared controls: the first control that borrows one builds the layout "share_resource" anew, from
    /// the archives as they then stand. A run that shows no window decodes none of its images.
    void LoadSharedControls();
    CControl* FindSharedControl(std::wstring_view name);

    /// Replaces an earlier creator of that keyword.
    void RegisterCreator(std::wstring keyword, ControlCreator creator);
    /// A plain `CControl` for an unknown keyword.
    std::unique_ptr<CControl> CreateControl(std::wstring_view keyword) const;

    /// Lets this process, and no other, use the font of a file.
    bool LoadPrivateFont(const std::wstring& path);
    /// Null and empty until a private font is loaded.
    const Gdiplus::FontFamily* PrivateFamily() const;
    std::wstring_view PrivateFamilyName() const;

    void SetDefaultFontFace(std::wstring face) { default_font_face_ = std::move(face); }
    const std::wstring& DefaultFontFace() const { return default_font_face_; }

    /// The description's "font_face", or the default face when it names none.
    std::wstring FontFaceOf(const CCtrlResInfo& description) const;

private:
    struct PrivateFonts;

    SkinArchive archive_;
    CControl shared_;
    bool shared_built_ = false;
    std::map<std::wstring, ControlCreator, std::less<>> creators_;
    std::unique_ptr<PrivateFonts> private_fonts_;
    std::wstring default_font_face_;
};

} // namespace qel
