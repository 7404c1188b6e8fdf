#include "ui/controls/image_ctrl.h"

#include "ui/controls/ani_image_ctrl.h"
#include "ui/core/resource_manager.h"

#include <array>

namespace qel {
namespace {

/// Up to this many pixels, stretching anew is cheaper than making a canvas to keep the result.
constexpr int64_t kSmallArea = 512;

struct Span
{
    int start;
    int length;
};

std::array<Span, 3> Slice(int start, int length, int fixed_start, int fixed_end)
{
    return {{{start, fixed_start},
             {start + fixed_start, length - fixed_start - fixed_end},
             {start + length - fixed_end, fixed_end}}};
}

Rect Cross(Span column, Span row)
{
    return {column.start, row.start, column.length, row.length};
}

} // namespace

Picture CloneSharedPicture(std::wstring_view name)
{
    const CControl* shared = name.empty() ? nullptr : CRSCManager::GetInstance().FindSharedControl(name);
    if (const auto* image = dynamic_cast<const CImageCtrl*>(shared))
        return image->GetPicture().Clone();
    if (const auto* animation = dynamic_cast<const CAniImageCtrl*>(shared))
        return animation->GetPicture().Clone();
    return {};
}

std::optional<Picture> LoadPicture(const CCtrlResInfo& description)
{
    if (const std::wstring_view shared = description.GetAttribute(L"image_ref"); !shared.empty())
        return CloneSharedPicture(shared);
    if (ComPtr<IStream> file = CRSCManager::GetInstance().OpenFile(description.GetAttribute(L"file")))
        return Picture(std::move(file));
    return std::nullopt;
}

void DrawNineSlice(Canvas& canvas, const Picture& picture, const Rect& to, const Insets& fixed, Argb center_fill)
{
    if (!picture)
        return;

    const auto from_columns = Slice(0, picture.Extent().width, fixed.left, fixed.right);
    const auto from_rows = Slice(0, picture.Extent().height, fixed.top, fixed.bottom);
    const auto to_columns = Slice(to.x, to.width, fixed.left, fixed.right);
    const auto to_rows = Slice(to.y, to.height, fixed.top, fixed.bottom);

    constexpr size_t kMiddle = 1;
    for (size_t row = 0; row < to_rows.size(); ++row)
    {
        for (size_t column = 0; column < to_columns.size(); ++column)
        {
            const Rect piece = Cross(to_columns[column], to_rows[row]);
            if (row == kMiddle && column == kMiddle && center_fill != 0)
                canvas.Fill(piece, center_fill);
            else
                canvas.DrawImage(*picture.Get(), piece, Cross(from_columns[column], from_rows[row]));
        }
    }
}

bool CImageCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    std::optional<Picture> picture = LoadPicture(description);
    if (!CControl::LoadAttributes(description) || !picture)
        return false;

    picture_ = std::move(*picture);
    fixed_ = {description.GetLength(L"fixed_left"), description.GetLength(L"fixed_top"),
              description.GetLength(L"fixed_right"), description.GetLength(L"fixed_bottom")};
    center_fill_ = description.GetHex(L"center_fill_color");
    stretched_.reset();
    return true;
}

std::optional<Size> CImageCtrl::NaturalSize() const
{
    return picture_ ? std::optional(picture_.Extent()) : std::nullopt;
}

Gdiplus::Image* CImageCtrl::Rendered(Size size)
{
    if (size == picture_.Extent() && center_fill_ == 0)
        return picture_.Get();
    if (int64_t{size.width} * size.height <= kSmallArea)
        return nullptr;

    if (!stretched_ || stretched_->Area().Extent() != size)
    {
        stretched_ = Canvas::Create(Rect::At({}, size));
        if (!stretched_)
            return nullptr;
        DrawNineSlice(*stretched_, picture_, stretched_->Area(), fixed_, center_fill_);
    }
    return &stretched_->AsImage();
}

void CImageCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    if (!picture_)
        return;

    const Rect rect = GetRect();
    if (Gdiplus::Image* rendered = Rendered(rect.Extent()))
        canvas.DrawImageAt(*rendered, rect.Origin(), Rect::At({}, rect.Extent()), visible);
    else
        DrawNineSlice(canvas, picture_, rect, fixed_, center_fill_);
}

} // namespace qel
