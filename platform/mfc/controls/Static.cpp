// Statics ("Static"): text, icon, bitmap, frame, rectangle and owner-drawn statics, with STM_*
// messages and STN_* notifications, and the class library's CStatic.
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QFrame>
#include <QLabel>
#include <climits>

namespace mfc_internal
{

namespace
{

// Static text. The text styles wrap at word boundaries, but a line fits when its extent on
// the drawing side (GetTextExtent with the control's font) does: the label's own layout
// measures a little wider, and a static sized to its text's extent would wrap.
class Label : public Host<QLabel>
{
public:
    using Host::Host;
    void setWraps(bool on)
    {
        wraps_ = on;
        fitWrap();
    }
    // Has to run again whenever the text, the width, the font or the wrap style changes, since the
    // result depends on all four. Text with line breaks skips the measuring, which handles a
    // single line, and follows the style directly.
    void fitWrap()
    {
        if (!wraps_ || text().contains('\n')) {
            setWordWrap(wraps_);
            return;
        }
        const int room = contentsRect().width() - 2 * margin();
        // Text exactly as wide as the room stays on one line: an extent of 80 in 80 pixels doesn't
        // wrap, 81 does.
        setWordWrap(textExtent() > room);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The base class handles the event first, so the measuring sees the new state of the
        // widget.
        Host::resizeEvent(e);
        fitWrap();
    }
    void changeEvent(QEvent* e) override
    {
        Host::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            fitWrap();
    }

private:
    // Measures the text as drawing code would, in a memory DC with the control's font. A failure
    // answers INT_MAX, which is wider than any room and so leaves wrapping on.
    int textExtent() const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return INT_MAX;
        // The font set on the window record comes first; without one the widget's own font is
        // turned into a handle.
        HFONT font = rec_ && rec_->font ? rec_->font : fontHandle(this->font());
        HGDIOBJ old = SelectObject(dc, font);
        const QByteArray t = text().toUtf8();
        SIZE size {};
        const bool ok = GetTextExtentPoint32(dc, t.constData(), int(t.size()), &size);
        // The previous font goes back before the DC is deleted, so the control's font isn't left
        // selected in it.
        SelectObject(dc, old);
        DeleteDC(dc);
        return ok ? int(size.cx) : INT_MAX;
    }

