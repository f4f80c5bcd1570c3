// Combo boxes ("ComboBox"): drop-down lists with or without an edit field, with CB_* messages
// and CBN_* notifications, and the class library's CComboBox.
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <cstring>

namespace mfc_internal
{

namespace
{

class ComboBox : public Host<QComboBox>
{
public:
    using Host::Host;
    void showPopup() override
    {
        if (rec_)
            notifyParent(rec_, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (rec_)
            notifyParent(rec_, CBN_CLOSEUP);
    }
};

QWidget* makeComboBox(Window* w)
{
    auto* c = new ComboBox(w);
    UINT ct = w->style & 3;
    c->setEditable(ct == CBS_DROPDOWN || ct == CBS_SIMPLE);
    c->setInsertPolicy(QComboBox::NoInsert);
    HWND h = w->hwnd;
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated),
        [h](int) { notifyParentTwice(h, CBN_SELCHANGE, CBN_SELENDOK); });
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
    QSignalBlocker block(c);
    switch (msg) {
    case WM_SETTEXT:
        if (c->isEditable())
            c->setEditText(qs(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    case WM_GETTEXT:
        return (LRESULT)copyText(c->isEditable() || c->currentIndex() >= 0 ? c->currentText() : QString(),
            reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)us(c->currentIndex() >= 0 || c->isEditable() ? c->currentText() : QString()).size();
    case CB_ADDSTRING: {
        QString s = qs(reinterpret_cast<const char*>(lParam));
        int i = (w->style & CBS_SORT) ? sortedIndex(items(), s) : c->count();
        int cur = c->currentIndex();
        c->insertItem(i, s);
        if (cur < 0)
            c->setCurrentIndex(-1);
        return i;
    }
    case CB_INSERTSTRING: {
        int i = (int)(intptr_t)wParam;
        if (i < 0 || i > c->count())
            i = c->count();
        int cur = c->currentIndex();
        c->insertItem(i, qs(reinterpret_cast<const char*>(lParam)));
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
        if (c->lineEdit())
            c->lineEdit()->setMaxLength(wParam ? (int)wParam : 32767);
        return TRUE;
    case CB_SETEDITSEL:
        if (c->lineEdit())
            c->lineEdit()->setSelection(LOWORD(lParam), HIWORD(lParam) - LOWORD(lParam));
        return TRUE;
    case CB_GETEDITSEL:
        if (c->lineEdit()) {
            int a = c->lineEdit()->selectionStart();
            return MAKELONG(a < 0 ? 0 : a, a < 0 ? 0 : a + c->lineEdit()->selectedText().size());
        }
        return CB_ERR;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam)
            GetWindowRect(hwnd, reinterpret_cast<LPRECT>(lParam));
        return TRUE;
    case CB_SETITEMHEIGHT:
    case CB_GETITEMHEIGHT:
        return c->fontMetrics().height();
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    default:
        block.unblock();
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

const char* const comboBoxNames[] = { "combobox", "comboboxex32", nullptr };

} // namespace

const ControlClass comboBoxClass { Kind::ComboBox, comboBoxNames, recordProc<comboProc>, CS_DBLCLKS,
    makeComboBox, applyComboBoxStyle, newTemporary<CComboBox>, comboBoxFocusChanged, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return mfc_internal::reflectOwnerDraw(this, message, wParam, lParam, result);
}
