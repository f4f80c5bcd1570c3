// Combo boxes with images ("ComboBoxEx32"): a container holding a combo box child whose items
// carry an image, a selected image, an overlay, an indent and an lParam, drawn by a delegate;
// the drop-down style adds an edit child over the selection field, right of the image.
#include "platform/mfc/controls/ComboBoxEx.h"

#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>

namespace mfc_internal
{

namespace
{

// The item's fields beside its text; its lParam is the combo box's item data (CB_GETITEMDATA).
const int RoleImage = Qt::UserRole + 10;
// Like the plain image role this holds an index into the image list, or I_IMAGECALLBACK when the
// parent is to be asked.
const int RoleSelectedImage = Qt::UserRole + 11;
const int RoleOverlay = Qt::UserRole + 12;
const int RoleIndent = Qt::UserRole + 13;
// True when the text was given as LPSTR_TEXTCALLBACK. That pointer value cannot be stored as text,
// so a flag of its own remembers it.
const int RoleTextCallback = Qt::UserRole + 14;
const int kIndentStep = 10; // pixels per indent level

// The state of one control, hung on its window record at the end of makeChildren. The children are
// kept as handles and looked up at each use, so a destroyed child shows up as null. The image list
// belongs to the caller: it is neither copied nor destroyed here.
struct ComboExData : ControlData {
    HWND combo = nullptr, edit = nullptr;
    HIMAGELIST images = nullptr;
    DWORD exStyle = 0;
    bool editChanged = false; // typed since the last selection or end of edit
    bool editing = false; // between CBEN_BEGINEDIT and CBEN_ENDEDIT
    bool settingText = false; // the edit's text set by the control, not typed
};

// Null when the window is gone or its children are not yet made. A handler in the parent may
// destroy the control, so code that goes on after a notice calls this again instead of keeping the
// old pointer.
ComboExData* dataOf(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? dynamic_cast<ComboExData*>(w->data.get()) : nullptr;
}

// Takes null, so that comboOf(dataOf(hwnd)) can be written without a test in between.
QComboBox* comboOf(const ComboExData* d)
{
    Window* c = d ? find(d->combo) : nullptr;
    return c ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
}

// Null in the drop-down list style, which has no edit child.
QLineEdit* editOf(const ComboExData* d)
{
    Window* e = d ? find(d->edit) : nullptr;
    return e ? qobject_cast<QLineEdit*>(e->widget.data()) : nullptr;
}

// An item as shown: the parent answers the fields stored as callbacks (CBEN_GETDISPINFO).
struct ShownItem {
    QString text;
    int image = 0, selectedImage = 0, overlay = 0, indent = 0;
    LPARAM lParam = 0;
};

ShownItem shownItem(HWND hwnd, int index)
{
    ShownItem s;
    ComboExData* d = dataOf(hwnd);
    QComboBox* c = comboOf(d);
    // An index of -1, meaning no selection, gives empty text and zeros.
    if (!c || index < 0 || index >= c->count())
        return s;
    s.text = c->itemText(index);
    s.image = c->itemData(index, RoleImage).toInt();
    s.selectedImage = c->itemData(index, RoleSelectedImage).toInt();
    s.overlay = c->itemData(index, RoleOverlay).toInt();
    s.indent = c->itemData(index, RoleIndent).toInt();
    s.lParam = (LPARAM)c->itemData(index).toLongLong();
    // Collects the fields whose stored value is a callback mark; with none the parent is not
    // troubled.
    UINT ask = c->itemData(index, RoleTextCallback).toBool() ? CBEIF_TEXT : 0;
    ask |= s.image == I_IMAGECALLBACK ? CBEIF_IMAGE : 0;
    ask |= s.selectedImage == I_IMAGECALLBACK ? CBEIF_SELECTEDIMAGE : 0;
    ask |= s.overlay == I_IMAGECALLBACK ? CBEIF_OVERLAY : 0;
    ask |= s.indent == I_INDENTCALLBACK ? CBEIF_INDENT : 0;
    Window* w = find(hwnd);
    if (!ask || !w)
        return s;
    // The parent may write its text into this buffer or point pszText at a string of its own; both
    // are read below.
    char buffer[CBEMAXSTRLEN] = "";
    NMCOMBOBOXEX nm {};
    nm.hdr = { hwnd, (UINT_PTR)w->id, CBEN_GETDISPINFO };
    nm.ceItem
        = { ask, index, buffer, int(sizeof buffer), s.image, s.selectedImage, s.overlay, s.indent, s.lParam };
    notifyParentNm(w, &nm.hdr);
    const COMBOBOXEXITEM& a = nm.ceItem;
    if (ask & CBEIF_TEXT) {
        // A handler that fills the buffer to its last byte would otherwise leave the text without
        // an end.
        buffer[sizeof buffer - 1] = '\0';
        const bool own = a.pszText && a.pszText != LPSTR_TEXTCALLBACK;
        s.text = own ? qs(a.pszText == buffer ? buffer : a.pszText) : QString();
    }
    if (ask & CBEIF_IMAGE)
        s.image = a.iImage;
    if (ask & CBEIF_SELECTEDIMAGE)
        s.selectedImage = a.iSelectedImage;
    if (ask & CBEIF_OVERLAY)
        s.overlay = a.iOverlay;
    // An indent left unanswered is still I_INDENTCALLBACK, which is negative, and counts as 0.
    if (ask & CBEIF_INDENT)
        s.indent = std::max(0, a.iIndent);
    // The parent may ask to keep its answers.
    if ((a.mask & CBEIF_DI_SETITEM) && (c = comboOf(dataOf(hwnd))) && index < c->count()) {
        QSignalBlocker block(c);
        // Clearing the flag makes the text an ordinary one, and the parent is not asked for it
        // again. Fields that were not asked for are written back unchanged below. The box was
        // looked up anew because the handler may have removed items or the whole control.
        if (ask & CBEIF_TEXT) {
            c->setItemText(index, s.text);
            c->setItemData(index, false, RoleTextCallback);
        }
        c->setItemData(index, s.image, RoleImage);
        c->setItemData(index, s.selectedImage, RoleSelectedImage);
        c->setItemData(index, s.overlay, RoleOverlay);
        c->setItemData(index, s.indent, RoleIndent);
    }
    return s;
}

QSize imageSize(HIMAGELIST list)
{
    const ImageListObj* o = imageListObject(list);
    return o ? QSize(o->cx, o->cy) : QSize(0, 0);
}

// An image of the list as it is, also on a highlighted row (no tint).
QIcon imageIcon(HIMAGELIST list, int index)
{
    const QIcon icon = iconFrom(list, index);
    if (icon.isNull())
        return icon;
    QIcon plain;
    // Qt makes a tinted pixmap for a mode that has none, so the same pixmap is registered for each
    // of these three modes.
    const QPixmap pixmap = icon.pixmap(imageSize(list));
    plain.addPixmap(pixmap, QIcon::Normal);
    plain.addPixmap(pixmap, QIcon::Selected);
    plain.addPixmap(pixmap, QIcon::Active);
    return plain;
}

// The drop-down list: each item's image (the selected image on the highlighted one) after
// its indent, then its text.
class ItemDelegate : public QStyledItemDelegate
{
public:
    ItemDelegate(HWND hwnd, QObject* parent)
        : QStyledItemDelegate(parent)
        , hwnd_(hwnd)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const ComboExData* d = dataOf(hwnd_);
        // Leaves 2 pixels beyond the image: with images 16 high a row is at least 18, or more if
        // the text needs it.
        return QSize(s.width(), std::max(s.height(), imageSize(d ? d->images : nullptr).height() + 2));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ComboExData* d = dataOf(hwnd_);
        // Painting may thus send CBEN_GETDISPINFO to the parent, once for each drawn row that has
        // callback fields.
        const ShownItem item = shownItem(hwnd_, index.row());
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // The whole row content moves right: an indent of 2 shifts it by 20 pixels.
        o.rect.adjust(item.indent * kIndentStep, 0, 0, 0);
        o.text = item.text;
        // showCurrent stores an icon in the current item, and initStyleOption picks it up; it is
        // dropped so that the row's image comes from the item's own fields.
        o.icon = QIcon();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        if (d && d->images) {
            o.icon = imageIcon(
                d->images, (option.state & QStyle::State_Selected) ? item.selectedImage : item.image);
            o.decorationSize = imageSize(d->images);
            o.features |= QStyleOptionViewItem::HasDecoration;
        }
        const QWidget* view = option.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, view);
    }

private:
    HWND hwnd_;
};