    bool wraps_ = false;
};

class Frame : public Host<QFrame>
{
public:
    using Host::Host;
};

// The type bits of the style pick the widget class: a frame for lines, borders and filled
// rectangles, a plain widget for owner drawing, and a label for everything else, images included.
// applyStaticStyle() and staticProc() branch on that class.
QWidget* makeStatic(Window* w)
{
    UINT st = w->style & SS_TYPEMASK;
    if (st == SS_ETCHEDHORZ || st == SS_ETCHEDVERT || st == SS_ETCHEDFRAME || st == SS_BLACKFRAME
        || st == SS_GRAYFRAME || st == SS_WHITEFRAME || st == SS_BLACKRECT || st == SS_GRAYRECT
        || st == SS_WHITERECT)
        return new Frame(w);
    if (st == SS_OWNERDRAW)
        return new PlainWidget(w);
    return new Label(w);
}

void applyStaticStyle(Window* w)
{
    QWidget* q = w->widget;
    DWORD s = w->style;
    q->setFocusPolicy(Qt::NoFocus);
    // Without SS_NOTIFY a static is transparent to the mouse: its parent gets the clicks.
    q->setAttribute(Qt::WA_TransparentForMouseEvents, !(s & SS_NOTIFY));
    UINT st = s & SS_TYPEMASK;
    // QLabel is itself a QFrame, so labels must be tested before frames.
    if (auto* l = qobject_cast<QLabel*>(q)) {
        Qt::Alignment a = st == SS_CENTER ? Qt::AlignHCenter
            : st == SS_RIGHT              ? Qt::AlignRight
                                          : Qt::AlignLeft;
        a |= (s & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        // Images replace the text alignment altogether: they sit at the top left, or in the middle
        // with SS_CENTERIMAGE.
        if (st == SS_ICON || st == SS_BITMAP)
            a = (s & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
        l->setAlignment(a);
        // Keeps QLabel from reading text that looks like markup as rich text.
        l->setTextFormat(Qt::PlainText);
        // A QLabel shows either text or a pixmap; setting the text of an image static would drop
        // its picture.
        if (st != SS_ICON && st != SS_BITMAP)
            l->setText(mnemonicText(w->text, s & SS_NOPREFIX));
        // These three types wrap; the remaining text types stay on one line. The text is set
        // before this, as setWraps() measures it.
        const bool wraps = st == SS_LEFT || st == SS_CENTER || st == SS_RIGHT;
        if (auto* label = dynamic_cast<Label*>(l))
            label->setWraps(wraps);
        else
            l->setWordWrap(wraps);
        if (s & SS_SUNKEN)
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        else if (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))
            l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        else
            l->setFrameStyle(QFrame::NoFrame);
    } else if (auto* f = qobject_cast<QFrame*>(q)) {
        switch (st) {
        case SS_ETCHEDHORZ:
            f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            break;
        case SS_ETCHEDVERT:
            f->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            break;
        case SS_ETCHEDFRAME:
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
            break;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            f->setFrameStyle(QFrame::Box | QFrame::Plain);
            QPalette p = f->palette();
            // A plain frame is drawn in the WindowText colour, so the palette decides its black,
            // grey or white.
            p.setColor(QPalette::WindowText,
                st == SS_BLACKFRAME      ? Qt::black
                    : st == SS_GRAYFRAME ? QColor(128, 128, 128)
                                         : Qt::white);
            f->setPalette(p);
            break;
        }
        default: {
            f->setFrameStyle(QFrame::NoFrame);
            // Filled rectangles have no drawing code: Qt fills the widget with its Window colour,
            // set just below.
            f->setAutoFillBackground(true);
            QPalette p = f->palette();
            p.setColor(QPalette::Window,
                st == SS_BLACKRECT      ? Qt::black
                    : st == SS_GRAYRECT ? QColor(128, 128, 128)
                                        : Qt::white);
            f->setPalette(p);
            break;
        }
        }
    }
}

UINT staticCtlColor(const Window*)
{
    return WM_CTLCOLORSTATIC;
}

LRESULT staticProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UINT st = w->style & SS_TYPEMASK;
    switch (msg) {
    case WM_SETTEXT:
        // A null pointer clears the text. The record keeps the text for image statics too, though
        // the label doesn't show it.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (auto* l = qobject_cast<QLabel*>(w->widget.data()); l && st != SS_ICON && st != SS_BITMAP) {
            l->setText(mnemonicText(w->text, w->style & SS_NOPREFIX));
            // The new text may need a different wrap setting even though the size hasn't changed.
            if (auto* label = dynamic_cast<Label*>(l))
                label->fitWrap();
        }
        return TRUE;
    case WM_PAINT:
        if (st == SS_OWNERDRAW) {
            ownerDraw(w, ODT_STATIC);
            return 0;
        }
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case STM_SETICON:
    // STM_SETICON brings its handle in wParam; STM_SETIMAGE has the image type there and the
    // handle in lParam. Cursors are read the same way as icons.
    case STM_SETIMAGE: {
        HANDLE h = msg == STM_SETICON ? reinterpret_cast<HANDLE>(wParam) : reinterpret_cast<HANDLE>(lParam);
        bool icon = msg == STM_SETICON || wParam == IMAGE_ICON || wParam == IMAGE_CURSOR;
        auto* l = qobject_cast<QLabel*>(w->widget.data());
        // The handle is kept as a window property for STM_GETICON and STM_GETIMAGE. The previous
        // one goes back to the sender and isn't freed here.
        HANDLE old = GetProp(hwnd, "#image");
        SetProp(hwnd, "#image", h);
        if (l) {
            QImage img = icon ? qtImage(reinterpret_cast<HICON>(h)) : qtImage(reinterpret_cast<HBITMAP>(h));
            // The pixmap is a copy taken now, so later drawing into the bitmap shows after the
            // image is set again. A null image clears the label.
            l->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(GetProp(hwnd, "#image"));
    case WM_LBUTTONDOWN:
        w->nativeInput = true;
        // Clicks are reported to the parent just for statics that ask for them with SS_NOTIFY.
        if (w->style & SS_NOTIFY)
            notifyParent(w, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        w->nativeInput = true;
        if (w->style & SS_NOTIFY)
            notifyParent(w, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Agrees with the mouse attribute set in applyStaticStyle(): without SS_NOTIFY the hit
        // goes to the window beneath. Both must test the same style bit.
        return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

const char* const staticNames[] = { "static", nullptr };

} // namespace

const ControlClass staticClass { Kind::Static, staticNames, recordProc<staticProc>, CS_DBLCLKS, makeStatic,
    applyStaticStyle, newTemporary<CStatic>, nullptr, staticCtlColor };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CStatic, CWnd)

void CStatic::DrawItem(LPDRAWITEMSTRUCT)
{
}
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return mfc_internal::reflectOwnerDraw(this, message, wParam, lParam, result);
}
