/*
 * Wraps POINT, SIZE and RECT in classes with arithmetic and adds no data of its own, so a CRect
 * can be passed wherever a RECT pointer is wanted. CRect hands emptiness, comparison,
 * intersection, union and subtraction to the free functions, called with :: because its own
 * methods of the same names hide them. Compound operators change the object; the binary ones work
 * on a copy or build a new value. The classes refer to one another, so three CPoint operators are
 * only declared in the class and defined at the end, where CSize and CRect are complete.
 */
#pragma once
// Rectangles, points and sizes: the Win32 rectangle functions and the class library's
// CPoint, CSize and CRect, which are layout-compatible with POINT, SIZE and RECT.
#include "platform/win/wintypes.h"

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, const RECT* src);
// Both sides move, so the width grows by 2 * dx: 10 wide with dx 3 becomes 16.
BOOL InflateRect(LPRECT rc, int dx, int dy);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
// Empty intersection: dst becomes (0, 0, 0, 0) and the result is FALSE.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// Empty rectangles do not take part; both empty: dst empty, FALSE.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// a minus b when b covers a whole side of a; otherwise a. FALSE when the result is empty.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
// True when right <= left or bottom <= top.
BOOL IsRectEmpty(const RECT* rc);
// Left and top edges inside, right and bottom edges outside.
BOOL PtInRect(const RECT* rc, POINT pt);
// number * numerator / denominator, rounded half away from zero; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

class CSize;
class CRect;