// The selection field follows the current item: its selected image and its text.
void showCurrent(HWND hwnd)
{
    ComboExData* d = dataOf(hwnd);
    QComboBox* c = comboOf(d);
    if (!c)
        return;
    const int index = c->currentIndex();
    const ShownItem item = shownItem(hwnd, index);
    // shownItem may have run the parent's handler, so both pointers are fetched again and the
    // index is tested against the present count.
    if ((c = comboOf(d = dataOf(hwnd))) == nullptr)
        return;
    if (index >= 0 && index < c->count()) {
        QSignalBlocker block(c);
        const bool image = d->images && !(d->exStyle & CBES_EX_NOEDITIMAGE);
        // QComboBox draws the current item's icon in its field, so storing the icon there is
        // enough to show the image.
        c->setItemIcon(index, image ? imageIcon(d->images, item.selectedImage) : QIcon());
        // The text is stored for the field to show, but the flag stays set, so the parent is asked
        // again next time.
        if (c->itemData(index, RoleTextCallback).toBool())
            c->setItemText(index, item.text);
    }
    if (QLineEdit* e = editOf(d)) {
        // The edit reports this change with EN_CHANGE like typing; the flag lets WM_COMMAND tell
        // them apart and not mark the text as edited.
        d->settingText = true;
        e->setText(index >= 0 ? item.text : QString());
        d->settingText = false;
    }
    // The edit now shows the item's own text, so nothing counts as typed.
    d->editChanged = false;
}

