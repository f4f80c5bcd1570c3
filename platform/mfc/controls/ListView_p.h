#pragma once
// The list view's inside, shared by its files: its data, a message on its way to the handler of
// its group, and the helpers of items and their states.
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QPoint>
#include <QSize>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace mfc_internal::list_view
{

struct ListData : ControlData {
    HIMAGELIST images[3] = { nullptr, nullptr, nullptr };
    HWND header = nullptr; // made at the first LVM_GETHEADER
    DWORD exStyle = 0;
    int selectionMark = -1;
    LabelEdit edit;
};

// A message to a list view with the view and its data. Each group of messages has a handler,
// which answers nothing for a message of another group.
struct ListMessage {
    Window* w;
    HWND hwnd;
    QTreeWidget* t;
    ListData* d;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;

    std::optional<LRESULT> columns(); // adding, removing and sizing columns
    std::optional<LRESULT> items(); // adding, removing, reading and writing items
    std::optional<LRESULT> selection(); // item states, the selection, finding and sorting
    std::optional<LRESULT> geometry(); // rectangles, hit tests, scrolling and the header
    std::optional<LRESULT> looks(); // image lists, extended styles and colours
    std::optional<LRESULT> editing(); // label editing and keys

    // Where the viewport starts in the control's client area.
    QPoint headerOffset() const;
};

int indexOf(QTreeWidget* t, QTreeWidgetItem* it);
QTreeWidgetItem* lvItem(QTreeWidget* t, int i);
// LVIS_SELECTED and LVIS_FOCUSED as the view shows them.
UINT stateOf(QTreeWidget* t, QTreeWidgetItem* it);
// LVN_ITEMCHANGED for each item whose selection or focus changed since the last report.
void reportStates(HWND hwnd);
// The size of the rows' images: the small list's, else the style's.
QSize smallIconSize(const ListData* d);
void applyListViewStyle(Window* w);
// A cell's text with its column's alignment, as the header has it.
void setCellText(QTreeWidget* t, QTreeWidgetItem* it, int col, const char* text);
// The fields of an LVITEM that its mask names, into the item.
void setLvItemFields(Window* w, QTreeWidget* t, QTreeWidgetItem* it, const LVITEM* item);

} // namespace mfc_internal::list_view
