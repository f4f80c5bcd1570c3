#pragma once
// Inside the window layer: what the list view and the tree view share. Both are item views
// (QTreeWidget) whose items keep the control's item data in roles.
#include "platform/mfc/internal/Window_p.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <string>

class QMouseEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace mfc_internal
{

const int RoleParam = Qt::UserRole; // the item's lParam
const int RoleImage = Qt::UserRole + 1;
const int RoleState = Qt::UserRole + 2;
const int RoleSelImage = Qt::UserRole + 3;
const int RoleChildren = Qt::UserRole + 4;

// An item's text into a caller's buffer (LVITEM, TVITEM, LVCOLUMN) of `max` bytes.
void copyItemText(const QString& text, LPSTR out, int max);

// An item's label edited in place (LVM_EDITLABEL, TVM_EDITLABEL).
struct LabelEdit {
    bool editing = false;
    QPersistentModelIndex item; // the item edited: it may go while the edit runs
    QString old;
    // Starts editing the item's label.
    void start(QTreeWidget* view, QTreeWidgetItem* it);

    // Tells the parent how the edit ended (LVN_ENDLABELEDIT, TVN_ENDLABELEDIT): the new label,
    // or none when it was cancelled; a non-zero answer keeps a new label.
    typedef LRESULT (*Ended)(Window* w, QTreeWidget* view, QTreeWidgetItem* it, std::string* text);
    // Ends the edit when the view changes the edited item's label (the old text comes back
    // until the parent keeps the new one) and when the editor closes with the label as it was
    // or after Esc. `editOf` finds the control's edit.
    static void watch(QTreeWidget* view, HWND hwnd, LabelEdit* (*editOf)(Window* w), Ended ended);

private:
    void changed(Window* w, QTreeWidget* view, QTreeWidgetItem* it, Ended ended);
    void closed(Window* w, QTreeWidget* view, bool cancelled, Ended ended);
    void end(Window* w, QTreeWidget* view, QTreeWidgetItem* it, bool cancelled, Ended ended);
};

// NM_SETFOCUS and NM_KILLFOCUS.
void itemViewFocusChanged(Window* w, bool gained);

// Sends a notification of the control to its parent (WM_NOTIFY), filling in its header.
LRESULT sendNm(Window* w, NMHDR* h, UINT code);

// How a view tells its parent of a click (NM_CLICK, NM_RCLICK, NM_DBLCLK, NM_RDBLCLK) on an
// item (null: none) at a point of its client area, after Qt has updated the selection.
typedef void (*ClickReport)(
    Window* w, QTreeWidget* view, UINT code, QTreeWidgetItem* item, QPoint client, int column);

// Mouse events of an item view's viewport reach the control's window procedure in the
// control's client coordinates; what the procedure leaves to the control is clicked.
class ViewportFilter : public QObject
{
public:
    // Goes with `viewport`, whose events it watches.
    ViewportFilter(HWND h, ClickReport report, QObject* viewport)
        : QObject(viewport)
        , hwnd_(h)
        , report_(report)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void notify(QMouseEvent* me, QWidget* vp);
    HWND hwnd_;
    ClickReport report_;
};

} // namespace mfc_internal
