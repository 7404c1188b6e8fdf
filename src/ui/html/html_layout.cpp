#include "ui/html/html_layout.h"

#include "foundation/text/strings.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace qel {
namespace {

constexpr std::wstring_view kBlockTags[] = {L"html", L"body", L"div", L"center", L"p",  L"h1",
                                            L"h2",   L"h3",   L"ul",  L"ol",     L"li", L"table"};
constexpr size_t kMaxColumns = 32;

int Indent(PageAlignment alignment, int spare)
{
    if (alignment == PageAlignment::Left || spare < 0)
        return 0;
    return alignment == PageAlignment::Center ? spare / 2 : spare;
}

struct Column
{
    int width = 0;
    bool is_fixed = false;
};

int TotalWidth(const std::vector<Column>& columns)
{
    return std::accumulate(columns.begin(), columns.end(), 0,
                           [](int sum, Column column) { return sum + column.width; });
}

/// Spare room goes to the columns without a width of their own; a shortage is taken from the widest.
void FitColumns(std::vector<Column>& columns, int width)
{
    std::vector<Column*> order;
    order.reserve(columns.size());
    for (Column& column : columns)
        order.push_back(&column);

    if (int spare = width - TotalWidth(columns); spare >= 0)
    {
        std::erase_if(order, [](const Column* column) { return column->is_fixed; });
        for (int left = static_cast<int>(order.size()); Column * column : order)
        {
            const int share = spare / left--;
            column->width += share;
            spare -= share;
        }
        return;
    }

    std::ranges::sort(order, {}, &Column::width);
    for (int left = static_cast<int>(order.size()); Column * column : order)
    {
        column->width = std::min(column->width, width / left--);
        width -= column->width;
    }
}

struct Cell
{
    const HtmlNode* node;
    ElementStyle style;
};

using Row = std::vector<Cell>;

void CollectRows(const HtmlNode& parent, const InheritedStyle& parent_style, std::vector<Row>& rows)
{
    for (const HtmlNode& child : parent.children)
    {
        const ElementStyle style = ComputeStyle(child, parent_style);
        if (child.tag != L"tr")
        {
            CollectRows(child, style, rows);
            continue;
        }

        Row& row = rows.emplace_back();
        for (const HtmlNode& cell : child.children)
        {
            if ((cell.tag == L"td" || cell.tag == L"th") && row.size() < kMaxColumns)
                row.push_back({&cell, ComputeStyle(cell, style)});
        }
    }
}

/// What all the blocks of one page share. A `room` is a corner and a width; the height is what a layout finds out.
class Page
{
public:
    explicit Page(PageMetrics& page_metrics) : metrics(page_metrics) {}

    /// These give the width that the content needs, and the height that it takes.
    Size LayOutBlock(const HtmlNode& element, const ElementStyle& style, Rect room, PageAlignment placement);
    Size LayOutBox(const HtmlNode& element, const ElementStyle& style, const Rect& room);

    /// Empty for a percentage while the room is still being worked out from the content.
    std::optional<int> Resolve(const std::optional<PageLength>& length, int whole) const
    {
        return length && !(length->is_percentage && measuring_) ? std::optional(length->Within(whole)) : std::nullopt;
    }

    PageMetrics& metrics;
    PageLayout layout;

private:
    Size LayOutRows(const HtmlNode& table, const InheritedStyle& style, const Rect& room);
    std::vector<Column> MeasureColumns(const std::vector<Row>& rows);
    int PreferredWidth(const Cell& cell);

    bool measuring_ = false;
    /// Without this, nested tables would take twice as long with each level.
    std::map<const HtmlNode*, int> preferred_widths_;
};

/// Sets the content of one block from the top down, wrapping its text into lines.
class Flow
{
public:
    Flow(Page& page, const Rect& room, PageAlignment alignment) : page_(page), room_(room), alignment_(alignment) {}

    Size LayOut(const HtmlNode& block, const InheritedStyle& style)
    {
        AddChildren(block, style);
        EndLine();
        return used_;
    }

private:
    void AddChildren(const HtmlNode& parent, const InheritedStyle& style)
    {
        for (const HtmlNode& child : parent.children)
        {
            if (child.tag.empty())
                AddText(child.text, style);
            else
                AddElement(child, ComputeStyle(child, style));
        }
    }

