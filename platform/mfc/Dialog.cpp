// Dialogs: creation from resource and in-memory templates in dialog units, the modal
// loop, the dialog manager's keys, the dialog-item functions, CDialog and dialog data
// exchange.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Resources_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

using namespace mfc_internal;

namespace
{

// One control of a dialog in a form that does not depend on where the template came from. Both
// fromResource and fromTemplate fill it, and createDialog turns it into a child window.
struct ItemDesc {
    std::string className;
    std::string text;
    UINT textId = 0;
    // Set when the template gives a number instead of a string. textId then holds the number and
    // text stays empty.
    bool textIsId = false;
    int id = 0;
    DWORD style = 0, exStyle = 0;
    // Position and size are in dialog units. createDialog converts them with mapRect once the font
    // is known.
    int x = 0, y = 0, cx = 0, cy = 0;
};

// A whole dialog template with its strings copied out, so the source template is no longer needed
// after parsing. Items keep template order, which is the order createDialog makes the child
// windows in.
struct DialogDesc {
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    // False selects the Fixedsys fallback in fontOf and the fixed 8 by 16 base units in baseUnits,
    // so font and scale have to be decided from this same flag.
    bool hasFont = false;
    std::string face;
    int pointSize = 8;
    int weight = 0;
    bool italic = false;
    std::string className;
    mfc_res::ResName menu { 0, nullptr };
    std::vector<ItemDesc> items;
    UINT resourceId = 0;
};

// Copies a compiled-in resource into the common form. Null strings become empty ones, because
// std::string cannot be built from a null pointer.
DialogDesc fromResource(const mfc_res::Dialog* d)
{
    DialogDesc o;
    o.style = d->style;
    o.exStyle = d->exStyle;
    o.x = d->x;
    o.y = d->y;
    o.cx = d->cx;
    o.cy = d->cy;
    o.caption = d->caption ? d->caption : "";
    // A font counts only when the style bit and a nonzero size are both present. With either
    // missing the dialog is laid out with the fallback font and its fixed units.
    o.hasFont = d->pointSize != 0 && (d->style & DS_SETFONT);
    o.face = d->fontFace ? d->fontFace : "";
    o.pointSize = d->pointSize;
    o.weight = d->fontWeight;
    o.italic = d->fontItalic;
    o.className = d->windowClass ? d->windowClass : "";
    o.menu = d->menu;
    o.resourceId = d->name.name ? 0 : d->name.id;
    for (int i = 0; i < d->controlCount; ++i) {
        const mfc_res::DialogControl& c = d->controls[i];
        ItemDesc it;
        it.className = c.className;
        it.text = c.text ? c.text : "";
        it.textId = c.textId;
        // A null text pointer is how the resource marks a numeric text. An empty but non-null
        // string is still ordinary, empty text.
        it.textIsId = c.text == nullptr;
        it.id = c.id;
        it.style = c.style;
        it.exStyle = c.exStyle;
        it.x = c.x;
        it.y = c.y;
        it.cx = c.cx;
        it.cy = c.cy;
        o.items.push_back(it);
    }
    return o;
}

// In-memory templates: DLGTEMPLATE or DLGTEMPLATEEX with UTF-16 strings.
struct Reader {
    // Start of the template, kept because alignDword aligns offsets from here and not absolute
    // addresses.
    const BYTE* base;
    const BYTE* p;
    // Goes through memcpy because p can stand at an address that does not suit a direct WORD read.
    WORD word()
    {
        WORD v;
        memcpy(&v, p, 2);
        p += 2;
        return v;
    }
    DWORD dword()
    {
        DWORD v;
        memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    // Reads WORDs up to a zero one and steps past that terminator, leaving p at the next field.
    // The UTF-16 text comes back as UTF-8.
    std::string string()
    {
        std::u16string s;
        for (WORD c; (c = word()) != 0;)
            s += (char16_t)c;
        return QString::fromUtf16(s.data(), (qsizetype)s.size()).toUtf8().toStdString();
    }
    // sz_Or_Ord: 0 none, 0xFFFF + ordinal, or a string.
    bool stringOrOrd(std::string& s, UINT& ord)
    {
        // Peeks without moving p: if this is neither 0 nor 0xFFFF, it is the first character of
        // the string and string() has to read it again.
        WORD first;
        memcpy(&first, p, 2);
        if (first == 0) {
            p += 2;
            return false;
        }
        if (first == 0xFFFF) {
            p += 2;
            ord = word();
            return true;
        }
        s = string();
        return false;
    }
    // Rounds the offset up to a multiple of 4: 50 becomes 52, while 52 stays 52.
    void alignDword()
    {
        size_t off = (size_t)(p - base);
        p = base + ((off + 3) & ~(size_t)3);
    }
};

// Parses both template layouts in one pass, so the order of the reads is the file format itself: a
// field skipped or swapped shifts everything after it. The pointer must not be null, and the
// template must be complete, as its own counts and terminators decide where reading stops.
DialogDesc fromTemplate(LPCDLGTEMPLATE t)
{
    DialogDesc o;
    Reader r { reinterpret_cast<const BYTE*>(t), reinterpret_cast<const BYTE*>(t) };
    WORD ver, sig;
    memcpy(&ver, r.p, 2);
    memcpy(&sig, r.p + 2, 2);
    // The extended form opens with version 1 and signature 0xFFFF. In the plain form the same four
    // bytes are the style, which is why they are inspected before r moves.
    bool ex = ver == 1 && sig == 0xFFFF;
    int count;
    if (ex) {
        // Steps over the version and signature already looked at. From here the extended form
        // stores exStyle before style, and the plain form the other way round.
        r.p += 4;
        r.dword(); // help id
        o.exStyle = r.dword();
        o.style = r.dword();
    } else {
        o.style = r.dword();
        o.exStyle = r.dword();
    }
    count = r.word();
    // The cast through short keeps the sign: a stored 0xFFF6 is -10, not 65526.
    o.x = (short)r.word();
    o.y = (short)r.word();
    o.cx = (short)r.word();
    o.cy = (short)r.word();
    UINT ord = 0;
    std::string menu;
    if (r.stringOrOrd(menu, ord))
        o.menu.id = ord;
    std::string cls;
    UINT clsOrd = 0;
    r.stringOrOrd(cls, clsOrd);
    o.className = cls;
    o.caption = r.string();
    // The font fields exist in the template only when this bit is set. Reading them without it
    // would consume the start of the first item.
    if (o.style & DS_SETFONT) {
        o.hasFont = true;
        o.pointSize = r.word();
        if (ex) {
            o.weight = r.word();
            // The italic flag is the low byte of this WORD; the high byte is a separate field and
            // is masked off.
            o.italic = (r.word() & 0xFF) != 0;
        }
        o.face = r.string();
    }
    // Predefined class ordinals run from 0x80 to 0x85 in this order, so 0x82 picks index 2,
    // "Static".
    static const char* const atoms[] = { "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" };
    for (int i = 0; i < count; ++i) {
        // Items begin on a DWORD boundary, but the strings and extra data before them can end on
        // any WORD.
        r.alignDword();
        ItemDesc it;
        if (ex) {
            r.dword(); // help id
            it.exStyle = r.dword();
            it.style = r.dword();
        } else {
            it.style = r.dword();
            it.exStyle = r.dword();
        }
        it.x = (short)r.word();
        it.y = (short)r.word();
        it.cx = (short)r.word();
        it.cy = (short)r.word();
        // Ids are 32 bits wide in the extended form and 16 in the plain one. Sign extension makes
        // a plain 0xFFFF equal to -1, the usual id of controls nobody looks up.
        it.id = ex ? (int)r.dword() : (int)(short)r.word();
        std::string c;
        UINT atom = 0;
        if (r.stringOrOrd(c, atom))
            c = atom >= 0x80 && atom <= 0x85 ? atoms[atom - 0x80] : "Static";
        it.className = c;
        UINT textOrd = 0;
        if (r.stringOrOrd(it.text, textOrd)) {
            it.textId = textOrd;
            it.textIsId = true;
        }
        WORD extra = r.word();
        r.p += extra;
        o.items.push_back(it);
    }
    return o;
}

QFont fontOf(const DialogDesc& d)
{
    if (d.hasFont)
        return dialogFont(d.face.c_str(), d.pointSize, d.weight, d.italic);
    // Without a FONT statement the system font: a fixed-pitch face at 9 points.
    return dialogFont("Fixedsys", 9, 0, false);
}

// Finds the pixel size of the dialog unit grid: bx pixels are 4 horizontal units and by pixels are
// 8 vertical ones. Both results are at least 1, so a degenerate font cannot collapse the layout to
// nothing.
void baseUnits(const QFont& font, bool hasFont, int& bx, int& by)
{
    if (!hasFont) {
        bx = 8;
        by = 16;
        return;
    }
    // As the original measures them: the average width of the letters, and the cell
    // height with ascent and descent each rounded up.
    QFontMetricsF fm(font);
    int width
        = (int)std::lround(fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it. A width of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
    bx = (width / 26 + 1) / 2;
    by = (int)std::ceil(fm.ascent()) + (int)std::ceil(fm.descent());
    if (bx <= 0)
        bx = 1;
    if (by <= 0)
        by = 1;
}

// With bx 6 and by 13, a control of 50 by 14 units becomes 75 by 23 pixels, since MulDiv rounds
// 22.75 to the nearest integer.
QRect mapRect(int x, int y, int cx, int cy, int bx, int by)
{
    return QRect(MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(cx, bx, 4), MulDiv(cy, by, 8));
}

// Builds the frame hidden, then the items, then sends WM_INITDIALOG, and shows the dialog last if
// the template asks for it. Handlers run during these steps and may destroy the window, so the
// handle is looked up again after them; a null result means that the dialog could not be made or
// did not survive.
HWND createDialog(const DialogDesc& d, HWND owner, DLGPROC proc, LPARAM param, CWnd* creating)
{
    QFont font = fontOf(d);
    int bx, by;
    baseUnits(font, d.hasFont, bx, by);
    QRect r = mapRect(d.x, d.y, d.cx, d.cy, bx, by);
    bool child = d.style & WS_CHILD;
    // Template positions of a popup dialog are relative to the owner's client area, unless
    // DS_ABSALIGN makes them screen positions. A child dialog keeps its parent-relative position.
    if (!child && owner && !(d.style & DS_ABSALIGN)) {
        POINT p { r.x(), r.y() };
        ClientToScreen(owner, &p);
        r.moveTopLeft(QPoint(p.x, p.y));
    }
    std::string cls = d.className.empty() ? "#32770" : d.className;
    // Announces the CWnd for the frame's createWindow call alone. It is cleared before the items
    // are made, so their windows are not created under it.
    setCreatingWindow(creating);
    // WS_VISIBLE is held back so that a half-built dialog does not appear; the end of this
    // function acts on the original style.
    HWND hwnd = createWindow(d.exStyle, cls, d.caption, d.style & ~WS_VISIBLE, r, owner, 0, nullptr, owner);
    setCreatingWindow(nullptr);
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    w->cls = &dialogWindowClass;
    // A window procedure installed during creation is left in place: setProc runs only while the
    // current procedure is still the class default. That comparison needs the old classProc, so
    // classProc is replaced last.
    if (w->classProc == defWindowProc) {
        // A registered class for a dialog gets the dialog manager's behaviour.
        if (procOf(hwnd) == w->classProc)
            setProc(hwnd, dialogProc);
        w->classProc = dialogProc;
    }
    w->dlgProc = proc;
    w->dlgParam = param;
    // Kept on the window because MapDialogRect needs the same scale later.
    w->baseX = bx;
    w->baseY = by;
    if (w->widget)
        w->widget->setFont(font);
    // Without a template font the handle is null, and WM_SETFONT carries 0, although the widgets
    // do get the fallback font.
    HFONT fh = d.hasFont ? fontHandle(font) : nullptr;
    w->font = fh;
    if (d.menu.id || d.menu.name) {
        HMENU m = LoadMenu(nullptr, d.menu.name ? d.menu.name : MAKEINTRESOURCE(d.menu.id));
        if (m)
            SetMenu(hwnd, m);
    }
    dispatch(hwnd, WM_SETFONT, (WPARAM)fh, FALSE);
    for (const ItemDesc& it : d.items) {
        // Creating the previous item may have run code that destroyed the dialog.
        if (!find(hwnd))
            return nullptr;
        QRect cr = mapRect(it.x, it.y, it.cx, it.cy, bx, by);
        // A numeric text is not shown as text. For icon and bitmap statics the number is used
        // further down as the image's resource name.
        std::string text = it.textIsId ? std::string() : it.text;
        HWND c
            = createWindow(it.exStyle, it.className, text, (it.style | WS_CHILD), cr, hwnd, it.id, nullptr);
        Window* cw = find(c);
        if (!cw) {
            // One control that cannot be created fails the whole dialog, unless the template says
            // DS_NOFAILCREATE; then that control is left out.
            if (!(d.style & DS_NOFAILCREATE)) {
                destroyWindow(hwnd);
                return nullptr;
            }
            continue;
        }
        if (cw->widget) {
            cw->widget->setFont(font);
            // Just the closed part of a combo box is sized here. If the template rectangle is 104
            // pixels high, the size hint 24 and the font 13 high, the result is min(104, max(24,
            // 21)) = 24.
            if (auto* combo = qobject_cast<QComboBox*>(cw->widget.data())) {
                // The template's height includes the drop-down list.
                int h = std::min(
                    cr.height(), std::max(combo->sizeHint().height(), QFontMetrics(font).height() + 8));
                combo->resize(cr.width(), h);
            }
        }
        cw->font = fh;
        // The class is checked as well as the style, since the low style bits mean different
        // things for different classes.
        if (cw->cls == &staticClass
            && ((it.style & SS_TYPEMASK) == SS_ICON || (it.style & SS_TYPEMASK) == SS_BITMAP)) {
            LPCSTR name = it.textIsId ? MAKEINTRESOURCE(it.textId) : it.text.c_str();
            if ((it.style & SS_TYPEMASK) == SS_ICON) {
                HICON icon = loadIcon(name);
                if (icon)
                    dispatch(c, STM_SETICON, (WPARAM)icon, 0);
            } else {
                HBITMAP bmp = loadBitmap(name);
                if (bmp)
                    dispatch(c, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bmp);
            }
        }
        // Records the button Enter falls back to. As long as defIdSet is false, a later default
        // button in the template replaces an earlier one.
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && cw->cls == &buttonClass && !w->defIdSet) {
            w->defId = (UINT)it.id;
        }
    }
    // The pointer from before the loop may be stale after the items' messages, so it is fetched
    // again.
    w = find(hwnd);
    if (!w)
        return nullptr;
    w->created = true;
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // A nonzero answer asks for the focus to go to the first tab stop; zero means the handler has
    // placed it itself.
    LRESULT setFocus = dispatch(hwnd, WM_INITDIALOG, (WPARAM)first, param);
    if (!find(hwnd))
        return nullptr;
    if (d.style & DS_CENTER) {
        CWnd* c = CWnd::FromHandle(hwnd);
        c->CenterWindow();
    }
    if (setFocus) {
        // Looked up anew, not taken from first, because WM_INITDIALOG may have hidden, disabled or
        // added controls.
        HWND f = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (f)
            SetFocus(f);
    }
    if (d.style & WS_VISIBLE) {
        // A dialog that was ended during WM_INITDIALOG must not flash up on screen.
        if (Window* x = find(hwnd); x && !x->dlgEnded)
            ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    return hwnd;
}

// Leaves out untouched and returns false when no resource has this name.
bool resolveTemplate(LPCSTR name, DialogDesc& out)
{
    const mfc_res::Dialog* d = mfc_res::findDialog(resName(name));
    if (!d)
        return false;
    out = fromResource(d);
    return true;
}

// Runs until EndDialog marks the window as ended, and returns the stored result, or -1 if the
// window disappeared first. The dialog is left standing for the caller to hide and destroy.
INT_PTR runModal(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return -1;
    // EndDialog may already have been called from WM_INITDIALOG. Entering the loop then would wait
    // for an end that has already happened.
    if (!w->dlgEnded) {
        if (!IsWindowVisible(hwnd))
            ShowWindow(hwnd, SW_SHOWNORMAL);
        QEventLoop loop;
        w = find(hwnd);
        // Leaving exec() is not proof that the dialog ended, so dlgEnded decides and the loop
        // starts again if needed. The window is looked up afresh each time because it may have
        // been destroyed meanwhile.
        while (w && !w->dlgEnded) {
            // EndDialog uses this pointer to stop the loop. It refers to a local object, so it is
            // cleared as soon as exec() returns.
            w->modalLoop = &loop;
            loop.exec();
            w = find(hwnd);
            if (w)
                w->modalLoop = nullptr;
        }
    }
    w = find(hwnd);
    return w ? w->dlgResult : -1;
}

// Runs a dialog modally: the owner is disabled while it runs, then enabled before the
// dialog goes away.
INT_PTR runModalDialog(const DialogDesc& d, HWND parent, DLGPROC proc, LPARAM param, CWnd* wnd)
{
    // The window holding the mouse gives it up, as when any modal window comes up.
    if (HWND c = GetCapture())
        dispatch(c, WM_CANCELMODE, 0, 0);
    // A child window cannot serve as owner, so this climbs to the first ancestor without WS_CHILD.
    // Otherwise just a part of the parent window would be disabled.
    HWND owner = parent;
    while (Window* o = find(owner)) {
        if (!(o->style & WS_CHILD))
            break;
        owner = o->parent;
    }
    bool enableOwner = false;
    // An owner that is already disabled is left alone and not enabled afterwards. With nested
    // dialogs on one owner, the inner one would otherwise unlock it while the outer one is still
    // running.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    DialogDesc hidden = d;
    // Leaves the showing to runModal, which skips it when the dialog has already ended.
    hidden.style &= ~WS_VISIBLE;
    HWND hwnd = createDialog(hidden, owner, proc, param, wnd);
    INT_PTR result = -1;
    if (hwnd) {
        result = runModal(hwnd);
        if (find(hwnd))
            ShowWindow(hwnd, SW_HIDE);
    }
    // Also reached when creation failed, so the owner does not stay disabled. Enabling it before
    // the dialog is destroyed lets activation return to it and not to some other window.
    if (enableOwner && find(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (hwnd && find(hwnd)) {
        // With a CWnd the destruction goes through the object's own DestroyWindow, so an override
        // there takes part.
        if (wnd)
            wnd->DestroyWindow();
        else
            destroyWindow(hwnd);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------- Win32 dialog functions

HWND CreateDialogIndirectParam(HINSTANCE, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!tmpl)
        return nullptr;
    return createDialog(fromTemplate(tmpl), parent, proc, param, nullptr);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!tmpl)
        return -1;
    DialogDesc d = fromTemplate(tmpl);
    // Windows belong to the GUI thread: another thread's dialog runs there (its dialog
    // procedure too) while the caller waits.
    INT_PTR r = -1;
    runOnGuiThread([&] { r = runModalDialog(d, parent, proc, param, nullptr); });
    return r;
}

// Modeless: the dialog outlives the call, and the caller destroys it. Null means an unknown
// template or a failed creation.
HWND CreateDialogParam(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    DialogDesc d;
    if (!resolveTemplate(name, d))
        return nullptr;
    return createDialog(d, parent, proc, param, nullptr);
}

// Returns -1 for an unknown template and for a failed creation, so a dialog procedure should not
// end with -1 as an ordinary result.
INT_PTR DialogBoxParam(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    DialogDesc d;
    if (!resolveTemplate(name, d))
        return -1;
    INT_PTR r = -1;
    runOnGuiThread([&] { r = runModalDialog(d, parent, proc, param, nullptr); });
    return r;
}

// Records the result and wakes the modal loop; it does not destroy the window. Code after the call
// in the same handler still runs with a live dialog, and runModalDialog cleans up once the loop is
// left.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Window* w = find(dialog);
    if (!w)
        return FALSE;
    w->dlgEnded = true;
    w->dlgResult = result;
    // Without a loop the dialog is modeless or still in WM_INITDIALOG. A top-level one is hidden,
    // and runModal later notices dlgEnded.
    if (w->modalLoop)
        w->modalLoop->exit(0);
    else if (w->widget && !(w->style & WS_CHILD))
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The first match in childrenOf order wins, so of several controls sharing an id such as -1 just
// the first can be reached.
HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND c : childrenOf(dialog)) {
        Window* w = find(c);
        if (w && w->id == id)
            return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? w->id : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buf, int max)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // The caller gets an empty string, not old buffer contents, when the control is missing.
        if (buf && max > 0)
            buf[0] = '\0';
        return 0;
    }
    return (UINT)GetWindowText(c, buf, max);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    if (isSigned)
        snprintf(buf, sizeof buf, "%d", (int)value);
    else
        snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

// Accepts a number with blanks around it and nothing else: "12 " gives 12, while "12a", empty text
// and out-of-range values give 0. Because 0 is also a valid number, translated is what tells
// success from failure.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[64];
    if (translated)
        *translated = FALSE;
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    GetWindowText(c, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return 0;
    char* end;
    // strtoll reports overflow solely through errno and does not clear an earlier error.
    errno = 0;
    long long v = isSigned ? strtoll(p, &end, 10) : (long long)strtoull(p, &end, 10);
    while (*end == ' ' || *end == '\t')
        ++end;
    // The explicit test for a minus is needed because strtoull accepts "-1" and wraps it to a huge
    // value. Text with no digits leaves end at its first character, so the first condition catches
    // it.
    if (*end || errno == ERANGE || (!isSigned && *p == '-') || (isSigned && (v < INT32_MIN || v > INT32_MAX))
        || (!isSigned && (unsigned long long)v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return (UINT)v;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? sendMessage(c, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    sendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? (UINT)sendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

// Covers the ids from first to last inclusive. Ids without a control are passed over, and a check
// value outside the range clears the whole set.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Walks the children in childrenOf order, wrapping at the ends, to the next one that is a visible,
// enabled tab stop. A control that is not among the children counts as no start. If nothing
// qualifies, control itself comes back, which may be null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = childrenOf(dialog);
    if (kids.empty())
        return nullptr;
    auto usable = [](HWND h) {
        Window* w = find(h);
        return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
    };
    int n = (int)kids.size();
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == control)
            start = i;
    for (int k = 1; k <= n; ++k) {
        // Without a start the walk begins at the first child, or the last when going back. The
        // double modulo keeps the index positive: from 0 of 4 going back, (-1 % 4 + 4) % 4 is 3.
        // At k == n the start itself is tried.
        int i = start < 0 ? (previous ? n - k : k - 1) : ((start + (previous ? -k : k)) % n + n) % n;
        if (usable(kids[i]))
            return kids[i];
    }
    return control;
}

// Moves within one group, as arrow keys do among radio buttons. For children G A B H, where G and
// H carry WS_GROUP, the group of B is G A B, and the next item after B wraps to G.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = childrenOf(dialog);
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end())
        return nullptr;
    // The group around control: from its WS_GROUP start to the next WS_GROUP.
    auto first = it;
    // Stops on the WS_GROUP control, which belongs to the group, or at the first child if there is
    // none. The search for last ends just before the next group's opener.
    while (first != kids.begin() && !(find(*first) && (find(*first)->style & WS_GROUP)))
        --first;
    auto last = it + 1;
    while (last != kids.end() && !(find(*last) && (find(*last)->style & WS_GROUP)))
        ++last;
    std::vector<HWND> group(first, last);
    int n = (int)group.size();
    int at = (int)(std::find(group.begin(), group.end(), control) - group.begin());
    for (int k = 1; k <= n; ++k) {
        int i = ((at + (previous ? -k : k)) % n + n) % n;
        Window* w = find(group[i]);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return group[i];
    }
    return control;
}

BOOL MapDialogRect(HWND dialog, LPRECT r)
{
    Window* w = find(dialog);
    if (!w || !r)
        return FALSE;
    // The four edges are scaled separately, whereas mapRect scales widths. With baseX 6, edges 1
    // and 2 become 2 and 3, a width of 1, but mapRect turns a width of 1 into 2.
    r->left = MulDiv(r->left, w->baseX, 4);
    r->right = MulDiv(r->right, w->baseX, 4);
    r->top = MulDiv(r->top, w->baseY, 8);
    r->bottom = MulDiv(r->bottom, w->baseY, 8);
    return TRUE;
}

// Low word horizontal, high word vertical: the same 8 by 16 that baseUnits gives a dialog without
// a font.
LONG GetDialogBaseUnits()
{
    return MAKELONG(8, 16);
}

// Consumes Enter and Escape for the dialog and its descendants. TRUE means the caller must not
// dispatch the message further. Other keys, Tab included, return FALSE here.
BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    // One test serves both messages because the character codes of Enter and Escape equal their
    // virtual key codes.
    if (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)
        return FALSE;
    HWND focus = msg->hwnd;
    // The focused control may claim the key for itself, as a multi-line edit does with Enter.
    LRESULT code = focus ? dispatch(focus, WM_GETDLGCODE, msg->wParam, (LPARAM)msg) : 0;
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return FALSE;
    if (msg->message == WM_CHAR)
        return TRUE; // the key's WM_KEYDOWN already did the work
    if (msg->wParam == VK_ESCAPE) {
        // Sent even if the dialog has no Cancel button; lParam is null then, and the command still
        // reaches the IDCANCEL handler.
        dispatch(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return TRUE;
    }
    // Enter: the focused push button, else the default button.
    if (focus != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
        dispatch(dialog, WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(focus), BN_CLICKED), (LPARAM)focus);
        return TRUE;
    }
    LRESULT def = dispatch(dialog, DM_GETDEFID, 0, 0);
    // The reply packs a marker in the high word and the id in the low word. Without the marker
    // Enter means IDOK.
    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    HWND button = GetDlgItem(dialog, id);
    // A disabled default button swallows Enter. A button that does not exist does not: the command
    // is sent with a null handle.
    if (button && !IsWindowEnabled(button))
        return TRUE;
    dispatch(dialog, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)button);
    return TRUE;
}

// ---------------------------------------------------------------- CDialog

namespace
{
// The dialog procedure behind CDialog windows. OnInitDialog's result becomes the answer to
// WM_INITDIALOG, by which createDialog decides whether to set the focus; 1 asks for the default
// focus when no CDialog is attached. Other messages return 0, meaning not handled.
INT_PTR afxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CDialog* dlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hwnd));
        return dlg ? dlg->OnInitDialog() : 1;
    }
    return 0;
}
} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(LPCTSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName)
    , m_pParentWnd(parent)
{
    // The name argument may be a number in pointer form. It must not be read as a string then, so
    // the number is also kept on its own.
    if (IS_INTRESOURCE(templateName))
        m_nTemplateId = (UINT)(uintptr_t)templateName;
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId))
    , m_pParentWnd(parent)
    , m_nTemplateId(templateId)
{
}

