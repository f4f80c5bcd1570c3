// Combo boxes ("ComboBox"): drop-down lists with or without an edit field, with CB_* messages
// and CBN_* notifications, and the class library's CComboBox.
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <cstring>

namespace mfc_internal
{

namespace
{

// Kept apart from Qt::UserRole, the default role of itemData(), where the application's own item
// data lies.
const int RoleHeight = Qt::UserRole + 1; // an owner-drawn item's measured height

bool ownerDrawn(const Window* w)
{
    return w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
}

// The height of owner-drawn items: asked of the parent (WM_MEASUREITEM, reflected to
// CComboBox::MeasureItem) once for all items of a fixed combo, once per item of a variable one.
int itemHeight(HWND hwnd, int item)
{
    Window* w = find(hwnd);
    auto* c = w ? qobject_cast<QComboBox*>(w->widget.data()) : nullptr;
    if (!c)
        return 16;
    bool variable = w->style & CBS_OWNERDRAWVARIABLE;
    // A height once known is not asked for again. CB_SETITEMHEIGHT writes to the same two places,
    // so a height set by the program spares the parent the question.
    QVariant known = variable ? c->itemData(item, RoleHeight) : c->property("itemHeight");
    if (known.isValid())
        return known.toInt();
    MEASUREITEMSTRUCT mis {};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = (UINT)w->id;
    // In a fixed combo one answer serves every item, so the question names item 0 and carries no
    // item data.
    mis.itemID = variable ? (UINT)item : 0;
    mis.itemWidth = (UINT)c->width();
    // The font's height is filled in beforehand and stands if the parent leaves the field alone.
    mis.itemHeight = (UINT)c->fontMetrics().height();
    mis.itemData = variable ? (ULONG_PTR)c->itemData(item).toLongLong() : 0;
    if (w->parent)
        dispatch(w->parent, WM_MEASUREITEM, (WPARAM)w->id, (LPARAM)&mis);
    // The parent's handler may have destroyed the combo; c must not be touched again until the
    // handle is found to be valid.
    if (!find(hwnd))
        return 16;
    // An answer of 0 becomes 1, so a row never vanishes.
    int h = std::max(1, (int)mis.itemHeight);
    if (variable)
        c->setItemData(item, h, RoleHeight);
    else
        c->setProperty("itemHeight", h);
    return h;
}

// An owner-drawn item (-1: the empty selection field) drawn by the parent (WM_DRAWITEM,
// reflected to CComboBox::DrawItem) into an image of its size.
QImage drawnItem(HWND hwnd, int item, QSize size, UINT state)
{
    Window* w = find(hwnd);
    auto* c = w ? qobject_cast<QComboBox*>(w->widget.data()) : nullptr;
    // Callers test for the null image and then draw nothing.
    if (!c || size.isEmpty() || !w->parent)
        return QImage();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(size.width(), size.height(), 1, 32, nullptr);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    HFONT font = w->font ? w->font : fontHandle(c->font());
    HGDIOBJ oldFont = SelectObject(dc, font);
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = (UINT)w->id;
    // For the empty selection field -1 becomes 0xFFFFFFFF, the value by which a handler knows that
    // there is no item.
    dis.itemID = (UINT)item;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state | ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = RECT { 0, 0, size.width(), size.height() };
    dis.itemData = item >= 0 ? (ULONG_PTR)c->itemData(item).toLongLong() : 0;
    dispatch(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
    // The old objects go back first, because a bitmap still selected into a device context cannot
    // be deleted; the picture is taken before the bitmap goes.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    QImage img = qtImage(bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    return img;
}

// The drop-down list of an owner-drawn combo: sizes and pictures from the parent.
class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    // Holds the handle and not the record, so sizes and pictures are looked up afresh at each
    // call.
    OwnerDrawDelegate(HWND hwnd, QObject* parent)
        : QStyledItemDelegate(parent)
        , hwnd_(hwnd)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(option.rect.width(), itemHeight(hwnd_, index.row()));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        QImage img = drawnItem(hwnd_, index.row(), option.rect.size(), state);
        if (!img.isNull())
            p->drawImage(option.rect.topLeft(), img);
    }

private:
    HWND hwnd_;
};

class ComboBox : public Host<QComboBox>
{
public:
    using Host::Host;
    void paintEvent(QPaintEvent* e) override
    {
        // Qt draws the frame and the arrow first; the parent's picture then covers the edit field
        // area alone. With nothing selected currentIndex() is -1 and the parent draws an empty
        // field.
        Host::paintEvent(e);
        if (!rec_ || !ownerDrawn(rec_))
            return;
        // The selection field is the parent's to draw too.
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        UINT state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0);
        QImage img = drawnItem(rec_->hwnd, currentIndex(), field.size(), state);
        if (!img.isNull()) {
            QPainter p(this);
            p.drawImage(field.topLeft(), img);
        }
    }
    void showPopup() override
    {
        // The notice goes out before the list opens, so a parent can still fill the list in its
        // CBN_DROPDOWN handler.
        if (rec_)
            notifyParent(rec_, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // Here the order is reversed: the parent hears CBN_CLOSEUP once the list is closed.
        QComboBox::hidePopup();
        if (rec_)
            notifyParent(rec_, CBN_CLOSEUP);
    }
};

QWidget* makeComboBox(Window* w)
{
    auto* c = new ComboBox(w);
    // The low two bits hold the kind: 1 is CBS_SIMPLE, 2 CBS_DROPDOWN and 3 CBS_DROPDOWNLIST. The
    // first two get an edit field.
    UINT ct = w->style & 3;
    c->setEditable(ct == CBS_DROPDOWN || ct == CBS_SIMPLE);
    // Otherwise Return in the edit field would add the typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    HWND h = w->hwnd;
    if (ownerDrawn(w))
        c->setItemDelegate(new OwnerDrawDelegate(h, c));
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so CB_SETCURSEL
    // tells the parent nothing.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated),
        [h](int) { notifyParentTwice(h, CBN_SELCHANGE, CBN_SELENDOK); });
    // textEdited likewise reports typing but not text set by the program.
    if (c->lineEdit())
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited,
            [h] { notifyParentTwice(h, CBN_EDITUPDATE, CBN_EDITCHANGE); });
    return c;
}

