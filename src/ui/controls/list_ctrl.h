#pragma once

#include "ui/controls/scroll_pane_ctrl.h"
#include "ui/core/color.h"

// A table, built of these controls under these names:
//
//     list
//         listtitle "list_title" (optional), with a child for each column
//         listscroll "list_scroll"
//             listitemcontainer "inner_content"
//                 listitem, with a child for each column

namespace qel {

class CListItemContainerCtrl;

/// "list": the table, and its border.
class CListCtrl : public CControl
{
public:
    /// Only x and width are set. Empty for a column that the title doesn't have.
    Rect GetColumnRect(size_t column) const;
    bool HasTitle() const;
    /// Null when the layout has none.
    CListItemContainerCtrl* Items() const;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnCreate(const CCtrlResInfo* description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    Argb border_color_ = kClearWhite;
    int border_size_ = 0;
};

/// "listscroll": the scroll pane of a list.
class CListScrollCtrl : public CScrollPaneCtrl
{
public:
    CListItemContainerCtrl* Items() const;
};

/// "listitem": a row. After changing its height, it raises `HeightChanged`.
class CListItemCtrl : public CControl
{
public:
    virtual int GetHeight() const { return GetRect().height; }
    /// Puts the cells under the title's columns.
    virtual void RelayoutColumns();

    CControl* AddChild(std::unique_ptr<CControl> child) override;
    std::unique_ptr<CControl> RemoveChild(CControl& child) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    const CListCtrl* List() const;
    void PlaceCell(const CListCtrl& list, size_t column);

    Argb background_ = 0;
    Argb bottom_line_ = 0;
};

/// "listitemcontainer": stacks rows, and takes no other children.
class CListItemContainerCtrl : public CControl
{
public:
    enum class Notify
    {
        No,
        Yes,
    };

    /// Stacks the rows again and takes their height. To notify is to repaint, or to raise `HeightChanged`.
    void Relayout(Notify notify);
    void RelayoutColumns();
    /// Null outside a list.
    const CListCtrl* List() const;

    Rect GetContentRect() const override { return GetRect(); }
    CControl* AddChild(std::unique_ptr<CControl> child) override;
    void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter) override;

protected:
    void OnCreate(const CCtrlResInfo* description) override;
    void OnPaneSized() override { RelayoutColumns(); }
};

/// "listtitle": the heading, whose children give the columns their places.
class CListTitleCtrl : public CControl
{
public:
    CControl* AddChild(std::unique_ptr<CControl> child) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    Argb background_ = kClearWhite;
    Argb bottom_border_ = 0xFFC9C9C9;
    Argb separator_left_ = 0xFFB1B1B1;
    Argb separator_right_ = kOpaqueWhite;
    int separator_offset_ = 3;
    int separator_height_ = 12;
};

} // namespace qel
