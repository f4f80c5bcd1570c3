// Edits ("Edit"): single-line and multi-line text fields, with EM_* messages and EN_*
// notifications, and the class library's CEdit.
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <algorithm>
#include <cstring>

namespace mfc_internal
{

namespace
{

// The single-line form. The functions below find it by casting to QLineEdit, the Qt base, so they
// need nothing from this type itself.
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

// Builds the widget that ES_MULTILINE selects. The text is set before the signal is connected, so
// creation sends the parent no EN_UPDATE or EN_CHANGE; later changes send both from one signal.
QWidget* makeEdit(Window* w)
{
    HWND h = w->hwnd;
    if (w->style & ES_MULTILINE) {
        auto* e = new TextEdit(w);
        QString initial = qs(w->text.c_str()); // the text it was created with (templates)
        initial.replace("\r\n", "\n");
        e->setPlainText(initial);
        QObject::connect(
            e, &QPlainTextEdit::textChanged, [h] { notifyParentTwice(h, EN_UPDATE, EN_CHANGE); });
        return e;
    }
    auto* e = new LineEdit(w);
    e->setText(qs(w->text.c_str()));
    QObject::connect(e, &QLineEdit::textChanged, [h] { notifyParentTwice(h, EN_UPDATE, EN_CHANGE); });
    return e;
}

// Sets each property for both states of its style bit, so running it again after a style change
// also undoes what a cleared bit had turned on.
void applyEditStyle(Window* w)
{
    QWidget* q = w->widget;
    DWORD s = w->style;
    q->setFocusPolicy((s & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    bool border = borderFrameStyle(w) != QFrame::NoFrame;
    if (auto* e = qobject_cast<QLineEdit*>(q)) {
        e->setReadOnly(s & ES_READONLY);
        e->setEchoMode((s & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        // The low two bits hold the alignment as a number, not as flags: 1 is centred, 2 is right,
        // and 0 or 3 falls through to left.
        e->setAlignment((s & 3) == ES_CENTER ? Qt::AlignHCenter | Qt::AlignVCenter
                : (s & 3) == ES_RIGHT        ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter);
        e->setFrame(border);
        // The validator filters typing and pasting, while text set through WM_SETTEXT is not
        // checked. The pattern accepts an empty field, and an existing validator is kept rather
        // than replaced.
        if (s & ES_NUMBER) {
            if (!e->validator())
                e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        } else if (e->validator()) {
            e->setValidator(nullptr);
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(q)) {
        plain->setReadOnly(s & ES_READONLY);
        plain->setFrameStyle(borderFrameStyle(w));
        plain->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy(
            (s & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Text that can scroll sideways must not wrap; either style bit is enough to turn wrapping
        // off.
        plain->setLineWrapMode(
            (s & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
}

void editFocusChanged(Window* w, bool gained)
{
    notifyParent(w, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

// A read-only field asks for its colours as a static does, so the parent's WM_CTLCOLORSTATIC
// handler decides its look.
UINT editCtlColor(const Window* w)
{
    return (w->style & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
}

// Reads the live widget, falling back to the recorded text when it is neither kind of edit. Line
// feeds become CR LF pairs, so "a\nb" comes out as 4 characters; WM_GETTEXT and WM_GETTEXTLENGTH
// both use this and therefore agree.
std::string editText(Window* w)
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

// At most one of line and text is non-null, and both are null if the widget is gone, so the cases
// test them before use. Messages not listed go on to nativeDefault.
LRESULT editProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* line = qobject_cast<QLineEdit*>(w->widget.data());
    auto* text = qobject_cast<QPlainTextEdit*>(w->widget.data());
    switch (msg) {
    case WM_SETTEXT: {
        QString t = qs(lParam ? reinterpret_cast<const char*>(lParam) : "");
        if (line) {
            line->setText(t);
            // Text set by the program does not count as a user's edit, so EM_GETMODIFY reports 0
            // afterwards.
            line->setModified(false);
            // As on Windows the caret goes to the start, so a text wider than the field shows
            // its beginning (a number's sign) rather than its end.
            line->setCursorPosition(0);
        } else if (text) {
            t.replace("\r\n", "\n");
            text->setPlainText(t);
        }
        return TRUE;
    }
    case WM_GETTEXT:
        return (LRESULT)copyText(editText(w), reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)editText(w).size();
    // Zero asks for the default of 32767 characters.
    case EM_LIMITTEXT:
        if (line)
            line->setMaxLength(wParam ? (int)wParam : 32767);
        return 0;
    case EM_GETLIMITTEXT:
        return line ? line->maxLength() : 32767;
    case EM_SETSEL: {
        int a = (int)(intptr_t)wParam, b = (int)lParam;
        if (line) {
            int len = (int)line->text().size();
            if (a == -1) {
                line->deselect();
                return 0;
            }
            // An end of -1 means the end of the text: 0 and -1 on "hello" give b = 5 and select it
            // all. An end before the start gives a negative length, which selects leftwards: 4 and
            // 1 become a length of -3.
            if (b == -1 || b > len)
                b = len;
            line->setSelection(a, b - a);
        } else if (text) {
            QTextCursor c = text->textCursor();
            // The document counts a final paragraph separator even when empty, so the last valid
            // position is one less than the count.
            int len = text->document()->characterCount() - 1;
            if (b < 0 || b > len)
                b = len;
            // The anchor goes first, then the caret moves with KeepAnchor to stretch the
            // selection. The cursor is a copy, so nothing shows until setTextCursor.
            c.setPosition(std::clamp(a, 0, len));
            c.setPosition(std::clamp(b, 0, len), QTextCursor::KeepAnchor);
            text->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int a = 0, b = 0;
        if (line) {
            // With no selection selectionStart would give -1, so the caret serves as both ends.
            // With "ell" selected in "hello", a is 1 and b is 1 + 3 = 4.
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
        // Each half holds 16 bits, so positions above 65535 arrive whole only through the two
        // optional pointers.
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
        // The bit in w->style is changed first because applyEditStyle reads it from there.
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
        // On entry the buffer's first WORD holds its capacity, which must be read before the copy
        // overwrites it. With capacity 4, "hello" yields "hell" and returns 4; no terminator is
        // written, so callers rely on the count.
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
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            // A multi-line field claims all keys, then gives Escape, Tab and, without
            // ES_WANTRETURN, Enter back to the dialog for default buttons and navigation. The
            // query may come without a message, hence the null test.
            if (m && m->message == WM_KEYDOWN
                && ((m->wParam == VK_RETURN && !(w->style & ES_WANTRETURN)) || m->wParam == VK_ESCAPE
                    || m->wParam == VK_TAB))
                code &= ~DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_ERASEBKGND:
        // Non-zero reports the background as erased, since the Qt widget paints its own.
        return 1;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// Entries must be lower case, because controlClassNamed lowers the name it looks for and compares
// exactly. The null ends its loop.
const char* const editNames[] = { "edit", "richedit", "richedit20a", nullptr };

} // namespace

// The entry that controlClassNamed returns for these names; it ties the functions above together,
// and their order must match ControlClass's members.
const ControlClass editClass { Kind::Edit, editNames, recordProc<editProc>, CS_DBLCLKS, makeEdit,
    applyEditStyle, newTemporary<CEdit>, editFocusChanged, editCtlColor };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CEdit, CWnd)
