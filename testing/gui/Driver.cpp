/*
 * Turns the steps of a test into what a dialog would receive from a user. Commands, timer ticks,
 * notifications and menu openings are sent as window messages, while buttons and combo boxes are
 * worked through the Qt widget behind the control's window. Controls are looked up by id on each
 * call, and nothing is kept between calls.
 */
#include "testing/gui/Driver.h"

#include "platform/mfc/mfctesting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

namespace gui_test
{

namespace
{

// Reaches the control's own raising of events, which only the control itself calls.
struct EventRaiser : CHostedControl {
    // Naming the member through the derived class is what makes it reachable here. The resulting
    // pointer can then be applied to a control that is not an EventRaiser.
    static auto fire() { return &EventRaiser::FireEvent; }
};

QComboBox* comboOf(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    return item ? qobject_cast<QComboBox*>(mfc_testing::widgetOf(item->m_hWnd)) : nullptr;
}

} // namespace

void sendCommand(CWnd& window, UINT id)
{
    window.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

bool click(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    auto* button = item ? qobject_cast<QAbstractButton*>(mfc_testing::widgetOf(item->m_hWnd)) : nullptr;
    // The cast gives null for a control that is not a button, so a wrong id and a disabled button
    // end alike.
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void press(CWnd& dialog, int id)
{
    EXPECT_TRUE(click(dialog, id)) << "button " << id << " is disabled";
}

bool choose(CWnd& dialog, int id, int index)
{
    QComboBox* combo = comboOf(dialog, id);
    if (!combo || index < 0 || index >= combo->count())
        return false;
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is emitted by hand.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

bool choose(CWnd& dialog, int id, const std::string& text)
{
    QComboBox* combo = comboOf(dialog, id);
    // findText gives -1 when no item matches, and the range check of the other overload turns that
    // into false.
    return combo && choose(dialog, id, combo->findText(QString::fromStdString(text)));
}

std::string text(const CWnd& dialog, int id)
{
    CString s;
    dialog.GetDlgItemText(id, s);
    return (LPCTSTR)s;
}

LRESULT notify(CWnd& dialog, int id, UINT code, int item)
{
    NMITEMACTIVATE n {};
    CWnd* control = dialog.GetDlgItem(id);
    n.hdr.hwndFrom = control ? control->m_hWnd : nullptr;
    n.hdr.idFrom = UINT_PTR(id);
    n.hdr.code = code;
    n.iItem = item;
    return dialog.SendMessage(WM_NOTIFY, WPARAM(id), LPARAM(&n));
}

void tick(CWnd& window, UINT timerId)
{
    window.SendMessage(WM_TIMER, WPARAM(timerId), 0);
}

void initMenuPopup(CWnd& window, CMenu& popup)
{
    window.SendMessage(WM_INITMENUPOPUP, WPARAM(popup.GetSafeHmenu()), MAKELPARAM(0, FALSE));
}

bool raiseEvent(CWnd& dialog, int controlId, DISPID dispid, std::vector<CEventArg> args)
{
    CWnd* item = dialog.GetDlgItem(controlId);
    CHostedControl* control = item ? AfxGetHostedControl(item->m_hWnd) : nullptr;
    return control && (control->*EventRaiser::fire())(dispid, std::move(args));
}

} // namespace gui_test