// The combo box fills the width; the control is as high as the combo box shows itself (the
// rest of a template's height was the drop-down list); the edit covers the text of the field.
void layOut(Window* w)
{
    ComboExData* d = dataOf(w->hwnd);
    QComboBox* c = comboOf(d);
    if (!c)
        return;
    const QSize images = imageSize(d->images);
    c->setIconSize(images.isEmpty() ? QSize(16, 16) : images);
    // Images 32 high ask for at least 38 pixels, which leaves 3 above and 3 below.
    const int height = std::max(c->sizeHint().height(), images.height() + 6);
    c->setGeometry(0, 0, w->widget->width(), height);
    // A resize leads back here through WM_SIZE; resizing only when the height differs lets the
    // second pass come to rest.
    if (w->widget->height() != height)
        w->widget->resize(w->widget->width(), height);
    Window* edit = find(d->edit);
    if (!edit || !edit->widget)
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    // The field is measured as that of a plain list, since the edit is a separate window laid over
    // it.
    opt.editable = false;
    QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // Leaves the image uncovered: with images 16 wide the edit starts 20 pixels further right.
    if (d->images && !(d->exStyle & CBES_EX_NOEDITIMAGE))
        field.setLeft(field.left() + images.width() + 4);
    edit->widget->setGeometry(field);
}

// Fills in the header and returns the parent's answer, which endEdit reads as a refusal.
LRESULT notify(Window* w, NMHDR* hdr, UINT code)
{
    hdr->hwndFrom = w->hwnd;
    hdr->idFrom = (UINT_PTR)w->id;
    hdr->code = code;
    return notifyParentNm(w, hdr);
}

// Reports a child's event under the control's own id and handle, so the parent sees a single combo
// box and not the windows inside it.
void forwardCommand(HWND hwnd, UINT code)
{
    Window* w = find(hwnd);
    if (w && w->parent)
        dispatch(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), (LPARAM)hwnd);
}

// Finds the first item whose whole stored text equals the given one, ignoring case unless
// CBES_EX_CASESENSITIVE is set. d must not be null, though its combo may be gone.
int exactItem(const ComboExData* d, const QString& text)
{
    QComboBox* c = comboOf(d);
    const Qt::CaseSensitivity cs
        = (d->exStyle & CBES_EX_CASESENSITIVE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; c && i < c->count(); ++i)
        if (c->itemText(i).compare(text, cs) == 0)
            return i;
    return CB_ERR;
}