// Destroys a window that is still open. The derived part of the object is already gone here, so
// virtual calls made meanwhile end at CDialog's versions.
CDialog::~CDialog()
{
    if (m_hWnd && find(m_hWnd))
        DestroyWindow();
}

// Stores the template for a later DoModal, which parses it; the memory has to stay valid until
// then. Clearing the name also makes ExecuteDlgInit skip the resource's initial data.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent)
{
    m_lpDialogTemplate = tmpl;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = parent;
    return TRUE;
}

// Picks the given parent, else the main window if it is visible, else none. A hidden main window
// is passed over, as it would make a poor anchor for a dialog.
static HWND ownerFor(CWnd* parent)
{
    if (parent && parent->m_hWnd)
        return parent->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && IsWindowVisible(main->m_hWnd))
        return main->m_hWnd;
    return nullptr;
}

INT_PTR CDialog::DoModal()
{
    DialogDesc d;
    // An in-memory template takes precedence over a named one. With neither, or with an unknown
    // name, nothing is opened and the result is -1.
    if (m_lpDialogTemplate)
        d = fromTemplate(m_lpDialogTemplate);
    else if (!m_lpszTemplateName || !resolveTemplate(m_lpszTemplateName, d))
        return -1;
    INT_PTR r = -1;
    runOnGuiThread([&] { r = runModalDialog(d, ownerFor(m_pParentWnd), afxDlgProc, 0, this); });
    // runModalDialog normally has destroyed the window by now; this catches one that is left. With
    // m_hWnd reset, the same object can run DoModal again.
    if (m_hWnd && find(m_hWnd))
        DestroyWindow();
    m_hWnd = nullptr;
    return r;
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    if (IS_INTRESOURCE(templateName))
        m_nTemplateId = (UINT)(uintptr_t)templateName;
    // A null argument keeps the parent given to the constructor.
    if (parent)
        m_pParentWnd = parent;
    DialogDesc d;
    if (!resolveTemplate(templateName, d))
        return FALSE;
    // A child dialog needs the real parent and must not fall back to the main window, which
    // ownerFor would do.
    HWND owner
        = (d.style & WS_CHILD) ? (m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) : ownerFor(m_pParentWnd);
    HWND h = createDialog(d, owner, afxDlgProc, 0, this);
    return h != nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCE(templateId), parent);
}