    void AddElement(const HtmlNode& element, const ElementStyle& style)
    {
        if (element.tag == L"br")
        {
            line_height_ = std::max(line_height_, style.LineHeight());
            EndLine();
        }
        else if (element.tag == L"img")
        {
            AddImage(element.Attribute(L"src"), style);
        }
        else if (std::ranges::find(kBlockTags, element.tag) != std::end(kBlockTags))
        {
            EndLine();
            Advance(page_.LayOutBlock(element, style, room_.Moved({0, used_.height}), alignment_));
        }
        else
        {
            AddChildren(element, style);
        }
    }

    void AddText(std::wstring_view text, const InheritedStyle& style)
    {
        while (!text.empty())
        {
            const size_t word_length = std::min(text.find_first_of(kWhiteSpace), text.size());
            if (word_length > 0)
                AddWord(text.substr(0, word_length), style);
            else if (!line_.empty() && gap_ == 0)
                gap_ = page_.metrics.MeasureText(L" ", style.font).width;
            text.remove_prefix(std::max<size_t>(word_length, 1));
        }
    }

    void AddWord(std::wstring_view word, const InheritedStyle& style)
    {
        const Size size = page_.metrics.MeasureText(word, style.font);
        if (size.width <= room_.width)
            return AddRun(word, size, style);

        // Too long for any line, as a path may be: it is broken wherever a line is full.
        while (!word.empty())
        {
            const std::wstring_view character = word.substr(0, IS_HIGH_SURROGATE(word.front()) ? 2 : 1);
            AddRun(character, page_.metrics.MeasureText(character, style.font), style);
            word.remove_prefix(character.size());
        }
    }

    void AddRun(std::wstring_view text, Size size, const InheritedStyle& style)
    {
        const int x = MakeRoom({size.width, std::max(size.height, style.LineHeight())});
        PageFragment* last = line_.empty() ? nullptr : &line_.back();
        if (last && last->kind == PageFragment::Kind::Text && last->font == style.font && last->color == style.color &&
            last->link.data() == style.link.data())
        {
            // One fragment, so that a link's underline runs on through its blanks.
            last->content.append(x > last->rect.EndX() ? L" " : L"").append(text);
            last->rect.width = x + size.width - last->rect.x;
            return;
        }
        line_.push_back({PageFragment::Kind::Text, Rect::At({x, 0}, size), style.color, std::wstring(text), style.font,
                         style.link});
    }

    void AddImage(std::wstring_view source, const ElementStyle& style)
    {
        const Size natural = page_.metrics.MeasureImage(source);
        if (natural.width < 1 || natural.height < 1)
            return;

        // Given one side, the other keeps the proportions.
        const std::optional<int> width = page_.Resolve(style.width, room_.width);
        const std::optional<int> height =
            style.height && !style.height->is_percentage ? std::optional(style.height->value) : std::nullopt;
        const Size size{
            width.value_or(ClampCoordinate(int64_t{natural.width} * height.value_or(natural.height) / natural.height)),
            height.value_or(ClampCoordinate(int64_t{natural.height} * width.value_or(natural.width) / natural.width))};

        const Rect rect = Rect::At({MakeRoom(size), 0}, size);
        line_.push_back(
            {.kind = PageFragment::Kind::Image, .rect = rect, .content = std::wstring(source), .link = style.link});
    }

    /// On this line if it fits, else on the next. Gives its distance from the line's start.
    int MakeRoom(Size size)
    {
        if (!line_.empty() && line_width_ + gap_ + size.width > room_.width)
            EndLine();

        const int x = line_width_ + std::exchange(gap_, 0);
        line_width_ = ClampCoordinate(int64_t{x} + size.width);
        line_height_ = std::max(line_height_, size.height);
        return x;
    }

    void EndLine()
    {
        const Point start = room_.Origin() + Point{Indent(alignment_, room_.width - line_width_), used_.height};
        for (PageFragment& fragment : line_)
        {
            fragment.rect = fragment.rect.Moved(start + Point{0, (line_height_ - fragment.rect.height) / 2});
            page_.layout.fragments.push_back(std::move(fragment));
        }

        Advance({line_width_, line_height_});
        line_.clear();
        line_width_ = line_height_ = gap_ = 0;
    }

