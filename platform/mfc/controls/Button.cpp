// Buttons ("Button"): push, default, check, three-state, radio, group and owner-drawn
// buttons, with BM_* messages and BN_* notifications, and the class library's CButton.
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace mfc_internal
{

namespace
{

// Push, default and owner-drawn buttons, and types that makeButton does not list elsewhere.
class PushButton : public Host<QPushButton>
{
public:
    using Host::Host;

protected:
    // QAbstractButton calls this on a click, before it emits clicked; the empty body leaves a push
    // button with no check state to change.
    void nextCheckState() override { }
};

// A button takes clicks anywhere in its window, as on the original platform.
#define WHOLE_WINDOW_HIT                                                                                     \
    bool hitButton(const QPoint& pos) const override                                                         \
    {                                                                                                        \
        return rect().contains(pos);                                                                         \
    }

// Only the automatic types change on a click. BS_CHECKBOX and BS_3STATE keep their mark until the
// program sends BM_SETCHECK, typically in answer to BN_CLICKED.
class CheckButton : public Host<QCheckBox>
{
public:
    using Host::Host;

protected:
    WHOLE_WINDOW_HIT
    void nextCheckState() override
    {
        if (!rec_)
            return;
        UINT type = rec_->style & BS_TYPEMASK;
        // BS_AUTO3STATE goes from unchecked to checked, then to partly checked, then back to
        // unchecked. Qt's own tristate step would pass through partly checked first, so the order
        // is spelled out here.
        if (type == BS_AUTOCHECKBOX)
            setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        else if (type == BS_AUTO3STATE)
            setCheckState(checkState() == Qt::Unchecked ? Qt::Checked
                    : checkState() == Qt::Checked       ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
    }
};

bool isRadio(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// The radio buttons of one group: from the group's first control (WS_GROUP) to the next.
std::vector<Window*> radioGroup(Window* w)
{
    // Groups follow the order of this list, so the order in which childrenOf gives the siblings
    // decides which radio buttons belong together.
    std::vector<HWND> sibs = childrenOf(w->parent);
    auto it = std::find(sibs.begin(), sibs.end(), w->hwnd);
    // A window not found among its parent's children is treated as a group of one.
    if (it == sibs.end())
        return { w };
    auto first = it;
    // Steps back to the nearest control with WS_GROUP, w itself included, or to the first sibling
    // if none has it. With A (WS_GROUP), B, C, D (WS_GROUP) and w = C this stops at A, and the
    // loop below collects A, B and C and ends at D.
    while (first != sibs.begin()) {
        Window* x = find(*first);
        if (x && (x->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<Window*> out;
    for (auto i = first; i != sibs.end(); ++i) {
        Window* x = find(*i);
        if (!x)
            continue;
        // The first control usually carries WS_GROUP itself, so it must not end the group it
        // opens.
        if (i != first && (x->style & WS_GROUP))
            break;
        UINT t = x->style & BS_TYPEMASK;
        // Other kinds of control inside the group are passed over without ending it.
        if (x->cls == &buttonClass && isRadio(t))
            out.push_back(x);
    }
    return out;
}

class RadioButton : public Host<QRadioButton>
{
public:
    using Host::Host;

protected:
    WHOLE_WINDOW_HIT
    void nextCheckState() override
    {
        // BS_RADIOBUTTON leaves its mark to the program; the automatic type alone moves the mark
        // within its group.
        if (!rec_ || (rec_->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON)
            return;
        for (Window* x : radioGroup(rec_))
            if (x != rec_ && x->widget)
                if (auto* b = qobject_cast<QAbstractButton*>(x->widget.data())) {
                    // The others lose their mark silently, so a click on one radio button raises
                    // no signals from its neighbours.
                    QSignalBlocker block(b);
                    b->setChecked(false);
                }
        setChecked(true);
    }
};

class GroupBox : public Host<QGroupBox>
{
public:
    using Host::Host;
};

// Keeps the handle last given to BM_SETIMAGE so that it can be handed back; the widget shows a
// pixmap made from it. Nothing here deletes the handle.
struct ButtonData : ControlData {
    HANDLE image = nullptr;
};

QWidget* makeButton(Window* w)
{
    QWidget* q = nullptr;
    UINT type = w->style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        auto* b = new CheckButton(w);
        // BM_SETCHECK accepts BST_INDETERMINATE only on a box made tristate here.
        b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        q = b;
    } else if (isRadio(type)) {
        auto* b = new RadioButton(w);
        // Qt's own exclusion would take in the radio buttons under one parent and ignore WS_GROUP,
        // so it is off and RadioButton::nextCheckState clears the group instead.
        b->setAutoExclusive(false);
        q = b;
    } else if (type == BS_GROUPBOX) {
        q = new GroupBox(w);
    } else {
        auto* b = new PushButton(w);
        // In a dialog Qt would otherwise let a push button become the default when it gets the
        // focus; here BS_DEFPUSHBUTTON decides, in applyButtonStyle.
        b->setAutoDefault(false);
        q = b;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(q)) {
        // The handle is captured rather than the record, and looked up at each click, because the
        // window may be gone by then. Qt emits clicked after nextCheckState, so a parent handling
        // BN_CLICKED already reads the new check. A group box is no QAbstractButton and sends
        // none.
        HWND h = w->hwnd;
        QObject::connect(b, &QAbstractButton::clicked, [h] {
            if (Window* x = find(h))
                notifyParent(x, BN_CLICKED);
        });
    }
    // BM_SETIMAGE and BM_GETIMAGE cast w->data to ButtonData without a check, so group boxes need
    // one too.
    w->data = std::make_unique<ButtonData>();
    return q;
}

// Carries the record's style and text over to the widget. Without WS_TABSTOP a button is left out
// of the Tab order but still takes the focus on a click; a group box never takes it.
void applyButtonStyle(Window* w)
{
    QWidget* q = w->widget;
    UINT type = w->style & BS_TYPEMASK;
    if (type == BS_GROUPBOX)
        q->setFocusPolicy(Qt::NoFocus);
    else
        q->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (auto* b = qobject_cast<QPushButton*>(q))
        b->setDefault(type == BS_DEFPUSHBUTTON);
    if (auto* b = qobject_cast<QAbstractButton*>(q))
        b->setText(mnemonicText(w->text, false));
    if (auto* g = qobject_cast<QGroupBox*>(q))
        g->setTitle(mnemonicText(w->text, false));
}

// Focus changes are reported only to parents that asked for them with BS_NOTIFY; clicks are
// reported without it.
void buttonFocusChanged(Window* w, bool gained)
{
    if (w->style & BS_NOTIFY)
        notifyParent(w, gained ? BN_SETFOCUS : BN_KILLFOCUS);
}

// Picks the message that asks the parent for colours: check boxes, radio buttons and group boxes
// ask as static text does.
UINT buttonCtlColor(const Window* w)
{
    UINT type = w->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
}

LRESULT buttonProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for a group box or when the widget is gone, so the cases below test it or use casts
    // that pass null through.
    auto* button = qobject_cast<QAbstractButton*>(w->widget.data());
    UINT type = w->style & BS_TYPEMASK;
    switch (msg) {
    case WM_SETTEXT:
        // The record keeps the text as given, and the widget gets the form made by mnemonicText; a
        // null pointer means empty text.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (button)
            button->setText(mnemonicText(w->text, false));
        if (auto* g = qobject_cast<QGroupBox*>(w->widget.data()))
            g->setTitle(mnemonicText(w->text, false));
        return TRUE;
    case WM_PAINT:
        if (type == BS_OWNERDRAW) {
            ownerDraw(w, ODT_BUTTON);
            return 0;
        }
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    // Reports the background as erased, so nothing is filled in beneath the button.
    case WM_ERASEBKGND:
        return 1;
    case BM_GETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(button))
            return c->checkState() == Qt::Checked         ? BST_CHECKED
                : c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                          : BST_UNCHECKED;
        if (auto* r = qobject_cast<QRadioButton*>(button))
            return r->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return 0;
    case BM_SETCHECK: {
        // A check set by message raises no Qt signals. BST_INDETERMINATE on a two-state box ends
        // as unchecked, and a radio button checked this way leaves the rest of its group as it
        // was.
        QSignalBlocker block(button);
        if (auto* c = qobject_cast<QCheckBox*>(button))
            c->setCheckState(wParam == BST_CHECKED                   ? Qt::Checked
                    : wParam == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked);
        else if (auto* r = qobject_cast<QRadioButton*>(button))
            r->setChecked(wParam == BST_CHECKED);
        return 0;
    }
    case BM_GETSTATE: {
        LRESULT s = 0;
        if (button && button->isDown())
            s |= BST_PUSHED;
        if (w->widget && w->widget->hasFocus())
            s |= BST_FOCUS;
        // The check values 0 to 2 share no bits with BST_PUSHED (4) and BST_FOCUS (8): a checked
        // box held down with the focus gives 1 | 4 | 8 = 13.
        return s | dispatch(hwnd, BM_GETCHECK, 0, 0);
    }
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    // The upper word with the WS_ bits survives: style 0x50010000 with wParam 1 becomes
    // 0x50010001, which turns a push button into the default one. The low word of lParam asks for
    // a repaint.
    case BM_SETSTYLE: {
        // The low style bits change; the widget's kind stays.
        w->style = (w->style & ~0xFFFFu) | ((DWORD)wParam & 0xFFFF);
        storeStyle(w);
        applyStyle(w);
        if (LOWORD(lParam) && w->widget)
            w->widget->update();
        return 0;
    }
    // click() takes the same path as the mouse, so automatic types change their check and the
    // parent gets BN_CLICKED.
    case BM_CLICK:
        if (button && button->isEnabled())
            button->click();
        return 0;
    // wParam tells whether lParam is an icon or a bitmap. The previous handle goes back to the
    // caller, and a picture that comes out null clears the icon.
    case BM_SETIMAGE: {
        auto* d = static_cast<ButtonData*>(w->data.get());
        HANDLE old = d->image;
        d->image = reinterpret_cast<HANDLE>(lParam);
        if (button) {
            QImage img = wParam == IMAGE_ICON ? qtImage(reinterpret_cast<HICON>(lParam))
                                              : qtImage(reinterpret_cast<HBITMAP>(lParam));
            button->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
            // Without this Qt would fit the picture to the style's default icon size.
            button->setIconSize(img.size());
        }
        return reinterpret_cast<LRESULT>(old);
    }
    // Answers with the handle set last, whether wParam asks for an icon or a bitmap.
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(static_cast<ButtonData*>(w->data.get())->image);
    case WM_GETDLGCODE:
        // Dialog code uses these answers to tell default from ordinary push buttons and to
        // recognise radio buttons; check boxes fall to the plain DLGC_BUTTON.
        switch (type) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
        case BS_PUSHBOX:
        case BS_USERBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case WM_LBUTTONDBLCLK:
        // Push buttons take a double click as a second press; radio and owner-drawn buttons report it.
        w->nativeInput = true;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW
            || (w->style & BS_NOTIFY))
            notifyParent(w, BN_DOUBLECLICKED);
        return 0;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

const char* const buttonNames[] = { "button", nullptr };

} // namespace

// radioGroup recognises buttons by the address of this object, so it has to stay the one class
// record for them.
const ControlClass buttonClass { Kind::Button, buttonNames, recordProc<buttonProc>, CS_DBLCLKS, makeButton,
    applyButtonStyle, newTemporary<CButton>, buttonFocusChanged, buttonCtlColor };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CButton, CWnd)

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}
// Passes the parent's owner-draw messages back to the button, where a derived class draws in
// DrawItem; the base version draws nothing.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return mfc_internal::reflectOwnerDraw(this, message, wParam, lParam, result);
}