class CPoint : public POINT
{
public:
    // Starts at zero, unlike a plain POINT left uninitialised.
    CPoint()
        : POINT { 0, 0 }
    {
    }
    CPoint(int initX, int initY)
        : POINT { initX, initY }
    {
    }
    CPoint(POINT pt)
        : POINT(pt)
    {
    }
    explicit CPoint(SIZE size)
        : POINT { size.cx, size.cy }
    {
    }
    // The low word is x, the high word y (as in a mouse message's lParam).
    explicit CPoint(DWORD dw)
        : POINT { (SHORT)LOWORD(dw), (SHORT)HIWORD(dw) }
    {
    }

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT pt) { Offset(pt.x, pt.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int X, int Y)
    {
        x = X;
        y = Y;
    }

    bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(POINT pt) const { return !(*this == pt); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT pt) { Offset(pt); }
    void operator-=(POINT pt) { Offset(-pt.x, -pt.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    // Two points give the distance between them as a size, while point minus size gives a moved
    // point: the argument's type picks the overload.
    inline CSize operator-(POINT pt) const;
    inline CRect operator+(const RECT* rc) const;
    inline CRect operator-(const RECT* rc) const;
};

class CSize : public SIZE
{
public:
    CSize()
        : SIZE { 0, 0 }
    {
    }
    CSize(int initCX, int initCY)
        : SIZE { initCX, initCY }
    {
    }
    CSize(SIZE s)
        : SIZE(s)
    {
    }
    explicit CSize(POINT pt)
        : SIZE { pt.x, pt.y }
    {
    }
    // Low word cx, high word cy, both sign-extended: 0xFFFF0005 gives cx 5 and cy -1.
    explicit CSize(DWORD dw)
        : SIZE { (SHORT)LOWORD(dw), (SHORT)HIWORD(dw) }
    {
    }

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    void operator+=(SIZE s)
    {
        cx += s.cx;
        cy += s.cy;
    }
    void operator-=(SIZE s)
    {
        cx -= s.cx;
        cy -= s.cy;
    }
    void SetSize(int CX, int CY)
    {
        cx = CX;
        cy = CY;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
    CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
};

class CRect : public RECT
{
public:
    CRect()
        : RECT { 0, 0, 0, 0 }
    {
    }
    CRect(int l, int t, int r, int b)
        : RECT { l, t, r, b }
    {
    }
    CRect(const RECT& rc)
        : RECT(rc)
    {
    }
    // Dereferences at once, so rc must not be null; ::CopyRect does check.
    CRect(const RECT* rc)
        : RECT(*rc)
    {
    }
    // The size is added to the corner: (10, 20) and 30 x 40 give right 40, bottom 60.
    CRect(POINT pt, SIZE s)
        : RECT { pt.x, pt.y, pt.x + s.cx, pt.y + s.cy }
    {
    }
    CRect(POINT topLeft, POINT bottomRight)
        : RECT { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y }
    {
    }

    // Negative when the edges are reversed; NormalizeRect puts them in order.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // References into the rectangle, as the class library hands them out.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    // The cast relies on right and bottom lying side by side as POINT's x and y do; a data member
    // or virtual function added to CPoint would break it. Writing through the reference moves the
    // edges.
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Halves are cut toward zero: 0..5 gives 2, -5..0 gives -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Both conversions point at this rectangle, not at a copy, so a function taking LPRECT can
    // change it.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: (5, 5, 5, 9) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    // A null src leaves the rectangle as it is.
    void CopyRect(const RECT* src) { ::CopyRect(this, src); }
    BOOL EqualRect(const RECT* rc) const { return ::EqualRect(this, rc); }

    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE s) { ::InflateRect(this, s.cx, s.cy); }
    // rc holds four margins here, not a rectangle: (10, 10, 20, 20) with margins (1, 2, 3, 4)
    // becomes (9, 8, 23, 24). It must not be null.
    void InflateRect(const RECT* rc)
    {
        left -= rc->left;
        top -= rc->top;
        right += rc->right;
        bottom += rc->bottom;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
    void DeflateRect(SIZE s) { ::InflateRect(this, -s.cx, -s.cy); }
    void DeflateRect(const RECT* rc)
    {
        left += rc->left;
        top += rc->top;
        right -= rc->right;
        bottom -= rc->bottom;
    }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT pt) { ::OffsetRect(this, pt.x, pt.y); }
    void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
    void MoveToX(int x)
    {
        // right must be set first, because Width() still needs the old left: 10..30 moved to 50
        // gives right 70, then left 50. The other way round Width() would be 30 - 50 = -20 and
        // right would stay 30.
        right = Width() + x;
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = Height() + y;
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }
    void NormalizeRect();
    // Swaps unconditionally; NormalizeRect swaps only reversed edges.
    void SwapLeftRight()
    {
        LONG t = left;
        left = right;
        right = t;
    }

    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
    BOOL SubtractRect(const RECT* a, const RECT* b) { return ::SubtractRect(this, a, b); }

    // Returns nothing, so assignments from a plain RECT cannot be chained.
    void operator=(const RECT& rc) { ::CopyRect(this, &rc); }
    bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != 0; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
    void operator+=(POINT pt) { OffsetRect(pt); }
    void operator+=(SIZE s) { OffsetRect(s); }
    // A rectangle pointer is read as margins and moves each edge by its own amount, while a point
    // or size shifts the whole rectangle.
    void operator+=(const RECT* rc) { InflateRect(rc); }
    void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator-=(const RECT* rc) { DeflateRect(rc); }
    // This rectangle is both input and result; without overlap it ends as four zeros.
    void operator&=(const RECT& rc) { ::IntersectRect(this, this, &rc); }
    // An empty operand is ignored, so a running union can start from a default CRect.
    void operator|=(const RECT& rc) { ::UnionRect(this, this, &rc); }
    CRect operator+(POINT pt) const
    {
        CRect r(*this);
        r.OffsetRect(pt);
        return r;
    }
    CRect operator-(POINT pt) const
    {
        CRect r(*this);
        r.OffsetRect(-pt.x, -pt.y);
        return r;
    }
    CRect operator+(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    // Grows a copy by the margins in rc; the union is operator|.
    CRect operator+(const RECT* rc) const
    {
        CRect r(*this);
        r.InflateRect(rc);
        return r;
    }
    CRect operator-(const RECT* rc) const
    {
        CRect r(*this);
        r.DeflateRect(rc);
        return r;
    }
    CRect operator&(const RECT& rc) const
    {
        CRect r;
        ::IntersectRect(&r, this, &rc);
        return r;
    }
    CRect operator|(const RECT& rc) const
    {
        CRect r;
        ::UnionRect(&r, this, &rc);
        return r;
    }
};

inline CSize CPoint::operator-(POINT pt) const
{
    return CSize(x - pt.x, y - pt.y);
}
inline CRect CPoint::operator+(const RECT* rc) const
{
    // Adding the point shifts a copy of the rectangle, so *rc stays unchanged; rc must not be
    // null.
    return CRect(*rc) + *this;
}
inline CRect CPoint::operator-(const RECT* rc) const
{
    return CRect(*rc) - *this;
}