// CBEN_ENDEDIT: the parent hears the edit's text and why it ended. After Return a text that
// names an item selects it, unless the parent refused (TRUE); Escape puts the item's text back.
void endEdit(HWND hwnd, int why)
{
    ComboExData* d = dataOf(hwnd);
    QLineEdit* e = editOf(d);
    QComboBox* c = comboOf(d);
    Window* w = find(hwnd);
    if (!e || !c || !w)
        return;
    // The zeroed structure also ends szText, because strncpy copies at most one byte less than its
    // size.
    NMCBEENDEDIT nm {};
    nm.fChanged = d->editChanged;
    const std::string text = us(e->text());
    strncpy(nm.szText, text.c_str(), sizeof nm.szText - 1);
    // Typed text that names no item gives CB_ERR; untouched text gives the present selection.
    nm.iNewSelection = nm.fChanged ? exactItem(d, e->text()) : c->currentIndex();
    nm.iWhy = why;
    // Cleared before the notice: if the parent's handler takes the focus away, EN_KILLFOCUS then
    // does not end the same edit again.
    d->editing = false;
    const LRESULT refused = notify(w, &nm.hdr, CBEN_ENDEDIT);
    if ((c = comboOf(d = dataOf(hwnd))) == nullptr)
        return;
    if (why == CBENF_ESCAPE) {
        // Puts the old text back and clears editChanged along the way.
        showCurrent(hwnd);
        return;
    }
    d->editChanged = false;
    // The notice also carries iNewSelection for other reasons, such as loss of focus, but the
    // control acts on it after Return alone, and just when it differs from the selection.
    if (why == CBENF_RETURN && !refused && nm.iNewSelection >= 0 && nm.iNewSelection != c->currentIndex()) {
        {
            QSignalBlocker block(c);
            c->setCurrentIndex(nm.iNewSelection);
        }
        // The field is brought up to date first, so the parent finds the new item in place when it
        // hears CBN_SELCHANGE.
        showCurrent(hwnd);
        forwardCommand(hwnd, CBN_SELCHANGE);
    }
}

// Return and Escape in the edit end the edit.
class EditKeys : public QObject
{
public:
    // Made with the edit widget as parent, so it lives as long as the widget it filters.
    EditKeys(HWND hwnd, QObject* parent)
        : QObject(parent)
        , hwnd_(hwnd)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            endEdit(hwnd_, CBENF_RETURN);
        else if (key == Qt::Key_Escape)
            endEdit(hwnd_, CBENF_ESCAPE);
        else
            return false;
        // The key stops here; otherwise Return or Escape could go on to the dialog and press its
        // default button or close it.
        return true;
    }

private:
    HWND hwnd_;
};

// Builds the children during WM_CREATE. False makes WM_CREATE answer -1, which refuses the window.
bool makeChildren(Window* w)
{
    // Held locally until the children stand. Messages they send to the control meanwhile find no
    // data and go to defWindowProc.
    auto d = std::make_unique<ComboExData>();
    const HWND hwnd = w->hwnd;
    const DWORD type = w->style & 3;
    const QRect all(0, 0, w->widget->width(), w->widget->height());
    const bool editBox = type == CBS_DROPDOWN || type == CBS_SIMPLE;
    // With an edit box the tab stop is the edit's.
    d->combo = createWindow(0, "ComboBox", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | (editBox ? 0 : w->style & WS_TABSTOP), all,
        hwnd, w->id, nullptr);
    Window* combo = find(d->combo);
    auto* c = combo ? qobject_cast<QComboBox*>(combo->widget.data()) : nullptr;
    if (!c)
        return false;
    c->setItemDelegate(new ItemDelegate(hwnd, c));
    if (editBox) {
        // Both children bear the control's id, so WM_COMMAND tells them apart by handle.
        d->edit = createWindow(0, "Edit", "",
            WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (w->style & WS_TABSTOP), QRect(), hwnd, w->id, nullptr);
        Window* edit = find(d->edit);
        if (!edit || !edit->widget)
            return false;
        edit->widget->installEventFilter(new EditKeys(hwnd, edit->widget));
        if (auto* line = qobject_cast<QLineEdit*>(edit->widget.data()))
            line->setFrame(false);
        // The focus stays in the edit box; the combo box only drops its list.
        c->setFocusPolicy(Qt::NoFocus);
    }
    // layOut finds the data through the window record, so it must be stored there first.
    w->data = std::move(d);
    layOut(w);
    return true;
}

