// Message boxes: the real box of the window side and the class library's message-box helpers.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QMessageBox>
#include <QPushButton>
#include <cstring>

using namespace mfc_internal;

// The order counts: buildMessageBox() picks the default button by its position in this list. Type
// values without a case get a single OK.
std::vector<mfc_testing::BoxButton> mfc_testing::messageBoxButtons(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { { IDOK, "OK" }, { IDCANCEL, "Cancel" } };
    case MB_ABORTRETRYIGNORE:
        return { { IDABORT, "&Abort" }, { IDRETRY, "&Retry" }, { IDIGNORE, "&Ignore" } };
    case MB_YESNOCANCEL:
        return { { IDYES, "&Yes" }, { IDNO, "&No" }, { IDCANCEL, "Cancel" } };
    case MB_YESNO:
        return { { IDYES, "&Yes" }, { IDNO, "&No" } };
    case MB_RETRYCANCEL:
        return { { IDRETRY, "&Retry" }, { IDCANCEL, "Cancel" } };
    default:
        return { { IDOK, "OK" } };
    }
}

QMessageBox* mfc_internal::buildMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    Window* ow = find(owner);
    // The box hangs on the owner's top-level widget, even for a child control; without a known
    // owner it has no parent.
    QWidget* parent = ow && ow->widget ? ow->widget->window() : nullptr;
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(qs(caption ? caption : "Error"));
    box->setText(qs(text));
    box->setTextFormat(Qt::PlainText);
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        box->setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box->setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box->setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    std::vector<mfc_testing::BoxButton> buttons = mfc_testing::messageBoxButtons(flags);
    QPushButton* escape = nullptr;
    std::vector<QPushButton*> made;
    for (const auto& b : buttons) {
        QPushButton* p = box->addButton(qs(b.text.c_str()), QMessageBox::ActionRole);
        // exec() gives no Win32 id for custom buttons, so the id rides on the button and
        // showMessageBox() reads it back.
        p->setProperty("winId", b.id);
        made.push_back(p);
        if (b.id == IDCANCEL)
            escape = p;
    }
    // Esc answers Cancel where there is one, and OK for a lone OK.
    if (!escape && buttons.size() == 1)
        escape = made[0];
    // Yes/No and Abort/Retry/Ignore have neither, so no escape button is set and Esc leaves the
    // box up.
    if (escape)
        box->setEscapeButton(escape);
    // MB_DEFBUTTON2 is 0x100, giving index 1, which is No in a Yes/No box. An index past the last
    // button, as MB_DEFBUTTON3 gives there, is ignored.
    size_t def = ((flags & MB_DEFMASK) >> 8);
    if (def < made.size())
        box->setDefaultButton(made[def]);
    if (flags & (MB_SYSTEMMODAL | MB_TASKMODAL | MB_TOPMOST))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

// The message box of the window side: scripted in tests, else a real box shown on the GUI
// thread with the owner disabled while it is up.
int mfc_internal::showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    int result = IDCANCEL;
    std::string t = text ? text : "", c = caption ? caption : "Error";
    runOnGuiThread([&] {
        // A window in the middle of a mouse drag is told to stop first, or it could keep the
        // capture while the box is up.
        if (HWND captured = GetCapture())
            dispatch(captured, WM_CANCELMODE, 0, 0);
        HWND top = owner;
        // Climbs from a child control to the top-level window around it, since that is the one to
        // disable.
        while (Window* w = find(top)) {
            if (!(w->style & WS_CHILD))
                break;
            top = w->parent;
        }
        // Only an enabled owner is disabled and later restored. A second box over the same owner
        // finds it disabled and leaves it so, for the first box to re-enable.
        bool reenable = top && IsWindowEnabled(top);
        if (reenable)
            EnableWindow(top, FALSE);
        QMessageBox* box = buildMessageBox(top, t.c_str(), c.c_str(), flags);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // A box closed without a button answers Cancel.
        result = clicked ? clicked->property("winId").toInt() : IDCANCEL;
        delete box;
        // exec() processes messages, so the owner may have been destroyed meanwhile; its handle is
        // looked up again.
        if (reenable && find(top))
            EnableWindow(top, TRUE);
    });
    return result;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    HWND owner = GetActiveWindow();
    if (!owner && main)
        owner = main->m_hWnd;
    return ::MessageBox(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT textId, UINT type, UINT)
{
    CString s;
    s.LoadString(textId);
    return AfxMessageBox(s, type, 0);
}

void AfxFormatString1(CString& out, UINT id, LPCTSTR s1)
{
    out.LoadString(id);
    out.Replace("%1", s1 ? s1 : "");
}

void AfxFormatString2(CString& out, UINT id, LPCTSTR s1, LPCTSTR s2)
{
    out.LoadString(id);
    out.Replace("%1", s1 ? s1 : "");
    out.Replace("%2", s2 ? s2 : "");
}

// index counts from 0: in "a,b,c" with a comma as sep, index 1 skips one comma and stops at the
// next, giving "b". Index 3 runs out of separators and returns FALSE with out empty, while an
// empty field, as in "a,,c", returns TRUE.
BOOL AfxExtractSubString(CString& out, LPCTSTR full, int index, char sep)
{
    out.Empty();
    if (!full)
        return FALSE;
    const char* p = full;
    while (index-- > 0) {
        p = strchr(p, sep);
        if (!p)
            return FALSE;
        ++p;
    }
    const char* e = strchr(p, sep);
    out = e ? CString(p, (int)(e - p)) : CString(p);
    return TRUE;
}
