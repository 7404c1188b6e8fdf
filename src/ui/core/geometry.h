#pragma once

#include "foundation/base/win32.h"

#include <algorithm>
#include <cstdint>

namespace qel {

/// No position or length of a layout goes beyond this, so that sums and small multiples of them can't overflow.
constexpr int kMaxCoordinate = 1 << 20;

constexpr int ClampCoordinate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, -kMaxCoordinate, kMaxCoordinate));
}

struct Point
{
    int x = 0;
    int y = 0;

    Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    bool operator==(const Point&) const = default;
};

struct Size
{
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static Rect At(Point origin, Size size) { return {origin.x, origin.y, size.width, size.height}; }
    static Rect From(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }
    RECT ToRECT() const { return {x, y, EndX(), EndY()}; }

    Point Origin() const { return {x, y}; }
    Size Extent() const { return {width, height}; }

    /// The first column and row outside the rectangle.
    int EndX() const { return x + width; }
    int EndY() const { return y + height; }

    bool IsEmpty() const { return width < 1 || height < 1; }
    bool Contains(Point point) const { return point.x >= x && point.x < EndX() && point.y >= y && point.y < EndY(); }

    Rect Moved(Point by) const { return At(Origin() + by, Extent()); }
    Rect Inset(int dx, int dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }

    Rect Intersect(const Rect& other) const
    {
        const Rect common = From({std::max(x, other.x), std::max(y, other.y), std::min(EndX(), other.EndX()),
                                  std::min(EndY(), other.EndY())});
        return common.IsEmpty() ? Rect{} : common;
    }

    /// The smallest rectangle that holds both. An empty one takes no room.
    Rect Union(const Rect& other) const
    {
        if (IsEmpty() || other.IsEmpty())
            return IsEmpty() ? other : *this;
        return From({std::min(x, other.x), std::min(y, other.y), std::max(EndX(), other.EndX()),
                     std::max(EndY(), other.EndY())});
    }

    bool operator==(const Rect&) const = default;
};

/// A length for each side of a rectangle.
struct Insets
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// In screen coordinates. Empty when there is no such window.
inline Rect WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return Rect::From(rect);
}

inline Rect ClientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return Rect::From(rect);
}

/// Moves and sizes a window, and repaints it. False when there is no such window.
inline bool PlaceWindow(HWND window, const Rect& rect)
{
    return MoveWindow(window, rect.x, rect.y, rect.width, rect.height, TRUE);
}

/// In screen coordinates.
inline Point CursorPosition()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return {cursor.x, cursor.y};
}

/// The point that a mouse message carries.
inline Point MessagePoint(LPARAM lparam)
{
    return {static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
}

inline Point ToClient(HWND window, Point on_screen)
{
    POINT point{on_screen.x, on_screen.y};
    ScreenToClient(window, &point);
    return {point.x, point.y};
}

inline Point ToScreen(HWND window, Point in_client)
{
    POINT point{in_client.x, in_client.y};
    ClientToScreen(window, &point);
    return {point.x, point.y};
}

} // namespace qel
