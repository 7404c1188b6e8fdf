#include "ui/core/resource_manager.h"

#include "foundation/base/immortal.h"
#include "foundation/files/resources.h"
#include "ui/core/gdiplus.h"
#include "ui/core/picture.h"

namespace qel {
namespace {

constexpr uint16_t kArchiveResource = 800;

} // namespace

struct CRSCManager::PrivateFonts
{
    Gdiplus::PrivateFontCollection collection;
    Gdiplus::FontFamily family;
    wchar_t family_name[LF_FACESIZE] = {};
};

CRSCManager& CRSCManager::GetInstance()
{
    static Immortal<CRSCManager> instance;
    return *instance;
}

CRSCManager::CRSCManager() = default;
CRSCManager::~CRSCManager() = default;

bool CRSCManager::LoadArchive(HMODULE module)
{
    const ByteView bytes = GetResourceBytes(module, kArchiveResource);
    if (bytes.empty())
        return false;

    AddArchive(ParseSkinArchive(bytes));
    return true;
}

void CRSCManager::AddArchive(SkinArchive archive)
{
    archive_.root.TakeChildren(archive.root);
    for (auto& [name, file] : archive.files)
        archive_.files.insert_or_assign(name, std::move(file));
}

void CRSCManager::UnloadArchives()
{
    shared_.Destroy();
    shared_built_ = false;
    archive_ = {};
}

ComPtr<IStream> CRSCManager::OpenFile(std::wstring_view name) const
{
    const auto found = archive_.files.find(name);
    return found == archive_.files.end() ? ComPtr<IStream>() : MakeMemoryStream(found->second.bytes);
}

void CRSCManager::LoadSharedControls()
{
    shared_.Destroy();
    shared_built_ = false;
}

CControl* CRSCManager::FindSharedControl(std::wstring_view name)
{
    // Decoding the images takes longer than the rest of the skin's start. Marked first: a shared image that borrows
    // another while they are built gets what has been built so far, never a second build.
    if (!shared_built_)
    {
        shared_built_ = true;
        shared_.Load(L"share_resource");
    }
    return shared_.FindChild(name);
}

void CRSCManager::RegisterCreator(std::wstring keyword, ControlCreator creator)
{
    creators_.insert_or_assign(std::move(keyword), creator);
}

std::unique_ptr<CControl> CRSCManager::CreateControl(std::wstring_view keyword) const
{
    const auto found = creators_.find(keyword);
    return found == creators_.end() ? std::make_unique<CControl>() : found->second();
}

bool CRSCManager::LoadPrivateFont(const std::wstring& path)
{
    // For the controls that draw with GDI. The system drops it when the process ends.
    AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr);

    if (!private_fonts_)
        private_fonts_ = std::make_unique<PrivateFonts>();
    PrivateFonts& fonts = *private_fonts_;

    int found = 0;
    return fonts.collection.AddFontFile(path.c_str()) == Gdiplus::Ok &&
           fonts.collection.GetFamilies(1, &fonts.family, &found) == Gdiplus::Ok && found > 0 &&
           fonts.family.GetFamilyName(fonts.family_name) == Gdiplus::Ok;
}

const Gdiplus::FontFamily* CRSCManager::PrivateFamily() const
{
    return PrivateFamilyName().empty() ? nullptr : &private_fonts_->family;
}

std::wstring_view CRSCManager::PrivateFamilyName() const
{
    return private_fonts_ ? private_fonts_->family_name : L"";
}

std::wstring CRSCManager::FontFaceOf(const CCtrlResInfo& description) const
{
    // An empty name is no family, and the system would set the text in its generic face, which may lack the letters of
    // the language; the default face is the one chosen for them.
    const std::wstring_view face = description.GetAttribute(L"font_face");
    return face.empty() ? default_font_face_ : std::wstring(face);
}

} // namespace qel
