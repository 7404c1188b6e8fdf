#include "ui/controls/list_ctrl.h"

#include "ui/core/canvas.h"
#include "ui/core/description.h"

namespace qel {
namespace {

constexpr std::wstring_view kTitleName = L"list_title";
constexpr std::wstring_view kScrollName = L"list_scroll";
constexpr int kDefaultColumnWidth = 98;
constexpr int kColumnGap = 2;

/// Unlike all others, the lists' lengths are hexadecimal.
int GetHexLength(const CCtrlResInfo& description, std::wstring_view name, int fallback)
{
    return ClampCoordinate(description.GetHex(name, static_cast<uint32_t>(fallback)));
}

Rect BottomLine(const Rect& rect)
{
    return {rect.x, rect.EndY() - 1, rect.width, 1};
}

} // namespace

bool CListCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    border_color_ = description.GetHex(L"border_color", border_color_);
    border_size_ = GetHexLength(description, L"border_size", 0);
    return true;
}

void CListCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (!description)
        return;

    // Once more, since the title may have been built after the rows.
    if (CListItemContainerCtrl* items = Items())
    {
        items->Relayout(CListItemContainerCtrl::Notify::No);
        items->RelayoutColumns();
    }
}

CListItemContainerCtrl* CListCtrl::Items() const
{
    const auto* scroll = FindChild<CListScrollCtrl>(kScrollName);
    return scroll ? scroll->Items() : nullptr;
}

bool CListCtrl::HasTitle() const
{
    return FindChild(kTitleName) != nullptr;
}

Rect CListCtrl::GetColumnRect(size_t column) const
{
    const auto* title = FindChild<CListTitleCtrl>(kTitleName);
    if (!title)
        return {.x = (kDefaultColumnWidth + kColumnGap) * static_cast<int>(column), .width = kDefaultColumnWidth};
    if (column >= title->GetChildren().size())
        return {};

    const Rect heading = title->GetChildren()[column]->GetRect();
    return {.x = heading.x, .width = heading.width};
}

void CListCtrl::OnDraw(Canvas& canvas, const Rect&)
{
    canvas.DrawBorder(GetRect(), border_color_, border_size_);
}

CListItemContainerCtrl* CListScrollCtrl::Items() const
{
    return FindChild<CListItemContainerCtrl>(kContentName);
}

bool CListItemCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    background_ = description.GetHex(L"bg_color");
    bottom_line_ = description.GetHex(L"bottom_line_color");
    return true;
}

const CListCtrl* CListItemCtrl::List() const
{
    const auto* container = dynamic_cast<const CListItemContainerCtrl*>(Parent());
    return container ? container->List() : nullptr;
}

CControl* CListItemCtrl::AddChild(std::unique_ptr<CControl> child)
{
    child->SetFlag(ControlFlag::Visible);
    CControl* cell = AppendChild(std::move(child));
    if (const CListCtrl* list = List())
        PlaceCell(*list, GetChildren().size() - 1);
    return cell;
}

std::unique_ptr<CControl> CListItemCtrl::RemoveChild(CControl& child)
{
    std::unique_ptr<CControl> removed = CControl::RemoveChild(child);
    RelayoutColumns();
    return removed;
}

void CListItemCtrl::RelayoutColumns()
{
    const CListCtrl* list = List();
    if (!list || !list->HasTitle())
        return;

    for (size_t column = 0; column < GetChildren().size(); ++column)
        PlaceCell(*list, column);
}

void CListItemCtrl::PlaceCell(const CListCtrl& list, size_t column)
{
    const Rect place = list.GetColumnRect(column);
    CControl& cell = *GetChildren()[column];
    cell.left.SetAbsolute(std::min(place.x, right.Evaluate()));
    cell.right.SetAbsolute(std::min(place.EndX(), right.Evaluate()));
}

void CListItemCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    canvas.Fill(visible, background_);
    canvas.Fill(BottomLine(GetRect()), bottom_line_);
}

const CListCtrl* CListItemContainerCtrl::List() const
{
    return Parent() ? dynamic_cast<const CListCtrl*>(Parent()->Parent()) : nullptr;
}

CControl* CListItemContainerCtrl::AddChild(std::unique_ptr<CControl> child)
{
    if (!dynamic_cast<const CListItemCtrl*>(child.get()))
    {
        child->Destroy();
        return nullptr;
    }

    child->left.SetRelative(left, 0);
    child->right.SetRelative(right, 0);
    child->SetFlag(ControlFlag::Visible);
    return AppendChild(std::move(child));
}

void CListItemContainerCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (!description)
        return;
    RelayoutColumns();
    Relayout(Notify::No);
}

void CListItemContainerCtrl::RelayoutColumns()
{
    for (const auto& item : GetChildren())
        static_cast<CListItemCtrl&>(*item).RelayoutColumns();
}

void CListItemContainerCtrl::Relayout(Notify notify)
{
    const int old_height = GetRect().height;
    int height = 0;
    for (const auto& item : GetChildren())
    {
        const int end = ClampCoordinate(height + static_cast<const CListItemCtrl&>(*item).GetHeight());
        item->top.SetRelative(top, height);
        item->bottom.SetRelative(top, end - 1);
        height = end;
    }
    bottom.SetRelative(top, height - 1);

    if (notify == Notify::No)
        return;
    if (height == old_height)
        Invalidate();
    else
        RaiseEvent(ControlEvent::HeightChanged);
}

void CListItemContainerCtrl::OnEvent(ControlEvent event, CControl& sender, uint32_t parameter)
{
    if (event == ControlEvent::HeightChanged && &sender != this)
        Relayout(Notify::Yes);
    else
        CControl::OnEvent(event, sender, parameter);
}

CControl* CListTitleCtrl::AddChild(std::unique_ptr<CControl> child)
{
    child->SetFlag(ControlFlag::Visible);
    return AppendChild(std::move(child));
}

bool CListTitleCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    background_ = description.GetHex(L"bg_color", background_);
    bottom_border_ = description.GetHex(L"bottom_border_color", bottom_border_);
    separator_left_ = description.GetHex(L"separator_left_color", separator_left_);
    separator_right_ = description.GetHex(L"separator_right_color", separator_right_);
    separator_offset_ = GetHexLength(description, L"separator_yoffset", separator_offset_);
    separator_height_ = GetHexLength(description, L"separator_height", separator_height_);
    return true;
}

void CListTitleCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    const Rect rect = GetRect();
    canvas.Fill(visible, background_);
    canvas.Fill(BottomLine(rect), bottom_border_);

    for (size_t column = 1; column < GetChildren().size(); ++column)
    {
        const int x = GetChildren()[column]->left.Evaluate() - kColumnGap;
        const Rect line{x, rect.y + separator_offset_, 1, separator_height_};
        canvas.Fill(line, separator_left_);
        canvas.Fill(line.Moved({1, 0}), separator_right_);
    }
}

} // namespace qel