// Writes just the fields named in the mask and leaves the others as they are. Ordinary text also
// ends an earlier text callback, and a null pointer gives empty text.
void setItem(QComboBox* c, int i, const COMBOBOXEXITEM& item)
{
    QSignalBlocker block(c);
    if (item.mask & CBEIF_TEXT) {
        const bool callback = item.pszText == LPSTR_TEXTCALLBACK;
        c->setItemText(i, callback || !item.pszText ? QString() : qs(item.pszText));
        c->setItemData(i, callback, RoleTextCallback);
    }
    if (item.mask & CBEIF_IMAGE)
        c->setItemData(i, item.iImage, RoleImage);
    if (item.mask & CBEIF_SELECTEDIMAGE)
        c->setItemData(i, item.iSelectedImage, RoleSelectedImage);
    if (item.mask & CBEIF_OVERLAY)
        c->setItemData(i, item.iOverlay, RoleOverlay);
    if (item.mask & CBEIF_INDENT)
        c->setItemData(i, item.iIndent, RoleIndent);
    if (item.mask & CBEIF_LPARAM)
        c->setItemData(i, QVariant((qlonglong)item.lParam));
}

LRESULT insertItem(Window* w, QComboBox* c, const COMBOBOXEXITEM* item)
{
    if (!item)
        return CB_ERR;
    int i = (int)item->iItem;
    // With three items, both -1 and 7 become 3, which appends.
    if (i < 0 || i > c->count())
        i = c->count();
    {
        QSignalBlocker block(c);
        const int current = c->currentIndex();
        c->insertItem(i, QString(), QVariant((qlonglong)0));
        // Fields that the caller's mask leaves out then read as 0.
        for (int role : { RoleImage, RoleSelectedImage, RoleOverlay, RoleIndent })
            c->setItemData(i, 0, role);
        setItem(c, i, *item);
        // Qt would select the first item put into an empty list. With a selection already there,
        // Qt has moved its index along with the item, so it stays.
        c->setCurrentIndex(current < 0 ? -1 : c->currentIndex());
    }
    NMCOMBOBOXEX nm {};
    // The notice repeats the caller's fields but carries the index really used, which matters
    // after an append.
    nm.ceItem = *item;
    nm.ceItem.iItem = i;
    notify(w, &nm.hdr, CBEN_INSERTITEM);
    return i;
}