void applyComboBoxStyle(Window* w)
{
    w->widget->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

void comboBoxFocusChanged(Window* w, bool gained)
{
    notifyParent(w, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

LRESULT comboProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* c = qobject_cast<QComboBox*>(w->widget.data());
    if (!c)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    auto items = [c] {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    // Changes made by a message raise no signals from the box. Cases that open the list, ask the
    // parent or fall back to the default unblock first, since signals must get through there.
    QSignalBlocker block(c);
    switch (msg) {
    case WM_SETTEXT:
        if (c->isEditable())
            c->setEditText(qs(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    case WM_GETTEXT:
        // A list without a selection reads as empty text.
        return (LRESULT)copyText(c->isEditable() || c->currentIndex() >= 0 ? c->currentText() : QString(),
            reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        // Counts the bytes of the converted text, which can differ from the number of characters
        // in the QString.
        return (LRESULT)us(c->currentIndex() >= 0 || c->isEditable() ? c->currentText() : QString()).size();
    case CB_ADDSTRING:
    // With CBS_SORT an added string goes to its sorted place, but CB_INSERTSTRING ignores the
    // sorting. An index outside the list, such as -1, appends.
    case CB_INSERTSTRING: {
        // Owner-drawn items without strings keep lParam as their data.
        bool data = ownerDrawn(w) && !(w->style & CBS_HASSTRINGS);
        QString s = data ? QString() : qs(reinterpret_cast<const char*>(lParam));
        int i = (int)(intptr_t)wParam;
        if (msg == CB_ADDSTRING)
            i = (w->style & CBS_SORT) && !data ? sortedIndex(items(), s) : c->count();
        else if (i < 0 || i > c->count())
            i = c->count();
        int cur = c->currentIndex();
        c->insertItem(i, s);
        if (data)
            c->setItemData(i, QVariant((qlonglong)lParam));
        // Qt selects the first item put into an empty list; this restores the state of no
        // selection.
        if (cur < 0)
            c->setCurrentIndex(-1);
        return i;
    }
    case CB_DELETESTRING:
        if ((int)wParam < 0 || (int)wParam >= c->count())
            return CB_ERR;
        c->removeItem((int)wParam);
        return c->count();
    case CB_RESETCONTENT:
        c->clear();
        if (c->isEditable())
            c->setEditText(QString());
        return 0;
    case CB_GETCOUNT:
        return c->count();
    case CB_GETCURSEL:
        return c->currentIndex();
    // -1 is the usual way to clear the selection; the answer is then CB_ERR although the clearing
    // has been done.
    case CB_SETCURSEL: {
        int i = (int)(intptr_t)wParam;
        if (i < 0 || i >= c->count()) {
            c->setCurrentIndex(-1);
            return CB_ERR;
        }
        c->setCurrentIndex(i);
        return i;
    }
    case CB_GETLBTEXT: {
        int i = (int)wParam;
        if (i < 0 || i >= c->count())
            return CB_ERR;
        // The terminator is copied but not counted: "abc" writes 4 bytes and returns 3. The
        // caller's buffer must hold CB_GETLBTEXTLEN + 1 bytes.
        std::string s = us(c->itemText(i));
        if (lParam)
            memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return (LRESULT)s.size();
    }
    case CB_GETLBTEXTLEN: {
        int i = (int)wParam;
        if (i < 0 || i >= c->count())
            return CB_ERR;
        return (LRESULT)us(c->itemText(i)).size();
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return findItem(items(), qs(reinterpret_cast<const char*>(lParam)), (int)(intptr_t)wParam,
            msg == CB_FINDSTRINGEXACT);
    // A search without a match leaves the selection as it was.
    case CB_SELECTSTRING: {
        int i = findItem(items(), qs(reinterpret_cast<const char*>(lParam)), (int)(intptr_t)wParam, false);
        if (i >= 0)
            c->setCurrentIndex(i);
        return i;
    }
    case CB_GETITEMDATA: {
        int i = (int)wParam;
        if (i < 0 || i >= c->count())
            return CB_ERR;
        // An item that was never given data reads as 0.
        return (LRESULT)c->itemData(i).toLongLong();
    }
    case CB_SETITEMDATA: {
        int i = (int)wParam;
        if (i < 0 || i >= c->count())
            return CB_ERR;
        c->setItemData(i, QVariant((qlonglong)lParam));
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        block.unblock();
        if (wParam)
            c->showPopup();
        else
            c->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->view() && c->view()->isVisible();
    case CB_LIMITTEXT:
        // 0 lifts the limit to 32767, the longest text a QLineEdit takes by default.
        if (c->lineEdit())
            c->lineEdit()->setMaxLength(wParam ? (int)wParam : 32767);
        return TRUE;
    case CB_SETEDITSEL:
        // lParam packs start and end, while Qt wants start and length: 2 and 5 select three
        // characters.
        if (c->lineEdit())
            c->lineEdit()->setSelection(LOWORD(lParam), HIWORD(lParam) - LOWORD(lParam));
        return TRUE;
    case CB_GETEDITSEL:
        if (c->lineEdit()) {
            // selectionStart() is -1 when nothing is selected, and both ends are then reported as
            // 0.
            int a = c->lineEdit()->selectionStart();
            return MAKELONG(a < 0 ? 0 : a, a < 0 ? 0 : a + c->lineEdit()->selectedText().size());
        }
        return CB_ERR;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam)
            GetWindowRect(hwnd, reinterpret_cast<LPRECT>(lParam));
        return TRUE;
    case CB_SETITEMHEIGHT:
        // Stores the height where itemHeight looks for it; a negative index is ignored.
        if (ownerDrawn(w) && (int)wParam >= 0) {
            if (w->style & CBS_OWNERDRAWVARIABLE)
                c->setItemData((int)wParam, (int)lParam, RoleHeight);
            else
                c->setProperty("itemHeight", (int)lParam);
        }
        return 0;
    case CB_GETITEMHEIGHT:
        if (ownerDrawn(w) && (int)wParam >= 0 && (int)wParam < c->count()) {
            // itemHeight may have to ask the parent, whose handler can send messages back to this
            // box.
            block.unblock();
            return itemHeight(hwnd, (int)wParam);
        }
        return c->fontMetrics().height();
    case CB_SETDROPPEDWIDTH:
        if (c->view())
            c->view()->setMinimumWidth((int)wParam);
        // The list is not narrower than the box: asking for 80 on a box 120 wide answers 120.
        return c->view() ? std::max((int)wParam, c->width()) : CB_ERR;
    case CB_GETDROPPEDWIDTH:
        return c->view() ? std::max(c->view()->minimumWidth(), c->width()) : CB_ERR;
    case WM_GETDLGCODE:
        // Keeps the arrow keys and typed characters from being used for dialog navigation.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    default:
        block.unblock();
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

const char* const comboBoxNames[] = { "combobox", nullptr };

} // namespace

const ControlClass comboBoxClass { Kind::ComboBox, comboBoxNames, recordProc<comboProc>, CS_DBLCLKS,
    makeComboBox, applyComboBoxStyle, newTemporary<CComboBox>, comboBoxFocusChanged, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}
// With this empty version the height that itemHeight filled in, that of the font, stands.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return mfc_internal::reflectOwnerDraw(this, message, wParam, lParam, result);
}
