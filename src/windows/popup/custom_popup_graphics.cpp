#include "windows/popup/custom_popup_graphics.h"

#include "foundation/base/com_object.h"
#include "foundation/base/module.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {
namespace {

constexpr const wchar_t* kInstalledFamilies[] = {L"조룬제목체 OTF", L"조룬기본체 OTF", L"조룬제목체", L"조룬기본체"};
constexpr wchar_t kFamilyInFile[] = L"조룬기본체";

/// Hands DirectWrite a collection of one font file, which it then reads with its own file loader.
class CustomPopupFontLoader final : public ComObject<IDWriteFontCollectionLoader, IDWriteFontFileEnumerator>
{
public:
    explicit CustomPopupFontLoader(ComPtr<IDWriteFontFile> file) : file_(std::move(file)) {}

    STDMETHODIMP CreateEnumeratorFromKey(IDWriteFactory*, const void*, UINT32,
                                         IDWriteFontFileEnumerator** enumerator) noexcept override
    {
        return QueryInterface(__uuidof(IDWriteFontFileEnumerator), reinterpret_cast<void**>(enumerator));
    }

    STDMETHODIMP MoveNext(BOOL* has_file) noexcept override
    {
        *has_file = !std::exchange(enumerated_, true);
        return S_OK;
    }

    STDMETHODIMP GetCurrentFontFile(IDWriteFontFile** file) noexcept override
    {
        *file = ComPtr(file_).Detach();
        return S_OK;
    }

private:
    const ComPtr<IDWriteFontFile> file_;
    bool enumerated_ = false;
};

bool HasFamily(IDWriteFontCollection& collection, const wchar_t* family)
{
    UINT32 index = 0;
    BOOL exists = FALSE;
    return SUCCEEDED(collection.FindFamilyName(family, &index, &exists)) && exists;
}

/// Null unless the file holds the family.
ComPtr<IDWriteFontCollection> CreateFontCollectionFromFile(IDWriteFactory& factory, const std::wstring& path)
{
    ComPtr<IDWriteFontFile> file;
    if (path.empty() || FAILED(factory.CreateFontFileReference(path.c_str(), nullptr, file.Put())))
        return {};

    const auto loader = MakeComObject<CustomPopupFontLoader>(file);
    if (FAILED(factory.RegisterFontCollectionLoader(loader.Get())))
        return {};

    ComPtr<IDWriteFontCollection> collection;
    factory.CreateCustomFontCollection(loader.Get(), path.data(), static_cast<UINT32>(path.size() * sizeof(wchar_t)),
                                       collection.Put());
    factory.UnregisterFontCollectionLoader(loader.Get());
    return collection && HasFamily(*collection.Get(), kFamilyInFile) ? collection : ComPtr<IDWriteFontCollection>();
}

} // namespace

bool CustomPopupGraphics::Initialize(const std::wstring& font_file)
{
    using CreateD2D = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
    using CreateWrite = HRESULT(WINAPI*)(DWRITE_FACTORY_TYPE, REFIID, void**);
    const auto create_d2d = FindExport<CreateD2D>(LoadSystemLibrary(L"d2d1.dll"), "D2D1CreateFactory");
    const auto create_write = FindExport<CreateWrite>(LoadSystemLibrary(L"dwrite.dll"), "DWriteCreateFactory");
    if (!create_d2d || !create_write ||
        FAILED(
            create_d2d(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, d2d_factory_.PutVoid())) ||
        FAILED(create_write(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), write_factory_.PutVoid())))
        return false;

    family_name_ = FindInstalledFamily();
    if (family_name_.empty())
    {
        // Not every DirectWrite finds a substitute for a family that it lacks.
        font_collection_ = CreateFontCollectionFromFile(*write_factory_.Get(), font_file);
        family_name_ = font_collection_ ? kFamilyInFile : LoadString(Text::FontFace);
    }
    return true;
}

std::wstring CustomPopupGraphics::FindInstalledFamily() const
{
    ComPtr<IDWriteFontCollection> installed;
    if (FAILED(write_factory_->GetSystemFontCollection(installed.Put(), FALSE)))
        return {};

    for (const wchar_t* family : kInstalledFamilies)
    {
        if (HasFamily(*installed.Get(), family))
            return family;
    }
    return {};
}

IDWriteTextFormat* CustomPopupGraphics::GetTextFormat(DWRITE_FONT_WEIGHT weight, float size)
{
    constexpr float kLineSpacing = 1.3f;
    constexpr float kBaseline = 0.8f;

    const std::pair key{weight, size};
    if (const auto cached = text_formats_.find(key); cached != text_formats_.end())
        return cached->second.Get();

    // A format that doesn't centre and space its lines would draw every text out of place: better none at all.
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(write_factory_->CreateTextFormat(family_name_.c_str(), font_collection_.Get(), weight,
                                                DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, L"ko-kr",
                                                format.Put())) ||
        FAILED(format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER)) ||
        FAILED(format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, size * kLineSpacing,
                                      size * kLineSpacing * kBaseline)))
        return nullptr;
    return text_formats_.emplace(key, std::move(format)).first->second.Get();
}

ComPtr<IDWriteTextLayout> CustomPopupGraphics::CreateTextLayout(std::wstring_view text, IDWriteTextFormat* format,
                                                                D2D1_SIZE_F size) const
{
    ComPtr<IDWriteTextLayout> layout;
    write_factory_->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format, size.width, size.height,
                                     layout.Put());
    return layout;
}

ComPtr<ID2D1HwndRenderTarget> CustomPopupGraphics::CreateRenderTarget(HWND window, D2D1_SIZE_U size) const
{
    const D2D1_RENDER_TARGET_PROPERTIES properties{.dpiX = USER_DEFAULT_SCREEN_DPI, .dpiY = USER_DEFAULT_SCREEN_DPI};
    const D2D1_HWND_RENDER_TARGET_PROPERTIES target_properties{window, size};
    ComPtr<ID2D1HwndRenderTarget> target;
    d2d_factory_->CreateHwndRenderTarget(&properties, &target_properties, target.Put());
    return target;
}

} // namespace qel