// Same owner rules as Create, but tmpl is parsed at once and so must not be null.
BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent, void*)
{
    if (parent)
        m_pParentWnd = parent;
    DialogDesc d = fromTemplate(tmpl);
    HWND owner
        = (d.style & WS_CHILD) ? (m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) : ownerFor(m_pParentWnd);
    return createDialog(d, owner, afxDlgProc, 0, this) != nullptr;
}

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

void CDialog::NextDlgCtrl() const
{
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next)
        ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const
{
    HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (prev)
        ::SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->m_hWnd) {
        ::SetFocus(control->m_hWnd);
        Window* w = find(control->m_hWnd);
        // An edit control reached this way has its whole text selected (0 to -1), so typing
        // replaces it.
        if (w && w->cls == &editClass)
            sendMessage(control->m_hWnd, EM_SETSEL, 0, -1);
    }
}

void CDialog::SetDefID(UINT id)
{
    SendMessage(DM_SETDEFID, id);
}
// Returns the raw reply, with the DC_HASDEFID marker in the high word, so the id has to be taken
// from the low word.
DWORD CDialog::GetDefID() const
{
    return (DWORD)SendMessage(DM_GETDEFID);
}
BOOL CDialog::MapDialogRect(LPRECT rect) const
{
    return ::MapDialogRect(m_hWnd, rect);
}