BOOL getItem(HWND hwnd, ComboExData* d, QComboBox* c, COMBOBOXEXITEM* item)
{
    if (!item)
        return FALSE;
    const int i = (int)item->iItem;
    QString text;
    ShownItem shown;
    // Item -1 stands for the selection field: its text is what the edit shows now, typed or not,
    // while the images and lParam come from the selected item.
    if (i == -1) {
        // The selection field.
        QLineEdit* e = editOf(d);
        shown = shownItem(hwnd, c->currentIndex());
        text = e ? e->text() : shown.text;
    } else {
        if (i < 0 || i >= c->count())
            return FALSE;
        shown = shownItem(hwnd, i);
        text = shown.text;
    }
    // The text goes into the caller's buffer, with cchTextMax as the limit; without a usable
    // buffer it is left out and the other fields are still filled.
    if ((item->mask & CBEIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK
        && item->cchTextMax > 0)
        copyText(text, item->pszText, (WPARAM)item->cchTextMax);
    if (item->mask & CBEIF_IMAGE)
        item->iImage = shown.image;
    if (item->mask & CBEIF_SELECTEDIMAGE)
        item->iSelectedImage = shown.selectedImage;
    if (item->mask & CBEIF_OVERLAY)
        item->iOverlay = shown.overlay;
    if (item->mask & CBEIF_INDENT)
        item->iIndent = shown.indent;
    if (item->mask & CBEIF_LPARAM)
        item->lParam = shown.lParam;
    return TRUE;
}

// Must run before the item is removed, because it reads the lParam from it. The parent commonly
// frees what that value points to on this notice.
void deleted(Window* w, QComboBox* c, int i)
{
    NMCOMBOBOXEX nm {};
    nm.ceItem.mask = CBEIF_LPARAM;
    nm.ceItem.iItem = i;
    nm.ceItem.lParam = (LPARAM)c->itemData(i).toLongLong();
    notify(w, &nm.hdr, CBEN_DELETEITEM);
}

LRESULT comboExProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handled ahead of the rest because the data and the combo do not exist before it.
    if (msg == WM_CREATE)
        return makeChildren(w) ? 0 : -1;
    ComboExData* d = dataOf(hwnd);
    QComboBox* c = comboOf(d);
    if (!c)
        return defWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case CBEM_INSERTITEMA:
        return insertItem(w, c, reinterpret_cast<const COMBOBOXEXITEM*>(lParam));
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // A plain string becomes an item with text alone, its image fields and indent 0. The cast
        // through int keeps an index of -1 negative.
        COMBOBOXEXITEM item {};
        item.mask = CBEIF_TEXT;
        item.iItem = msg == CB_ADDSTRING ? -1 : (INT_PTR)(int)wParam;
        item.pszText = reinterpret_cast<LPSTR>(lParam);
        return insertItem(w, c, &item);
    }
    case CBEM_SETITEMA: {
        auto* item = reinterpret_cast<const COMBOBOXEXITEM*>(lParam);
        if (!item)
            return FALSE;
        // For the selection field only the edit's text can be set; the selected item is not
        // changed.
        if (item->iItem == -1) {
            if (QLineEdit* e = editOf(d);
                e && (item->mask & CBEIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACK) {
                d->settingText = true;
                e->setText(qs(item->pszText ? item->pszText : ""));
                d->settingText = false;
            }
            return TRUE;
        }
        if (item->iItem < 0 || item->iItem >= c->count())
            return FALSE;
        setItem(c, (int)item->iItem, *item);
        // The field shows a copy of the current item, so it has to be refreshed when that item
        // changes.
        if ((int)item->iItem == c->currentIndex())
            showCurrent(hwnd);
        c->view()->viewport()->update();
        return TRUE;
    }
    case CBEM_GETITEMA:
        return getItem(hwnd, d, c, reinterpret_cast<COMBOBOXEXITEM*>(lParam));
    case CB_DELETESTRING: {
        const int i = (int)wParam;
        if (i < 0 || i >= c->count())
            return CB_ERR;
        deleted(w, c, i);
        // The handler of CBEN_DELETEITEM may have shortened the list or destroyed the control, so
        // both are tested again.
        if (!(c = comboOf(dataOf(hwnd))) || i >= c->count())
            return CB_ERR;
        const bool current = i == c->currentIndex();
        {
            QSignalBlocker block(c);
            c->removeItem(i);
            // Qt would move the selection to a neighbouring item; here none is selected after the
            // current one goes.
            if (current)
                c->setCurrentIndex(-1);
        }
        if (current)
            showCurrent(hwnd);
        return c->count();
    }
    case CB_RESETCONTENT:
        // Removes from the end, with one CBEN_DELETEITEM for each item. The box is looked up again
        // before and after every notice, and the loop ends if it has gone.
        while ((c = comboOf(dataOf(hwnd))) && c->count() > 0) {
            deleted(w, c, c->count() - 1);
            if ((c = comboOf(dataOf(hwnd))) && c->count() > 0) {
                QSignalBlocker block(c);
                c->removeItem(c->count() - 1);
            }
        }
        showCurrent(hwnd);
        return 0;
    case CB_SETCURSEL: {
        // The combo box changes its selection by message silently and sends no CBN_SELCHANGE back,
        // so the field is refreshed here.
        const LRESULT r = ::SendMessage(d->combo, msg, wParam, lParam);
        showCurrent(hwnd);
        return r;
    }
    case CB_LIMITTEXT:
        return d->edit ? ::SendMessage(d->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_SETEDITSEL:
        // The packed pair of CB_SETEDITSEL is split into the two parameters that EM_SETSEL takes.
        return d->edit ? (::SendMessage(d->edit, EM_SETSEL, LOWORD(lParam), HIWORD(lParam)), TRUE) : CB_ERR;
    case CB_GETEDITSEL:
        return d->edit ? ::SendMessage(d->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CBEM_SETIMAGELIST: {
        HIMAGELIST old = d->images;
        d->images = reinterpret_cast<HIMAGELIST>(lParam);
        // The layout comes first, since the size of the new images decides the height and where
        // the edit begins.
        layOut(w);
        showCurrent(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d->images);
    case CBEM_GETCOMBOCONTROL:
        return reinterpret_cast<LRESULT>(d->combo);
    case CBEM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(d->edit);
    case CBEM_SETEXSTYLE:
    case CBEM_SETEXTENDEDSTYLE: {
        const DWORD old = d->exStyle;
        // A mask of 0 means every bit, and CBEM_SETEXSTYLE has no mask. With old style 5, mask 1
        // and lParam 0 the result is 4: bit 0 is cleared and the rest stays.
        const DWORD mask = msg == CBEM_SETEXTENDEDSTYLE && wParam ? (DWORD)wParam : 0xFFFFFFFF;
        d->exStyle = (old & ~mask) | ((DWORD)lParam & mask);
        layOut(w);
        showCurrent(hwnd);
        return old;
    }
    case CBEM_GETEXTENDEDSTYLE:
        return d->exStyle;
    case CBEM_HASEDITCHANGED:
        return d->edit && d->editChanged;
    // The children's notices arrive here and go on to the parent as CBN_ codes of the control. The
    // field is updated before CBN_SELCHANGE is passed on, and an edit still pending is ended
    // before CBN_DROPDOWN.
    case WM_COMMAND: {
        const HWND from = reinterpret_cast<HWND>(lParam);
        const UINT code = HIWORD(wParam);
        if (from == d->combo) {
            if (code == CBN_SELCHANGE)
                showCurrent(hwnd);
            else if (code == CBN_DROPDOWN && d->editChanged)
                endEdit(hwnd, CBENF_DROPDOWN);
            forwardCommand(hwnd, code);
        } else if (from == d->edit) {
            // Text set by the control itself is neither marked as typed nor reported.
            if (code == EN_CHANGE && !d->settingText) {
                d->editChanged = true;
                forwardCommand(hwnd, CBN_EDITCHANGE);
            } else if (code == EN_UPDATE && !d->settingText) {
                forwardCommand(hwnd, CBN_EDITUPDATE);
            } else if (code == EN_SETFOCUS) {
                // CBEN_BEGINEDIT precedes CBN_SETFOCUS, and on the way out CBEN_ENDEDIT precedes
                // CBN_KILLFOCUS. An edit already ended by Return or Escape is not ended a second
                // time.
                d->editing = true;
                NMHDR hdr {};
                notify(w, &hdr, CBEN_BEGINEDIT);
                forwardCommand(hwnd, CBN_SETFOCUS);
            } else if (code == EN_KILLFOCUS) {
                if (d->editing)
                    endEdit(hwnd, CBENF_KILLFOCUS);
                forwardCommand(hwnd, CBN_KILLFOCUS);
            }
        }
        return 0;
    }
    // The edit, where there is one, holds the text of the control; otherwise it is that of the
    // selected item.
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return ::SendMessage(d->edit ? d->edit : d->combo, msg, wParam, lParam);
    case WM_SETFONT:
        ::SendMessage(d->combo, msg, wParam, lParam);
        if (d->edit)
            ::SendMessage(d->edit, msg, wParam, lParam);
        // A new font can change the height the combo box asks for.
        layOut(w);
        return 0;
    case WM_SETFOCUS:
        ::SetFocus(d->edit ? d->edit : d->combo);
        return 0;
    case WM_SIZE:
        layOut(w);
        return 0;
    default:
        // The combo box's own messages.
        if (msg >= CB_GETEDITSEL && msg <= CB_SETDROPPEDWIDTH)
            return ::SendMessage(d->combo, msg, wParam, lParam);
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The container itself takes no focus from Qt; the edit or the combo box inside it does.
void applyComboExStyle(Window* w)
{
    w->widget->setFocusPolicy(Qt::NoFocus);
}

const char* const comboExNames[] = { "comboboxex32", nullptr };

} // namespace

// The widget made here is a plain window; the combo box and the edit are added on WM_CREATE. The
// two null entries leave out focus notices and a colour message for the container.
const ControlClass comboBoxExClass { Kind::ComboBoxEx, comboExNames, recordProc<comboExProc>, CS_DBLCLKS,
    makePlainWindow, applyComboExStyle, newTemporary<CComboBoxEx>, nullptr, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