    void Advance(Size size)
    {
        used_ = {std::max(used_.width, size.width), ClampCoordinate(used_.height + size.height)};
    }

    Page& page_;
    Rect room_;
    PageAlignment alignment_;
    Size used_;

    std::vector<PageFragment> line_;
    int line_width_ = 0;
    int line_height_ = 0;
    /// A blank that is set only if something follows it on the line.
    int gap_ = 0;
};

Size Page::LayOutBlock(const HtmlNode& element, const ElementStyle& style, Rect room, PageAlignment placement)
{
    if (element.tag == L"body" && style.background != 0)
        layout.background = style.background;

    // A block takes all the room unless it says otherwise, but a table only what its cells need.
    std::optional<int> width = Resolve(style.width, room.width);
    if (!width && element.tag == L"table")
    {
        std::vector<Row> rows;
        CollectRows(element, style, rows);
        width = std::min(room.width, TotalWidth(MeasureColumns(rows)) + style.padding.left + style.padding.right);
    }

    if (width)
        room = {room.x + Indent(placement, room.width - *width), room.y, *width};
    const Size used = LayOutBox(element, style, room);
    return {width.value_or(used.width), used.height};
}

Size Page::LayOutBox(const HtmlNode& element, const ElementStyle& style, const Rect& room)
{
    const size_t fill = layout.fragments.size();
    if (style.background != 0)
        layout.fragments.push_back({.color = style.background});

    const Size padding{style.padding.left + style.padding.right, style.padding.top + style.padding.bottom};
    const Rect inner{room.x + style.padding.left, room.y + style.padding.top, std::max(room.width - padding.width, 0)};
    const Size content = element.tag == L"table" ? LayOutRows(element, style, inner)
                                                 : Flow(*this, inner, style.alignment).LayOut(element, style);

    const int least_height = style.height ? style.height->Within(0) : 0;
    const Rect box{room.x, room.y, room.width, std::max(content.height + padding.height, least_height)};
    if (style.background != 0)
        layout.fragments[fill].rect = box;
    layout.sizes[&element] = box.Extent();
    return {content.width + padding.width, box.height};
}

Size Page::LayOutRows(const HtmlNode& table, const InheritedStyle& style, const Rect& room)
{
    std::vector<Row> rows;
    CollectRows(table, style, rows);
    std::vector<Column> columns = MeasureColumns(rows);
    FitColumns(columns, room.width);

    int height = 0;
    for (const Row& row : rows)
    {
        Rect place{room.x, room.y + height};
        int row_height = 0;
        for (size_t i = 0; i < row.size(); ++i)
        {
            place = {place.EndX(), place.y, columns[i].width};
            row_height = std::max(row_height, LayOutBox(*row[i].node, row[i].style, place).height);
        }
        height = ClampCoordinate(height + row_height);
    }
    return {TotalWidth(columns), height};
}

std::vector<Column> Page::MeasureColumns(const std::vector<Row>& rows)
{
    std::vector<Column> columns;
    for (const Row& row : rows)
    {
        columns.resize(std::max(columns.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i)
        {
            const std::optional<PageLength>& given = row[i].style.width;
            const bool is_fixed = given && !given->is_percentage;
            columns[i] = {std::max(columns[i].width, is_fixed ? given->value : PreferredWidth(row[i])),
                          columns[i].is_fixed || is_fixed};
        }
    }
    return columns;
}

int Page::PreferredWidth(const Cell& cell)
{
    if (const auto known = preferred_widths_.find(cell.node); known != preferred_widths_.end())
        return known->second;

    // A trial in endless room, of which only the width is kept.
    const size_t fragment_count = layout.fragments.size();
    const bool was_measuring = std::exchange(measuring_, true);
    const int width = LayOutBox(*cell.node, cell.style, {.width = kMaxCoordinate}).width;
    measuring_ = was_measuring;
    layout.fragments.resize(fragment_count);
    return preferred_widths_[cell.node] = ClampCoordinate(width);
}

} // namespace

PageLayout LayOutPage(const HtmlNode& root, int width, PageMetrics& metrics)
{
    Page page(metrics);
    page.LayOutBox(root, {}, {.width = width});
    return std::move(page.layout);
}

} // namespace qel