// Does not call OnInitDialog itself. afxDlgProc does that, and a second call here would initialise
// the dialog twice.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return Default();
}

BOOL CDialog::OnInitDialog()
{
    // The order matters: list and combo entries from the resource must exist before UpdateData
    // selects among them by index or string.
    ExecuteDlgInit(m_lpszTemplateName);
    if (!UpdateData(FALSE))
        EndDialog(-1);
    return TRUE;
}

// Sends the stored initial messages, such as list entries, to their controls. Templates without a
// numeric id have no such data, which counts as success.
BOOL CDialog::ExecuteDlgInit(LPCTSTR templateName)
{
    if (!templateName || !IS_INTRESOURCE(templateName))
        return TRUE;
    const mfc_res::DlgInitEntry* entries[512];
    int n = mfc_res::findDlgInit((uint32_t)(uintptr_t)templateName, entries, 512);
    for (int i = 0; i < n; ++i)
        ::SendDlgItemMessage(m_hWnd, entries[i]->controlId, entries[i]->message, 0, (LPARAM)entries[i]->text);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open so the user can correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
void CDialog::OnSetFont(CFont*)
{
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Messages can still arrive after the window is gone. FALSE lets them take the normal path.
    if (!m_hWnd || !find(m_hWnd))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------- data exchange

CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate)
    , m_pDlgWnd(dlgWnd)
{
}

// Finds the control and remembers it, so that a later Fail knows where to put the focus. Does not
// return when the control is missing: it throws.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!h) {
        // A programming error: the dialog has no such control.
        fprintf(stderr, "dialog data exchange: no control %d\n", id);
        AfxThrowNotSupportedException();
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Returns the user to the control last prepared and abandons the exchange by throwing, so later
// DDX and DDV calls in the same pass do not run. While loading values into the controls it does
// nothing.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate)
        return;
    if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            sendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace
{
// The count n + 1 leaves room for the terminator. ReleaseBuffer then measures the text again, in
// case fewer characters arrived than announced.
CString controlText(HWND h)
{
    CString s;
    int n = GetWindowTextLength(h);
    GetWindowText(h, s.GetBufferSetLength(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

// The message comes first because Fail throws while saving. After it the focus returns to the
// faulty control.
void failWith(CDataExchange* dx, const char* text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    dx->Fail();
}

// Trims blanks and requires the rest to be one complete number: " 42 " gives 42, while "4x" and
// blank text fail. On failure out keeps its old value, so a rejected entry does not overwrite the
// member variable.
template <typename T> bool parseNumber(const CString& text, T& out, bool isUnsigned)
{
    std::string s = text.str();
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return false;
    size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
    if (isUnsigned && s[0] == '-')
        return false;
    char* end;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
        double v = strtod(s.c_str(), &end);
        if (*end || errno == ERANGE)
            return false;
        out = (T)v;
    } else {
        long long v = strtoll(s.c_str(), &end, 10);
        // Checks the range of T before narrowing. Clamping negatives to 0 first allows the upper
        // bound to be compared as unsigned: for a UINT, 5000000000 exceeds 4294967295 and is
        // refused.
        if (*end || errno == ERANGE || v < (long long)std::numeric_limits<T>::min()
            || (unsigned long long)std::max(v, 0LL) > (unsigned long long)std::numeric_limits<T>::max())
            return false;
        out = (T)v;
    }
    return true;
}
} // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = controlText(h);
    else
        SetWindowText(h, value);
}

// While saving, a failed parse throws from failWith and leaves value unchanged.
void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        if (!parseNumber(controlText(h), value, false))
            failWith(dx, "Please enter an integer.");
    } else {
        CString s;
        s.Format("%d", value);
        SetWindowText(h, s);
    }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        if (!parseNumber(controlText(h), value, true))
            failWith(dx, "Please enter a positive integer.");
    } else {
        CString s;
        s.Format("%u", value);
        SetWindowText(h, s);
    }
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        // Goes through an int, so the accepted range is that of int even where long is wider.
        int v;
        if (!parseNumber(controlText(h), v, false))
            failWith(dx, "Please enter an integer.");
        else
            value = v;
    } else {
        CString s;
        s.Format("%ld", value);
        SetWindowText(h, s);
    }
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        if (!parseNumber(controlText(h), value, false))
            failWith(dx, "Please enter a number.");
    } else {
        CString s;
        // DBL_DIG is the number of digits a double reliably holds, so 0.1 appears as 0.1 and not
        // 0.10000000000000001.
        s.Format("%.*g", DBL_DIG, value);
        SetWindowText(h, s);
    }
}

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        if (!parseNumber(controlText(h), value, false))
            failWith(dx, "Please enter a number.");
    } else {
        CString s;
        // With FLT_DIG digits the noise from widening is not shown: 0.1f is about
        // 0.100000001490116 as a double, but appears as 0.1.
        s.Format("%.*g", FLT_DIG, (double)value);
        SetWindowText(h, s);
    }
}

