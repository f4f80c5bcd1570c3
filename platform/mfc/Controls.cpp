// The standard controls (buttons, statics, edits, combo and list boxes, progress bars) as
// Qt widgets, with their class window procedures, and the default window and dialog
// procedures.
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QWindow>
#include <climits>
#include <cstring>

namespace mfc_internal
{

// ---------------------------------------------------------------- widgets

namespace
{

// Plain window surface with no behaviour beyond what Host supplies. makeWidget uses it for dialogs
// and generic windows, and for SS_OWNERDRAW statics, whose look comes from the parent's
// WM_DRAWITEM handler rather than from a Qt control.
class GenericWidget : public Host<QWidget>
{
public:
    using Host::Host;
};

class PushButton : public Host<QPushButton>
{
public:
    using Host::Host;

protected:
    // Qt calls this during a click, before clicked is emitted. A push button has no check state to
    // advance, so a click results in BN_CLICKED and nothing else.
    void nextCheckState() override { }
};

// A button takes clicks anywhere in its window, as on the original platform.
#define WHOLE_WINDOW_HIT                                                                                     \
    bool hitButton(const QPoint& pos) const override                                                         \
    {                                                                                                        \
        return rect().contains(pos);                                                                         \
    }

class CheckButton : public Host<QCheckBox>
{
public:
    using Host::Host;

protected:
    WHOLE_WINDOW_HIT
    void nextCheckState() override
    {
        // Returning early leaves the state as it was: without a window record there is no style to
        // say whether the button checks itself.
        if (!rec_)
            return;
        // The type is read at click time because BM_SETSTYLE can change the style bits while the
        // widget stays. BS_CHECKBOX and BS_3STATE match neither branch below, so a click on them
        // just notifies the parent, which must send BM_SETCHECK itself.
        UINT type = rec_->style & BS_TYPEMASK;
        // A two-state box flips. An automatic three-state box cycles unchecked, checked,
        // indeterminate and back to unchecked, so three clicks return it to where it began.
        if (type == BS_AUTOCHECKBOX)
            setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        else if (type == BS_AUTO3STATE)
            setCheckState(checkState() == Qt::Unchecked ? Qt::Checked
                    : checkState() == Qt::Checked       ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
    }
};

// The radio buttons of one group: from the group's first control (WS_GROUP) to the next.
std::vector<Window*> radioGroup(Window* w)
{
    // The order of childrenOf decides group membership, since a group is a run of consecutive
    // siblings. With siblings A (WS_GROUP), B, C, D (WS_GROUP), E, a call for C walks back to A
    // and then collects A, B and C, stopping at D.
    std::vector<HWND> sibs = childrenOf(w->parent);
    auto it = std::find(sibs.begin(), sibs.end(), w->hwnd);
    // A window that its parent does not list forms a group of its own, so the caller still gets a
    // usable result.
    if (it == sibs.end())
        return { w };
    auto first = it;
    // The walk starts at the window itself, so a button that carries WS_GROUP is already the start
    // of its group. If no sibling on the way carries the style, the group begins at the parent's
    // first child.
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
        // The i != first test is needed because the first control normally carries WS_GROUP too;
        // without it the loop would end at once and return an empty group.
        if (i != first && (x->style & WS_GROUP))
            break;
        UINT t = x->style & BS_TYPEMASK;
        // Other controls inside the run are passed over without ending the group, so a static or
        // an edit may stand between two radio buttons.
        if (x->kind == Kind::Button && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON))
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
        // A BS_RADIOBUTTON does not change on a click. Its owner is told through BN_CLICKED and
        // must set the checks itself with BM_SETCHECK.
        if (!rec_ || (rec_->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON)
            return;
        // The siblings are cleared before this button is checked, so by the time clicked reaches
        // the parent as BN_CLICKED the group has a single checked button. This relies on
        // makeWidget turning off Qt's own exclusivity, because Qt refuses to uncheck the checked
        // button of an exclusive group.
        for (Window* x : radioGroup(rec_))
            if (x != rec_ && x->widget)
                if (auto* b = qobject_cast<QAbstractButton*>(x->widget.data())) {
                    // Clearing a sibling is a side effect of the click on this button, so the
                    // sibling's own Qt signals are held back.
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

// Static text. The text styles wrap at word boundaries, but a line fits when its extent on
// the drawing side (GetTextExtent with the control's font) does: the label's own layout
// measures a little wider, and a static sized to its text's extent would wrap.
class Label : public Host<QLabel>
{
public:
    using Host::Host;
    // applyStyle calls this with whether the static's type allows wrapping. The flag is kept apart
    // from the label's word wrap setting, because fitWrap may switch the latter off while the text
    // still fits on one line and on again later.
    void setWraps(bool on)
    {
        wraps_ = on;
        fitWrap();
    }
    // Decides whether word wrap is really on. It must run again whenever the text, the width or
    // the font changes: staticProc calls it after WM_SETTEXT, and the two event handlers below
    // cover resizing and font changes.
    void fitWrap()
    {
        // Text with explicit line breaks is not measured, since a single extent says nothing about
        // its separate lines; it simply follows the style.
        if (!wraps_ || text().contains('\n')) {
            setWordWrap(wraps_);
            return;
        }
        // The room is the width left inside the frame and margin. A text 80 wide in a room of 80
        // stays on one line, while one of 81 turns wrapping on.
        const int room = contentsRect().width() - 2 * margin();
        setWordWrap(textExtent() > room);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        Host::resizeEvent(e);
        fitWrap();
    }
    void changeEvent(QEvent* e) override
    {
        Host::changeEvent(e);
        // The base class has taken in the new font by now, so the measurement sees the font that
        // will be drawn. Colour and style changes do not affect the extent and are ignored.
        if (e->type() == QEvent::FontChange)
            fitWrap();
    }

private:
    // Measures the text through the GDI layer rather than through Qt's font metrics, so the answer
    // agrees with what callers get when they size a static by its text. INT_MAX stands for failure
    // and makes fitWrap choose wrapping, which keeps the text from being cut off at the edge.
    int textExtent() const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return INT_MAX;
        // The font set through WM_SETFONT comes first. Without one, a handle for the widget's
        // current Qt font is used, so that measuring and drawing still use the same font.
        HFONT font = rec_ && rec_->font ? rec_->font : fontHandle(this->font());
        HGDIOBJ old = SelectObject(dc, font);
        const QByteArray t = text().toUtf8();
        SIZE size {};
        // The length passed is the number of UTF-8 bytes, not of characters: a word with one
        // accented Latin letter counts one more than its letters.
        const bool ok = GetTextExtentPoint32(dc, t.constData(), int(t.size()), &size);
        // The previous font goes back in before the DC is deleted, so the control's font is not
        // left selected in a DC that is going away.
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

class LineEdit : public Host<QLineEdit>
{
public:
    using Host::Host;
};

class TextEdit : public Host<QPlainTextEdit>
{
public:
    using Host::Host;
};

class ComboBox : public Host<QComboBox>
{
public:
    using Host::Host;
    void showPopup() override
    {
        // The parent hears CBN_DROPDOWN before the list opens, so a handler that fills the combo
        // box on demand has its items in place when Qt lays out the popup.
        if (rec_)
            notifyParent(rec_, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // The order is the reverse of showPopup: the list is hidden first, so a CBN_CLOSEUP
        // handler that asks for the dropped state sees a closed list.
        QComboBox::hidePopup();
        if (rec_)
            notifyParent(rec_, CBN_CLOSEUP);
    }
};

class ListBox : public Host<QListWidget>
{
public:
    using Host::Host;
};

class ProgressBar : public Host<QProgressBar>
{
public:
    using Host::Host;
};

// The progress bar's true range and position. The Qt widget shows them scaled to a fixed range, so
// PBM_GETPOS and PBM_GETRANGE answer from here and not from the widget. CLR_DEFAULT means that no
// colour of its own has been set.
struct ProgressData : ControlData {
    int lower = 0, upper = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// Remembers the handle given with BM_SETIMAGE so that BM_GETIMAGE can return it; the widget itself
// holds a converted copy as its icon. The handle is not freed here.
struct ButtonData : ControlData {
    HANDLE image = nullptr;
    UINT imageType = 0;
};

QColor qcolor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Copies text into a caller's buffer under the WM_GETTEXT rules: max counts the terminating zero,
// and the length reported does not. For "hello" with max 4 the buffer receives "hel" and a zero,
// and the length is 3. A null buffer or a max of 0 writes nothing and reports 0; the test also
// keeps max - 1 from wrapping round.
void copyOut(const std::string& s, WPARAM max, LPARAM buf, LRESULT* len)
{
    char* out = reinterpret_cast<char*>(buf);
    if (!out || max == 0) {
        *len = 0;
        return;
    }
    size_t n = std::min(s.size(), (size_t)max - 1);
    memcpy(out, s.data(), n);
    out[n] = '\0';
    *len = (LRESULT)n;
}

} // namespace

// Builds the Qt widget for a window record and connects its signals to the Win32 notifications.
// The class is chosen once from the kind and the creation style; later style changes go through
// applyStyle, which adjusts the existing widget but cannot replace it. Child visibility and
// enabling are also left to applyStyle.
QWidget* makeWidget(Window* w, QWidget* parentWidget)
{
    QWidget* q = nullptr;
    // Style bits mean different things for different kinds, so this value is meaningful in the
    // button case alone; the other cases mask the style in their own way.
    UINT type = w->style & BS_TYPEMASK;
    switch (w->kind) {
    case Kind::Button:
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
            auto* b = new CheckButton(w);
            b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            q = b;
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            auto* b = new RadioButton(w);
            // Qt would group radio buttons by their common parent. Here a group is bounded by
            // WS_GROUP, and two groups may share one dialog, so RadioButton::nextCheckState does
            // the clearing instead.
            b->setAutoExclusive(false);
            q = b;
        } else if (type == BS_GROUPBOX) {
            q = new GroupBox(w);
        } else {
            auto* b = new PushButton(w);
            // In a dialog Qt would otherwise let a focused push button become the default by
            // itself; here the default follows BS_DEFPUSHBUTTON, set in applyStyle.
            b->setAutoDefault(false);
            q = b;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(q)) {
            // The signal handlers in this function capture the handle and look the record up when
            // they fire. A captured Window pointer could outlive its record, whereas find gives
            // null for a window that is gone.
            HWND h = w->hwnd;
            QObject::connect(b, &QAbstractButton::clicked, [h] {
                if (Window* x = find(h))
                    notifyParent(x, BN_CLICKED);
            });
        }
        // buttonProc casts the data to ButtonData without checking, so it has to be created for
        // buttons of each type, group boxes included.
        w->data = std::make_unique<ButtonData>();
        break;
    case Kind::Static: {
        UINT st = w->style & SS_TYPEMASK;
        if (st == SS_ETCHEDHORZ || st == SS_ETCHEDVERT || st == SS_ETCHEDFRAME || st == SS_BLACKFRAME
            || st == SS_GRAYFRAME || st == SS_WHITEFRAME || st == SS_BLACKRECT || st == SS_GRAYRECT
            || st == SS_WHITERECT) {
            auto* f = new Frame(w);
            q = f;
        } else if (st == SS_OWNERDRAW) {
            q = new GenericWidget(w);
        } else {
            q = new Label(w);
        }
        break;
    }
    case Kind::Edit:
        if (w->style & ES_MULTILINE) {
            auto* e = new TextEdit(w);
            // The text is set before the signal is connected, so filling in the initial text does
            // not send EN_UPDATE or EN_CHANGE to a parent that may still be creating its controls.
            QString initial = qs(w->text.c_str()); // the text it was created with (templates)
            initial.replace("\r\n", "\n");
            e->setPlainText(initial);
            HWND h = w->hwnd;
            QObject::connect(e, &QPlainTextEdit::textChanged, [h] {
                if (Window* x = find(h)) {
                    notifyParent(x, EN_UPDATE);
                    // The second lookup is needed because the EN_UPDATE handler may destroy the
                    // control. The combo box handlers below take the same care between their
                    // paired notifications.
                    if (Window* y = find(h))
                        notifyParent(y, EN_CHANGE);
                }
            });
            q = e;
        } else {
            auto* e = new LineEdit(w);
            e->setText(qs(w->text.c_str()));
            HWND h = w->hwnd;
            QObject::connect(e, &QLineEdit::textChanged, [h] {
                if (Window* x = find(h)) {
                    notifyParent(x, EN_UPDATE);
                    if (Window* y = find(h))
                        notifyParent(y, EN_CHANGE);
                }
            });
            q = e;
        }
        break;
    case Kind::ComboBox: {
        auto* c = new ComboBox(w);
        UINT ct = w->style & 3;
        // Drop-down and simple combo boxes get an edit field. A drop-down list does not, and
        // comboProc then reports the selected item's text, or an empty text when nothing is
        // selected.
        c->setEditable(ct == CBS_DROPDOWN || ct == CBS_SIMPLE);
        // Qt would add typed text to the list when Enter is pressed. Here items come from the CB_
        // messages.
        c->setInsertPolicy(QComboBox::NoInsert);
        HWND h = w->hwnd;
        // The activated signal comes from a choice by the user, unlike currentIndexChanged, so
        // selecting an item in code with CB_SETCURSEL does not notify the parent.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [h](int) {
            if (Window* x = find(h)) {
                notifyParent(x, CBN_SELCHANGE);
                if (Window* y = find(h))
                    notifyParent(y, CBN_SELENDOK);
            }
        });
        // This runs after setEditable because the line edit does not exist before it. textEdited
        // reports the user's typing and not setText, so CB and WM_SETTEXT changes stay silent.
        if (c->lineEdit())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [h] {
                if (Window* x = find(h)) {
                    notifyParent(x, CBN_EDITUPDATE);
                    if (Window* y = find(h))
                        notifyParent(y, CBN_EDITCHANGE);
                }
            });
        q = c;
        break;
    }
    case Kind::ListBox: {
        auto* l = new ListBox(w);
        HWND h = w->hwnd;
        QObject::connect(l, &QListWidget::itemSelectionChanged, [h] {
            Window* x = find(h);
            // LBS_NOTIFY is tested when the signal fires, so a later change of the style takes
            // effect without reconnecting.
            if (x && (x->style & LBS_NOTIFY))
                notifyParent(x, LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, [h](QListWidgetItem*) {
            Window* x = find(h);
            if (x && (x->style & LBS_NOTIFY))
                notifyParent(x, LBN_DBLCLK);
        });
        q = l;
        break;
    }
    case Kind::Progress: {
        auto* p = new ProgressBar(w);
        p->setTextVisible(false);
        p->setRange(0, 100);
        p->setValue(0);
        // progressProc uses this data for its messages without testing for null, so it must be in
        // place before the first of them arrives. Its defaults, 0 to 100, match the range just
        // given to the widget.
        w->data = std::make_unique<ProgressData>();
        q = p;
        break;
    }
    case Kind::ListView:
    case Kind::TreeView:
    case Kind::ToolTip:
    case Kind::UpDown:
    case Kind::Trackbar:
    case Kind::ScrollBar:
    case Kind::Tab:
        q = makeCommonControl(w);
        break;
    case Kind::Dialog:
    case Kind::Generic:
    default:
        q = new GenericWidget(w);
        break;
    }
    if (parentWidget && (w->style & WS_CHILD))
        q->setParent(parentWidget);
    // Windows without WS_CHILD are top-level even when they have an owner. Their frame comes from
    // the Win32 style and is expressed in Qt window flags.
    if (!(w->style & WS_CHILD)) {
        Qt::WindowFlags f = w->kind == Kind::Dialog ? Qt::Dialog : Qt::Window;
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. The whole mask is compared,
        // since a window with just a border would pass a plain bit test and wrongly get a title
        // bar.
        if ((w->style & WS_CAPTION) != WS_CAPTION)
            f |= Qt::FramelessWindowHint;
        else {
            // CustomizeWindowHint turns off the platform's default set of title bar buttons, so
            // the ones that appear are those added below from the style bits.
            f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
            if (w->style & WS_SYSMENU)
                f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if ((w->style & WS_MINIMIZEBOX) && !(w->style & WS_CHILD) && w->kind != Kind::Dialog)
                f |= Qt::WindowMinimizeButtonHint;
            if ((w->style & WS_MAXIMIZEBOX) && w->kind != Kind::Dialog)
                f |= Qt::WindowMaximizeButtonHint;
        }
        if (w->exStyle & WS_EX_TOOLWINDOW)
            f |= Qt::Tool;
        if (w->exStyle & WS_EX_TOPMOST)
            f |= Qt::WindowStaysOnTopHint;
        q->setWindowFlags(f);
        q->setWindowTitle(qs(w->text.c_str()));
    }
    // Closing the widget must not delete it by itself, because the window record still refers to
    // it. Its end comes with the window's destruction, which the default WM_CLOSE starts.
    q->setAttribute(Qt::WA_DeleteOnClose, false);
    return q;
}

// Brings an existing widget in line with the record's current style and text. It is run again
// after style changes such as BM_SETSTYLE and EM_SETREADONLY, so its steps set complete values
// instead of adding to earlier ones.
void applyStyle(Window* w)
{
    QWidget* q = w->widget;
    if (!q)
        return;
    DWORD s = w->style;
    // Visibility and enabling are applied here to child windows alone; for a top-level window this
    // function leaves both as they are.
    if (s & WS_CHILD) {
        q->setEnabled(!(s & WS_DISABLED));
        q->setVisible(s & WS_VISIBLE);
    }
    bool tabStop = s & WS_TABSTOP;
    switch (w->kind) {
    case Kind::Button: {
        UINT type = s & BS_TYPEMASK;
        if (type == BS_GROUPBOX)
            q->setFocusPolicy(Qt::NoFocus);
        else
            q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (auto* b = qobject_cast<QPushButton*>(q))
            b->setDefault(type == BS_DEFPUSHBUTTON);
        if (auto* b = qobject_cast<QAbstractButton*>(q))
            b->setText(mnemonicText(w->text, false));
        // A group box is not a QAbstractButton in Qt, although it is a Button here, so its caption
        // needs a branch of its own.
        if (auto* g = qobject_cast<QGroupBox*>(q))
            g->setTitle(mnemonicText(w->text, false));
        break;
    }
    case Kind::Static: {
        q->setFocusPolicy(Qt::NoFocus);
        // Without SS_NOTIFY a static is transparent to the mouse: its parent gets the clicks.
        q->setAttribute(Qt::WA_TransparentForMouseEvents, !(s & SS_NOTIFY));
        UINT st = s & SS_TYPEMASK;
        // QLabel derives from QFrame, so it must be tested before the frame branch, which would
        // otherwise take labels as well.
        if (auto* l = qobject_cast<QLabel*>(q)) {
            Qt::Alignment a = st == SS_CENTER ? Qt::AlignHCenter
                : st == SS_RIGHT              ? Qt::AlignRight
                                              : Qt::AlignLeft;
            a |= (s & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
            if (st == SS_ICON || st == SS_BITMAP)
                a = (s & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
            l->setAlignment(a);
            l->setTextFormat(Qt::PlainText);
            // Setting a text on a QLabel discards its pixmap. Image statics therefore skip this,
            // or a style change would wipe the picture set with STM_SETIMAGE.
            if (st != SS_ICON && st != SS_BITMAP)
                l->setText(mnemonicText(w->text, s & SS_NOPREFIX));
            const bool wraps = st == SS_LEFT || st == SS_CENTER || st == SS_RIGHT;
            // dynamic_cast is used because Label does not declare Q_OBJECT and qobject_cast needs
            // that. Going through setWraps instead of setWordWrap keeps the fit test of fitWrap in
            // force.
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
                // A plain QFrame box is drawn in the WindowText colour, so the frame colour is set
                // there, whereas the filled rectangles below use Window together with automatic
                // background filling.
                p.setColor(QPalette::WindowText,
                    st == SS_BLACKFRAME      ? Qt::black
                        : st == SS_GRAYFRAME ? QColor(128, 128, 128)
                                             : Qt::white);
                f->setPalette(p);
                break;
            }
            default: {
                f->setFrameStyle(QFrame::NoFrame);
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
        break;
    }
    case Kind::Edit: {
        q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        bool border = (s & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
        if (auto* e = qobject_cast<QLineEdit*>(q)) {
            e->setReadOnly(s & ES_READONLY);
            e->setEchoMode((s & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
            e->setAlignment((s & 3) == ES_CENTER ? Qt::AlignHCenter | Qt::AlignVCenter
                    : (s & 3) == ES_RIGHT        ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
            e->setFrame(border);
            if (s & ES_NUMBER) {
                // The validator is created once and owned by the line edit, since this function
                // may run many times for the same control. Its pattern also accepts the empty
                // text, so the field can be cleared.
                if (!e->validator())
                    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            } else if (e->validator()) {
                e->setValidator(nullptr);
            }
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(q)) {
            e->setReadOnly(s & ES_READONLY);
            e->setFrameStyle(border ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
            e->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            e->setHorizontalScrollBarPolicy(
                (s & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            // A multiline edit that can scroll sideways, by scroll bar or automatically, keeps
            // long lines whole. Otherwise the lines wrap at the width of the widget.
            e->setLineWrapMode(
                (s & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        }
        break;
    }
    case Kind::ComboBox:
        q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        break;
    case Kind::ListBox:
        if (auto* l = qobject_cast<QListWidget*>(q)) {
            q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            l->setSelectionMode((s & LBS_NOSEL) ? QAbstractItemView::NoSelection
                    : (s & LBS_EXTENDEDSEL)     ? QAbstractItemView::ExtendedSelection
                    : (s & LBS_MULTIPLESEL)     ? QAbstractItemView::MultiSelection
                                                : QAbstractItemView::SingleSelection);
            l->setFrameStyle((s & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE)
                    ? (QFrame::StyledPanel | QFrame::Sunken)
                    : QFrame::NoFrame);
            l->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        }
        break;
    case Kind::Progress:
        if (auto* p = qobject_cast<QProgressBar*>(q)) {
            q->setFocusPolicy(Qt::NoFocus);
            p->setOrientation((s & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        }
        break;
    case Kind::Dialog:
    case Kind::Generic:
        // A child window takes focus when it has WS_TABSTOP. Top-level windows keep the focus
        // policy they already have.
        if (s & WS_CHILD)
            q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
        break;
    default:
        applyCommonStyle(w);
        break;
    }
}

// ---------------------------------------------------------------- default procedures

static void eraseWith(Window* w, HBRUSH brush, int sysColor)
{
    // The erase paints into the window's client surface and not directly on the screen. Without a
    // surface there is nothing to erase.
    QImage* s = clientSurface(w->hwnd);
    if (!s)
        return;
    QColor c;
    // The brush decides when it yields a solid colour. Otherwise sysColor is the fallback, and a
    // negative value means no fallback: defWindowProc passes -1 and so leaves the background
    // alone, while dialogProc passes a system colour index.
    if (!brush || !brushColor(brush, &c)) {
        if (sysColor < 0)
            return;
        c = qcolor(GetSysColor(sysColor));
    }
    QPainter p(s);
    // While a paint region is set, the fill is kept inside it, so content outside the area being
    // repainted survives.
    if (w->paintRegion)
        p.setClipRegion(*w->paintRegion);
    p.fillRect(s->rect(), c);
}

// Default handling for windows of all kinds, reached at the end of the dialog and control
// procedures when they do not answer a message themselves. Messages for a handle that is no longer
// known return 0.
LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCDESTROY:
        // The record is released here as the last step of destruction, so w must not be used after
        // this call.
        releaseWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        // The title goes to the widget for top-level windows alone. Child controls show their text
        // through their own procedures, such as buttonProc and staticProc.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w->widget && !(w->style & WS_CHILD))
            w->widget->setWindowTitle(qs(w->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        LRESULT n;
        copyOut(w->text, wParam, lParam, &n);
        return n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_PAINT:
        return 0;
    case WM_ERASEBKGND:
        eraseWith(w, w->classBackground, -1);
        return w->classBackground ? 1 : 0;
    case WM_CLOSE:
        destroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of an SC_ command are reserved for the system, so they are masked off
        // before the comparison: 0xF063 is treated as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // WM_CLOSE is dispatched instead of destroying the window directly, so the window's
            // own handler can ask the user or refuse.
            dispatch(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            if (w->widget)
                w->widget->showMinimized();
            break;
        case SC_MAXIMIZE:
            if (w->widget)
                w->widget->showMaximized();
            break;
        case SC_RESTORE:
            if (w->widget)
                w->widget->showNormal();
            break;
        default:
            break;
        }
        return 0;
    case WM_SETCURSOR:
        // The parent is asked first, as Win32 does, and a nonzero answer ends the search. This
        // lets a parent set the cursor over its children.
        if ((w->style & WS_CHILD) && w->parent && dispatch(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        return FALSE;
    case WM_RBUTTONUP: {
        // nativeInput records that an input message came through to the default handling instead
        // of being consumed by a handler. It is set before the dispatch below, because a context
        // menu handler may destroy the window and leave w dangling.
        w->nativeInput = true;
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(hwnd, &p);
        // WM_CONTEXTMENU carries screen coordinates packed in 16 bits each. Going through short
        // keeps the sign recoverable on screens left of or above the main one: -5 is stored as
        // 0xFFFB, and GET_X_LPARAM reads it back as -5.
        dispatch(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y));
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_MOUSEWHEEL:
        w->nativeInput = true;
        return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
        // An unhandled request climbs to the parent, and further up as long as the parents end in
        // this procedure too. It stops with 0 at a window without WS_CHILD.
        if ((w->style & WS_CHILD) && w->parent)
            return dispatch(w->parent, msg, wParam, lParam);
        return 0;
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        applyFont(w);
        if (LOWORD(lParam) && w->widget)
            w->widget->update();
        return 0;
    case WM_GETFONT:
        // A child that was not given a font still reports a usable handle, made from the widget's
        // Qt font, so code that measures text for the control works with the font it shows. A
        // top-level window without a font reports null.
        if (!w->font && w->widget && (w->style & WS_CHILD))
            return reinterpret_cast<LRESULT>(fontHandle(w->widget->font()));
        return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
        HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
        if (w->widget && !(w->style & WS_CHILD)) {
            QImage img = qtImage(reinterpret_cast<HICON>(lParam));
            if (!img.isNull())
                w->widget->setWindowIcon(QIcon(QPixmap::fromImage(img)));
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(15));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(5));
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        // Pressing the mouse on a caption, including one that a window paints itself and reports
        // through hit testing, hands the move to the window system. The native window handle is
        // null until Qt has created the window, hence the test.
        if (wParam == HTCAPTION && w->widget && w->widget->window()->windowHandle())
            w->widget->window()->windowHandle()->startSystemMove();
        return 0;
    case WM_QUERYDRAGICON:
        return 0;
    default:
        return 0;
    }
}

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    // The dialog procedure is asked first, and DWL_MSGRESULT is cleared before the call so that a
    // result left by an earlier message cannot be taken for this one's.
    if (w->dlgProc) {
        ::SetWindowLongPtr(hwnd, DWL_MSGRESULT, 0);
        INT_PTR r = w->dlgProc(hwnd, msg, wParam, lParam);
        // A nonzero return means the message was handled. For the messages listed, the return
        // value is itself the result, such as the brush for a WM_CTLCOLOR message; for the rest
        // the result is what the dialog procedure stored in DWL_MSGRESULT.
        if (r) {
            switch (msg) {
            case WM_INITDIALOG:
            case WM_QUERYDRAGICON:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                return r;
            default:
                return ::GetWindowLongPtr(hwnd, DWL_MSGRESULT);
            }
        }
        // The dialog procedure may have destroyed the dialog while it declined the message, so the
        // old pointer is not used for the default handling below.
        w = find(hwnd);
        if (!w)
            return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        // Closing a dialog is turned into a press of its Cancel button, so both ways out share one
        // handler. A disabled Cancel button blocks closing. If there is no such button the command
        // is still sent, with a null control handle.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            return 0;
        }
        dispatch(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID:
        return MAKELONG(w->defId, DC_HASDEFID);
    case DM_SETDEFID: {
        // The old default button is demoted before the new one is promoted, so two buttons do not
        // look like the default at once. Both tests insist on the exact push button type, because
        // BM_SETSTYLE replaces the type bits and would turn an owner-drawn button or a check box
        // into a push button.
        HWND old = GetDlgItem(hwnd, (int)w->defId);
        if (Window* o = find(old);
            o && o->kind == Kind::Button && (o->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            dispatch(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        w->defId = (UINT)wParam;
        w->defIdSet = true;
        HWND now = GetDlgItem(hwnd, (int)wParam);
        if (Window* n = find(now); n && n->kind == Kind::Button && (n->style & BS_TYPEMASK) == BS_PUSHBUTTON)
            dispatch(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_ERASEBKGND: {
        // The background brush is requested through dispatch, so a dialog that handles
        // WM_CTLCOLORDLG colours its own background. Without a usable brush the fallback colour of
        // eraseWith applies.
        HBRUSH b = reinterpret_cast<HBRUSH>(dispatch(hwnd, WM_CTLCOLORDLG, wParam, (LPARAM)hwnd));
        if (Window* x = find(hwnd))
            eraseWith(x, b, 15);
        return 1;
    }
    case WM_GETDLGCODE:
        return 0;
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Asks the parent (or the control itself, through reflection) for the colours of a native
// control and applies them to its palette.
static void applyCtlColor(Window* w, UINT ctlMsg)
{
    if (!w->parent || !w->widget)
        return;
    // The DC is here as a message carrier: the handler sets its text colour and font on it, and
    // these are read back afterwards and moved into the widget's palette. Nothing is drawn with
    // it.
    HDC dc = GetDC(w->hwnd);
    if (!dc)
        return;
    // Remembered so that a font the handler selects can be told from the one the DC started with;
    // without this, the DC's initial font would be forced on the control.
    HGDIOBJ fontBefore = GetCurrentObject(dc, 6);
    HBRUSH brush = reinterpret_cast<HBRUSH>(dispatch(w->parent, ctlMsg, (WPARAM)dc, (LPARAM)w->hwnd));
    Window* x = find(w->hwnd);
    if (x && x->widget) {
        QPalette p = x->widget->palette();
        COLORREF text = GetTextColor(dc);
        // The same colour goes into three palette roles because Qt widgets differ in which one
        // they draw with: labels use WindowText, edits and lists use Text, and push buttons use
        // ButtonText.
        p.setColor(QPalette::WindowText, qcolor(text));
        p.setColor(QPalette::Text, qcolor(text));
        p.setColor(QPalette::ButtonText, qcolor(text));
        QColor back;
        if (brush && brushColor(brush, &back)) {
            p.setColor(QPalette::Window, back);
            p.setColor(QPalette::Base, back);
            // Statics and buttons do not fill their background by themselves and need the
            // automatic fill. Edits and list boxes paint their own background from the Base colour
            // set above.
            x->widget->setAutoFillBackground(ctlMsg == WM_CTLCOLORSTATIC || ctlMsg == WM_CTLCOLORBTN);
        } else {
            x->widget->setAutoFillBackground(false);
        }
        x->widget->setPalette(p);
        // A font the handler selected into the DC (the label control's) is the text's font.
        if (HGDIOBJ f = GetCurrentObject(dc, 6); f && f != fontBefore) {
            QFont qf = qtFont(reinterpret_cast<HFONT>(f));
            // The comparison avoids a needless font change on each paint, which would make a Label
            // measure its text again.
            if (x->widget->font() != qf)
                x->widget->setFont(qf);
        }
    }
    ReleaseDC(w->hwnd, dc);
}

// Shared fallback of the control procedures. For WM_PAINT it draws nothing: it lets the parent
// choose the colours and then sets nativePaint, which marks that the message reached the default
// and the Qt widget's own drawing is wanted. A handler that paints the control itself and does not
// come here leaves that flag unset.
static LRESULT nativeDefault(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        UINT ctl = 0;
        switch (w->kind) {
        case Kind::Static:
            ctl = WM_CTLCOLORSTATIC;
            break;
        case Kind::Button:
            // As on Windows, push buttons ask with WM_CTLCOLORBTN, while check boxes, radio
            // buttons and group boxes sit on the parent's background and ask with
            // WM_CTLCOLORSTATIC.
            ctl = ((w->style & BS_TYPEMASK) == BS_PUSHBUTTON || (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                ? WM_CTLCOLORBTN
                : WM_CTLCOLORSTATIC;
            break;
        case Kind::Edit:
            // A read-only edit asks like a static, so it takes on the colours of a label and not
            // those of an input field. EM_SETREADONLY updates the style bit that this depends on.
            ctl = (w->style & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
            break;
        case Kind::ListBox:
            ctl = WM_CTLCOLORLISTBOX;
            break;
        default:
            break;
        }
        if (ctl)
            applyCtlColor(w, ctl);
        if (Window* x = find(hwnd))
            x->nativePaint = true;
        return 0;
    }
    // The control's widget draws its own background, so the erase is reported as done and the
    // class brush is not painted underneath.
    case WM_ERASEBKGND:
        return 1;
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Owner-drawn buttons and statics ask their parent to draw them.
static void ownerDraw(Window* w, UINT ctlType)
{
    if (!w->widget)
        return;
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ctlType;
    dis.CtlID = (UINT)w->id;
    dis.itemAction = ODA_DRAWENTIRE;
    // A static has no pressed or checked state, so it skips this; the same structure serves both
    // kinds of control.
    if (auto* b = qobject_cast<QAbstractButton*>(w->widget.data()))
        if (b->isDown() || b->isChecked())
            dis.itemState |= ODS_SELECTED;
    if (w->widget->hasFocus())
        dis.itemState |= ODS_FOCUS;
    if (w->style & WS_DISABLED)
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = w->hwnd;
    // The rectangle is in the control's own client coordinates, starting at 0, 0, which suits the
    // control's DC passed along with it.
    dis.rcItem = RECT { 0, 0, w->widget->width(), w->widget->height() };
    HDC dc = GetDC(w->hwnd);
    dis.hDC = dc;
    // As on Windows, the control's font is selected into the owner's drawing context.
    if (HFONT font = w->font ? w->font : fontHandle(w->widget->font()))
        ::SelectObject(dc, font);
    if (w->parent)
        dispatch(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
    if (find(w->hwnd))
        ReleaseDC(w->hwnd, dc);
}

// Window procedure of the buttons. A group box is a Button as well, but its widget is not a
// QAbstractButton, so button is null for it and the branches below test for that.
static LRESULT buttonProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* button = qobject_cast<QAbstractButton*>(w->widget.data());
    UINT type = w->style & BS_TYPEMASK;
    switch (msg) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (button)
            button->setText(mnemonicText(w->text, false));
        if (auto* g = qobject_cast<QGroupBox*>(w->widget.data()))
            g->setTitle(mnemonicText(w->text, false));
        return TRUE;
    case WM_PAINT:
        // An owner-drawn button bypasses nativeDefault, so nativePaint is not set and the parent's
        // WM_DRAWITEM handler supplies the whole picture.
        if (type == BS_OWNERDRAW) {
            ownerDraw(w, ODT_BUTTON);
            return 0;
        }
        return nativeDefault(w, hwnd, msg, wParam, lParam);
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
        // Setting the state in code must not look like user action, so the signals are blocked.
        // Checking a radio button here does not clear the rest of its group; that happens on a
        // click, in RadioButton::nextCheckState.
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
        // The check state is fetched by message and not read directly, so a subclass that answers
        // BM_GETCHECK itself is respected. The check values and the pushed and focus flags use
        // separate bits and can be combined.
        return s | dispatch(hwnd, BM_GETCHECK, 0, 0);
    }
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // The low style bits change; the widget's kind stays.
        w->style = (w->style & ~0xFFFFu) | ((DWORD)wParam & 0xFFFF);
        // Example: style 0x50010001 with wParam 0 becomes 0x50010000, so the WS_ bits in the upper
        // half survive. The new style must be stored before applyStyle runs, which reads it to set
        // or clear the default button look.
        storeStyle(w);
        applyStyle(w);
        if (LOWORD(lParam) && w->widget)
            w->widget->update();
        return 0;
    }
    case BM_CLICK:
        // click() takes the same path as a real click: the check state advances and BN_CLICKED is
        // sent. BM_SETCHECK does neither. A disabled button ignores the message.
        if (button && button->isEnabled())
            button->click();
        return 0;
    case BM_SETIMAGE: {
        auto* d = static_cast<ButtonData*>(w->data.get());
        // The previous handle is returned and not freed, so its release remains the caller's
        // business.
        HANDLE old = d->image;
        d->image = reinterpret_cast<HANDLE>(lParam);
        d->imageType = (UINT)wParam;
        if (button) {
            QImage img = wParam == IMAGE_ICON ? qtImage(reinterpret_cast<HICON>(lParam))
                                              : qtImage(reinterpret_cast<HBITMAP>(lParam));
            button->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
            button->setIconSize(img.size());
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(static_cast<ButtonData*>(w->data.get())->image);
    case WM_GETDLGCODE:
        // The answer tells the dialog's keyboard handling what the control is, for instance which
        // buttons can take over the default role and which are radio buttons.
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

static LRESULT staticProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UINT st = w->style & SS_TYPEMASK;
    switch (msg) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // An icon or bitmap static keeps the new text in its record but does not show it, since
        // setting it on the label would remove the picture.
        if (auto* l = qobject_cast<QLabel*>(w->widget.data()); l && st != SS_ICON && st != SS_BITMAP) {
            l->setText(mnemonicText(w->text, w->style & SS_NOPREFIX));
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
    case STM_SETIMAGE: {
        // The two messages place their arguments differently: STM_SETICON has the handle in
        // wParam, while STM_SETIMAGE has the image type in wParam and the handle in lParam.
        HANDLE h = msg == STM_SETICON ? reinterpret_cast<HANDLE>(wParam) : reinterpret_cast<HANDLE>(lParam);
        bool icon = msg == STM_SETICON || wParam == IMAGE_ICON || wParam == IMAGE_CURSOR;
        auto* l = qobject_cast<QLabel*>(w->widget.data());
        // The handle is kept as a window property, because makeWidget gives statics no control
        // data. STM_GETIMAGE reads the same property, and the old handle goes back to the caller,
        // who still has to free it.
        HANDLE old = GetProp(hwnd, "#image");
        SetProp(hwnd, "#image", h);
        if (l) {
            QImage img = icon ? qtImage(reinterpret_cast<HICON>(h)) : qtImage(reinterpret_cast<HBITMAP>(h));
            l->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(GetProp(hwnd, "#image"));
    case WM_LBUTTONDOWN:
        w->nativeInput = true;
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
        // This matches the mouse transparency set in applyStyle: without SS_NOTIFY, hit testing
        // passes through the static to what lies behind it.
        return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// Reads the text from the widget, because the user's typing and WM_SETTEXT change the widget and
// not w->text. Line breaks are expanded to the Win32 form: "a", a break and "b" are 3 characters
// in Qt and 4 bytes here. WM_GETTEXTLENGTH uses the same function, so a buffer sized from it fits
// WM_GETTEXT.
static std::string editText(Window* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w->widget.data()))
        return us(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w->widget.data())) {
        QString t = e->toPlainText();
        t.replace("\n", "\r\n");
        return us(t);
    }
    return w->text;
}

// Window procedure of the single-line and multiline edits. At most one of line and text is
// non-null, and the branches pick the matching Qt call. Signals are not blocked here, so a
// WM_SETTEXT that changes the text does send EN_UPDATE and EN_CHANGE.
static LRESULT editProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* line = qobject_cast<QLineEdit*>(w->widget.data());
    auto* text = qobject_cast<QPlainTextEdit*>(w->widget.data());
    switch (msg) {
    case WM_SETTEXT: {
        QString t = qs(lParam ? reinterpret_cast<const char*>(lParam) : "");
        if (line) {
            line->setText(t);
            line->setModified(false);
        } else if (text) {
            t.replace("\r\n", "\n");
            text->setPlainText(t);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        LRESULT n;
        copyOut(editText(w), wParam, lParam, &n);
        return n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)editText(w).size();
    case EM_LIMITTEXT:
        // A limit of 0 means the default maximum. Multiline edits take no limit, and
        // EM_GETLIMITTEXT reports 32767 for them.
        if (line)
            line->setMaxLength(wParam ? (int)wParam : 32767);
        return 0;
    case EM_GETLIMITTEXT:
        return line ? line->maxLength() : 32767;
    case EM_SETSEL: {
        int a = (int)(intptr_t)wParam, b = (int)lParam;
        if (line) {
            int len = (int)line->text().size();
            // A start of -1 removes the selection. An end of -1, or one past the text, means the
            // end: 0 and -1 on "hello" select 5 characters. setSelection takes a length, hence b -
            // a.
            if (a == -1) {
                line->deselect();
                return 0;
            }
            if (b == -1 || b > len)
                b = len;
            line->setSelection(a, b - a);
        } else if (text) {
            QTextCursor c = text->textCursor();
            // Qt counts the final paragraph separator as a character, so an empty document reports
            // 1. Subtracting it gives the last valid cursor position, to which both ends are
            // clamped.
            int len = text->document()->characterCount() - 1;
            if (b < 0 || b > len)
                b = len;
            c.setPosition(std::clamp(a, 0, len));
            // The first setPosition moves the anchor and this one leaves it in place, so the range
            // between them becomes the selection, with the caret at b.
            c.setPosition(std::clamp(b, 0, len), QTextCursor::KeepAnchor);
            text->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int a = 0, b = 0;
        if (line) {
            // Without a selection Qt reports a start of -1, so the caret position serves as both
            // ends.
            a = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            b = line->hasSelectedText() ? a + (int)line->selectedText().size() : a;
        } else if (text) {
            a = text->textCursor().selectionStart();
            b = text->textCursor().selectionEnd();
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = (DWORD)a;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = (DWORD)b;
        // The return value holds 16 bits for each end. Longer texts need the two pointers, which
        // receive the full values.
        return MAKELONG(a, b);
    }
    case EM_REPLACESEL: {
        QString t = qs(reinterpret_cast<const char*>(lParam));
        if (line)
            line->insert(t);
        else if (text)
            text->insertPlainText(t.replace("\r\n", "\n"));
        return 0;
    }
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        storeStyle(w);
        applyStyle(w);
        return TRUE;
    case EM_GETMODIFY:
        return line ? line->isModified() : text ? text->document()->isModified() : 0;
    case EM_SETMODIFY:
        if (line)
            line->setModified(wParam != 0);
        else if (text)
            text->document()->setModified(wParam != 0);
        return 0;
    case EM_GETLINECOUNT:
        // Counts paragraphs, so a long line that wraps on the screen still counts as one.
        return text ? text->document()->blockCount() : 1;
    case EM_GETLINE: {
        std::string s;
        if (line)
            s = us(line->text());
        else if (text)
            s = us(text->document()->findBlockByNumber((int)wParam).text());
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf)
            return 0;
        // By the message's contract the caller puts the buffer size into its first word. It must
        // be read before the copy overwrites it. No terminating zero is added: with a size of 4,
        // "hello" yields "hell" and a return value of 4.
        WORD max = *reinterpret_cast<WORD*>(buf);
        size_t n = std::min(s.size(), (size_t)max);
        memcpy(buf, s.data(), n);
        return (LRESULT)n;
    }
    case EM_SCROLLCARET:
        if (text)
            text->ensureCursorVisible();
        return TRUE;
    case EM_CANUNDO:
        return line ? line->isUndoAvailable() : text ? text->document()->isUndoAvailable() : 0;
    case EM_UNDO:
    case WM_UNDO:
        if (line)
            line->undo();
        else if (text)
            text->undo();
        return TRUE;
    case WM_CUT:
        if (line)
            line->cut();
        else if (text)
            text->cut();
        return 0;
    case WM_COPY:
        if (line)
            line->copy();
        else if (text)
            text->copy();
        return 0;
    case WM_PASTE:
        if (line)
            line->paste();
        else if (text)
            text->paste();
        return 0;
    case WM_CLEAR:
        if (line)
            line->del();
        else if (text)
            text->textCursor().removeSelectedText();
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (w->style & ES_MULTILINE) {
            code |= DLGC_WANTALLKEYS;
            // A multiline edit claims all keys, but gives Escape, Tab and, without ES_WANTRETURN,
            // Enter back to the dialog, so that closing, moving on and the default button still
            // work while it has the focus. lParam may be null when no particular key is being
            // asked about.
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            if (m && m->message == WM_KEYDOWN
                && ((m->wParam == VK_RETURN && !(w->style & ES_WANTRETURN)) || m->wParam == VK_ESCAPE
                    || m->wParam == VK_TAB))
                code &= ~DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// Case-insensitive search, by prefix or by whole text, that begins after a given index and wraps
// round. With 5 items and after = 2 the order is 3, 4, 0, 1, 2, so the starting item is tried
// last. An after of -1 or out of range starts at 0, and -1 is returned when nothing matches.
static int findItem(const QStringList& items, const QString& s, int after, bool exact)
{
    int n = (int)items.size();
    if (n == 0)
        return -1;
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        bool hit = exact ? items[i].compare(s, Qt::CaseInsensitive) == 0
                         : items[i].startsWith(s, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return -1;
}

// Finds the place for a new item in a sorted list. Equal texts go behind the existing ones:
// "apple" into "Apple", "pear" gives 1. The scan stops at the first greater item, so it relies on
// the list being sorted already.
static int sortedIndex(const QStringList& items, const QString& s)
{
    int i = 0;
    while (i < (int)items.size() && items[i].compare(s, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

static LRESULT comboProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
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
    // Changes made through messages must not come back to the parent as if the user had made them,
    // so the combo box's signals stay blocked for the length of a message. The two places that
    // call unblock are the exceptions.
    QSignalBlocker block(c);
    switch (msg) {
    case WM_SETTEXT:
        if (c->isEditable())
            c->setEditText(qs(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    case WM_GETTEXT: {
        LRESULT n;
        copyOut(
            us(c->isEditable() ? c->currentText() : (c->currentIndex() >= 0 ? c->currentText() : QString())),
            wParam, lParam, &n);
        return n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)us(c->currentIndex() >= 0 || c->isEditable() ? c->currentText() : QString()).size();
    case CB_ADDSTRING: {
        QString s = qs(reinterpret_cast<const char*>(lParam));
        int i = (w->style & CBS_SORT) ? sortedIndex(items(), s) : c->count();
        // Qt selects the first item by itself when one is added to an empty combo box. Win32
        // leaves the selection empty, so an index of -1 before the insertion is restored after it.
        int cur = c->currentIndex();
        c->insertItem(i, s);
        if (cur < 0)
            c->setCurrentIndex(-1);
        return i;
    }
    case CB_INSERTSTRING: {
        int i = (int)(intptr_t)wParam;
        // An index of -1, or one beyond the end, appends the item.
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
        // An index of -1 is the normal way to clear the selection, and it too is answered with
        // CB_ERR, as in Win32.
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
        // The message carries no buffer size, so the caller must provide room for the
        // CB_GETLBTEXTLEN result plus the terminating zero.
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
        // Signals are released before the popup opens, so that a choice made from the list can
        // still reach the parent through activated.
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
        // Default handling may call out to the parent, for colours for example, and the widget's
        // signals should be live while that code runs.
        block.unblock();
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

static LRESULT listBoxProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* l = qobject_cast<QListWidget*>(w->widget.data());
    if (!l)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    auto items = [l] {
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->item(i)->text();
        return s;
    };
    // As with the combo box, signals are blocked so that selecting or deleting by message sends no
    // LBN_SELCHANGE to the parent.
    QSignalBlocker block(l);
    switch (msg) {
    case LB_ADDSTRING: {
        QString s = qs(reinterpret_cast<const char*>(lParam));
        int i = (w->style & LBS_SORT) ? sortedIndex(items(), s) : l->count();
        l->insertItem(i, s);
        return i;
    }
    case LB_INSERTSTRING: {
        int i = (int)(intptr_t)wParam;
        if (i < 0 || i > l->count())
            i = l->count();
        l->insertItem(i, qs(reinterpret_cast<const char*>(lParam)));
        return i;
    }
    case LB_DELETESTRING:
        if ((int)wParam < 0 || (int)wParam >= l->count())
            return LB_ERR;
        // takeItem hands ownership of the item to the caller, so it has to be deleted here. The
        // return value is the number of items left.
        delete l->takeItem((int)wParam);
        return l->count();
    case LB_RESETCONTENT:
        l->clear();
        return 0;
    case LB_GETCOUNT:
        return l->count();
    case LB_GETCURSEL:
        // Qt keeps a current row apart from the selection, and the row can stay current after it
        // is deselected. It is reported just when it is selected too.
        return l->currentRow() >= 0 && l->currentItem() && l->currentItem()->isSelected() ? l->currentRow()
                                                                                          : LB_ERR;
    case LB_SETCURSEL: {
        int i = (int)(intptr_t)wParam;
        l->clearSelection();
        if (i < 0 || i >= l->count()) {
            l->setCurrentRow(-1);
            return i == -1 ? LB_ERR : LB_ERR;
        }
        l->setCurrentRow(i);
        // In the multiple selection modes, making a row current does not by itself guarantee that
        // it is selected, so this is done explicitly.
        l->item(i)->setSelected(true);
        return i;
    }
    case LB_SETSEL: {
        int i = (int)lParam;
        // An index of -1 applies the new state to the whole list.
        if (i == -1) {
            for (int k = 0; k < l->count(); ++k)
                l->item(k)->setSelected(wParam != 0);
            return 0;
        }
        if (i < 0 || i >= l->count())
            return LB_ERR;
        l->item(i)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETSEL: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        return l->item(i)->isSelected() ? 1 : 0;
    }
    case LB_GETSELCOUNT:
        return (LRESULT)l->selectedItems().size();
    case LB_GETSELITEMS: {
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the capacity of the caller's array, counted in items, and the loop stops when
        // it is full. The return value is the number of indexes written.
        for (int i = 0; i < l->count() && n < (int)wParam; ++i)
            if (l->item(i)->isSelected())
                out[n++] = i;
        return n;
    }
    case LB_GETTEXT: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        std::string s = us(l->item(i)->text());
        if (lParam)
            memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return (LRESULT)s.size();
    }
    case LB_GETTEXTLEN: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        return (LRESULT)us(l->item(i)->text()).size();
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return findItem(items(), qs(reinterpret_cast<const char*>(lParam)), (int)(intptr_t)wParam,
            msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int i = findItem(items(), qs(reinterpret_cast<const char*>(lParam)), (int)(intptr_t)wParam, false);
        if (i >= 0) {
            l->setCurrentRow(i);
            l->item(i)->setSelected(true);
        }
        return i;
    }
    case LB_GETITEMDATA: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        return (LRESULT)l->item(i)->data(Qt::UserRole).toLongLong();
    }
    case LB_SETITEMDATA: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        l->item(i)->setData(Qt::UserRole, QVariant((qlonglong)lParam));
        return TRUE;
    }
    case LB_GETTOPINDEX: {
        // The top item is found by looking just inside the upper left corner of the view. An empty
        // list has no item there and reports 0.
        QListWidgetItem* top = l->itemAt(2, 2);
        return top ? l->row(top) : 0;
    }
    case LB_SETTOPINDEX:
        if ((int)wParam >= 0 && (int)wParam < l->count())
            l->scrollToItem(l->item((int)wParam), QAbstractItemView::PositionAtTop);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    default:
        block.unblock();
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// Memory layout of the structure that callers pass by pointer with PBM_GETRANGE. The order and the
// type of the two fields must stay as they are.
struct PBRANGE {
    int iLow;
    int iHigh;
};

// Window procedure of the progress bar. The messages change the numbers in ProgressData, keep the
// position inside the range and then call show to update the widget, so the state stays correct
// even when there is no widget.
static LRESULT progressProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* p = qobject_cast<QProgressBar*>(w->widget.data());
    auto* d = static_cast<ProgressData*>(w->data.get());
    auto show = [&] {
        if (!p)
            return;
        // Qt's range is the position's range; empty ranges show an empty bar.
        p->setRange(0, 10000);
        // The position is scaled to 0 to 10000: with a range of -20 to 80, a position of 30 gives
        // 50 * 10000 / 100 = 5000. The product is computed in long long, because a distance of
        // 300000 would already overflow an int.
        int span = d->upper - d->lower;
        p->setValue(span > 0 ? (int)((long long)(d->pos - d->lower) * 10000 / span) : 0);
    };
    // std::clamp requires its lower bound not to exceed the upper one, and a caller may set a
    // reversed range, so the bounds are put in order first.
    auto clampPos
        = [&](int v) { return std::clamp(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper)); };
    switch (msg) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELONG((WORD)d->lower, (WORD)d->upper);
        // The limits are signed 16-bit values, so the cast through short is needed: 0xFFF6 becomes
        // -10 and not 65526. PBM_SETRANGE32 takes full integers instead.
        d->lower = (int)(short)LOWORD(lParam);
        d->upper = (int)(short)HIWORD(lParam);
        // A narrower range may leave the old position outside it. After 0 to 100 with a position
        // of 80, a new range of 0 to 50 moves the position to 50.
        d->pos = clampPos(d->pos);
        show();
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELONG((WORD)d->lower, (WORD)d->upper);
        d->lower = (int)wParam;
        d->upper = (int)lParam;
        d->pos = clampPos(d->pos);
        show();
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* r = reinterpret_cast<PBRANGE*>(lParam);
            r->iLow = d->lower;
            r->iHigh = d->upper;
        }
        // wParam chooses which limit is returned, the lower one when it is nonzero. The structure,
        // if given, receives both.
        return wParam ? d->lower : d->upper;
    case PBM_SETPOS: {
        int old = d->pos;
        d->pos = clampPos((int)wParam);
        show();
        return old;
    }
    case PBM_DELTAPOS: {
        int old = d->pos;
        d->pos = clampPos(d->pos + (int)wParam);
        show();
        return old;
    }
    case PBM_SETSTEP: {
        int old = d->step;
        d->step = (int)wParam;
        return old;
    }
    case PBM_STEPIT: {
        int old = d->pos;
        // With a range of 0 to 100, a position of 95 and a step of 10, the sum 105 passes the end
        // and the bar restarts at 5. A sum of exactly 100 stays, so the full bar can be seen. The
        // clamp afterwards covers steps larger than the range and negative ones.
        int v = d->pos + d->step;
        // Stepping past the end starts again from the beginning.
        if (d->upper > d->lower && v > d->upper)
            v = d->lower + (v - d->upper);
        d->pos = clampPos(v);
        show();
        return old;
    }
    case PBM_GETPOS:
        return d->pos;
    case PBM_SETBARCOLOR: {
        COLORREF old = d->bar;
        d->bar = (COLORREF)lParam;
        if (p) {
            QPalette pal = p->palette();
            if (d->bar != CLR_DEFAULT)
                pal.setColor(QPalette::Highlight, qcolor(d->bar));
            p->setPalette(pal);
        }
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = d->back;
        d->back = (COLORREF)lParam;
        if (p) {
            QPalette pal = p->palette();
            if (d->back != CLR_DEFAULT)
                pal.setColor(QPalette::Base, qcolor(d->back));
            p->setPalette(pal);
        }
        return old;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// Common entry point of the control window procedures. It looks up the record once and hands the
// message to the procedure for its kind; a handle that is no longer known yields 0.
LRESULT controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    switch (w->kind) {
    case Kind::Button:
        return buttonProc(w, hwnd, msg, wParam, lParam);
    case Kind::Static:
        return staticProc(w, hwnd, msg, wParam, lParam);
    case Kind::Edit:
        return editProc(w, hwnd, msg, wParam, lParam);
    case Kind::ComboBox:
        return comboProc(w, hwnd, msg, wParam, lParam);
    case Kind::ListBox:
        return listBoxProc(w, hwnd, msg, wParam, lParam);
    case Kind::Progress:
        return progressProc(w, hwnd, msg, wParam, lParam);
    case Kind::ListView:
    case Kind::TreeView:
    case Kind::ToolTip:
    case Kind::UpDown:
    case Kind::Trackbar:
    case Kind::ScrollBar:
    case Kind::Tab:
        return commonControlProc(w, hwnd, msg, wParam, lParam);
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// Gives code outside this source file access to the static nativeDefault, so that other control
// procedures can end in the same colour, paint and erase handling.
LRESULT nativeDefaultProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return nativeDefault(w, hwnd, msg, wParam, lParam);
}

} // namespace mfc_internal