// maxLen is the size of the buffer including the terminator, so at most maxLen - 1 characters are
// read.
void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLen)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        GetWindowText(h, value, maxLen);
    else
        SetWindowText(h, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = (int)sendMessage(h, BM_GETCHECK, 0, 0);
    else
        sendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

// Exchanges a group of radio buttons with a zero-based index; id names the group's first button.
// Radio buttons alone are counted: for radio A, a label, radio B, radio C, value 2 means C. Saving
// yields -1 if none is checked, and loading -1 clears the group.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    HWND dialog = GetParent(h);
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    bool first = true;
    for (HWND c : childrenOf(dialog)) {
        if (first && c != h)
            continue;
        Window* w = find(c);
        if (!w)
            continue;
        // The next WS_GROUP control ends the group. The first button normally carries that bit
        // itself, so it is exempt.
        if (!first && (w->style & WS_GROUP))
            break;
        first = false;
        UINT t = w->style & BS_TYPEMASK;
        if (w->cls != &buttonClass || (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (sendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            sendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = (int)sendMessage(h, CB_GETCURSEL, 0, 0);
    else
        sendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// CB_SELECTSTRING matches by prefix, so "Ab" can select "Abc". If nothing matches, the text is put
// into the control directly.
void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = controlText(h);
    } else if (sendMessage(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == CB_ERR) {
        SetWindowText(h, value);
    }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = controlText(h);
    } else {
        // The start index -1 searches the whole list, and a full match is required, unlike in
        // DDX_CBString.
        LRESULT i = sendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
        if (i == CB_ERR)
            SetWindowText(h, value);
        else
            sendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = (int)sendMessage(h, LB_GETCURSEL, 0, 0);
    else
        sendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int i = (int)sendMessage(h, LB_GETCURSEL, 0, 0);
        value.Empty();
        // With no selection the index is negative, and value stays empty.
        if (i >= 0) {
            int n = (int)sendMessage(h, LB_GETTEXTLEN, (WPARAM)i, 0);
            sendMessage(h, LB_GETTEXT, (WPARAM)i, (LPARAM)value.GetBufferSetLength(n));
            value.ReleaseBuffer();
        }
    } else {
        sendMessage(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs again on each UpdateData, in both directions, but a window may be
    // subclassed just once. An attached control is therefore skipped.
    if (control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h))
        AfxThrowNotSupportedException();
}

// Both bounds are allowed values. Call it right after the DDX call for the same control, since
// Fail returns the focus to whichever control was prepared last.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %d and %d.", minVal, maxVal);
    failWith(dx, text);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal)
{
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %u and %u.", minVal, maxVal);
    failWith(dx, text);
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal)
{
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %ld and %ld.", minVal, maxVal);
    failWith(dx, text);
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal)
{
    // Written as "inside the range" so that a NaN, which fails both comparisons, is rejected.
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter a number between %.*g and %.*g.", DBL_DIG, minVal, DBL_DIG, maxVal);
    failWith(dx, text);
}

// Works in both directions: loading limits what can be typed, and saving checks the length. It
// relies on the preceding DDX_Text having prepared the same edit control.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (!dx->m_bSaveAndValidate) {
        if (dx->m_hWndLastControl && dx->m_bEditLastControl)
            sendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)maxChars, 0);
        return;
    }
    if (value.GetLength() <= maxChars)
        return;
    CString text;
    text.Format("Please enter no more than %d characters.", maxChars);
    failWith(dx, text);
}
