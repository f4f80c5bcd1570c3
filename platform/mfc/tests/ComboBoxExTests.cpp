// Combo boxes with images: items with images, indent and data, texts and images answered by the
// parent, insert and delete notices, the combo and edit children, the items as drawn, and the
// edit box's notices up to CBEN_ENDEDIT.
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/tests/resource.h"
#include "testing/gui/GuiSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

// The combo is created with this id and the message map listens for it; with two different values
// no notice would reach the host.
constexpr UINT kCombo = 131;
// Pure colours, since drawn pixels are compared with them exactly.
const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

// The combo's parent. It writes each notice it handles as a line of text, so a test can compare
// both the order and the contents, and it answers the two notices that need a reply:
// CBEN_GETDISPINFO and CBEN_ENDEDIT.
class CComboHost : public CWnd
{
public:
    CComboBoxEx combo;
    std::vector<std::string> log;
    // A copy, because the notice's structure is only good during the call. The text is an array
    // inside it and is copied along.
    NMCBEENDEDIT lastEnd {};
    // The answer to CBEN_ENDEDIT: FALSE accepts the end of the edit, TRUE refuses it.
    LRESULT refuseEnd = FALSE;
    afx_msg void OnInserted(NMHDR* hdr, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(hdr);
        log.push_back("insert " + std::to_string(nm->ceItem.iItem));
    }
    afx_msg void OnDeleted(NMHDR* hdr, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(hdr);
        // The index alone would not tell which item went, since later items move up after a
        // deletion; the lParam does.
        log.push_back("delete " + std::to_string(nm->ceItem.iItem) + " " + std::to_string(nm->ceItem.lParam));
    }
    // Items stored as callbacks: the text is the item's lParam in words, the image 1.
    afx_msg void OnDispInfo(NMHDR* hdr, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(hdr);
        // The mask says which fields are asked for, and only those are filled. snprintf keeps
        // within cchTextMax, terminator included; an lParam of 7 gives "item 7".
        if (nm->ceItem.mask & CBEIF_TEXT)
            snprintf(nm->ceItem.pszText, nm->ceItem.cchTextMax, "item %d", int(nm->ceItem.lParam));
        if (nm->ceItem.mask & CBEIF_IMAGE)
            nm->ceItem.iImage = 1;
    }
    afx_msg void OnBeginEdit(NMHDR*, LRESULT*) { log.push_back("begin edit"); }
    afx_msg void OnEndEdit(NMHDR* hdr, LRESULT* result)
    {
        lastEnd = *reinterpret_cast<NMCBEENDEDIT*>(hdr);
        log.push_back("end edit " + std::to_string(lastEnd.iWhy));
        *result = refuseEnd;
    }
    // The selection is read while the notice is handled, so the line also shows that the combo had
    // already changed it by then.
    afx_msg void OnSelChange() { log.push_back("selchange " + std::to_string(combo.GetCurSel())); }
    afx_msg void OnEditChange() { log.push_back("editchange"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CComboHost, CWnd)
ON_NOTIFY(CBEN_INSERTITEM, kCombo, OnInserted)
ON_NOTIFY(CBEN_DELETEITEM, kCombo, OnDeleted)
ON_NOTIFY(CBEN_GETDISPINFO, kCombo, OnDispInfo)
ON_NOTIFY(CBEN_BEGINEDIT, kCombo, OnBeginEdit)
ON_NOTIFY(CBEN_ENDEDIT, kCombo, OnEndEdit)
ON_CBN_SELCHANGE(kCombo, OnSelChange)
ON_CBN_EDITCHANGE(kCombo, OnEditChange)
END_MESSAGE_MAP()

class ComboBoxEx : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Combo host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            10, 10, 400, 300, nullptr, nullptr));
        // Red, blue and green squares.
        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 0, 3));
        // The list was created with no images. The count makes room for indexes 0 to 2, which are
        // then filled directly.
        images.SetImageCount(3);
        auto* list = mfc_internal::imageListObject(images.GetSafeHandle());
        ASSERT_TRUE(list);
        int i = 0;
        for (const QColor& c : { kRed, kBlue, kGreen }) {
            QImage img(16, 16, QImage::Format_ARGB32);
            img.fill(c);
            list->images[i++] = img;
        }
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, images before host. Destroying the windows here
        // means the combo's window is gone while its image list still exists.
        host.DestroyWindow();
        pump();
    }
    // Items: "Desktop" (red, green when selected, data 100), "Home" (blue, indent 1, data 200).
    void create(DWORD type)
    {
        // The height of 190 covers the drop-down list as well as the field.
        ASSERT_TRUE(host.combo.Create(
            type | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(10, 10, 250, 200), &host, kCombo));
        // SetImageList returns the list set before, which is none for a new combo.
        EXPECT_EQ(host.combo.SetImageList(&images), nullptr);
        for (auto [text, image, indent, data] :
            { std::tuple { "Desktop", 0, 0, 100 }, { "Home", 1, 1, 200 } }) {
            COMBOBOXEXITEM item {};
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
            // An index of -1 appends, so the two items become 0 and 1.
            item.iItem = -1;
            item.pszText = const_cast<LPSTR>(text);
            item.iImage = image;
            // Image 0 (red) gets 2 (green) as its selected image, so a test can tell the two
            // states apart by colour. Image 1 stays 1 in both.
            item.iSelectedImage = image == 0 ? 2 : image;
            item.iIndent = indent;
            item.lParam = data;
            host.combo.InsertItem(&item);
        }
    }
    // Null if the inner control is not backed by a QComboBox; callers assert the result before
    // using it.
    QComboBox* qtCombo() { return qobject_cast<QComboBox*>(widget(host.combo.GetComboBoxCtrl())); }

    CComboHost host;
    CImageList images;
};

// The color of the image drawn for an item's row, and where the image starts.
std::pair<QColor, int> drawnImage(QComboBox* c, int row, bool selected)
{
    // The row is painted by the view's own delegate into a picture, so the list need not be opened
    // and nothing on the screen can disturb the result.
    QImage img(240, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem o;
    o.rect = img.rect();
    o.widget = c->view();
    o.font = c->font();
    o.palette = c->view()->palette();
    // The selected state makes the delegate draw the row as highlighted.
    o.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    c->view()->itemDelegate()->paint(&p, o, c->model()->index(row, 0));
    p.end();
    for (int x = 0; x < img.width(); ++x)
        for (QColor known : { kRed, kBlue, kGreen })
            if (img.pixelColor(x, 12) == known)
                return { known, x };
    // No known colour was found: an invalid colour and -1, which no real position can equal.
    return { QColor(), -1 };
}

} // namespace

TEST_F(ComboBoxEx, ItemsDataCallbacksAndNotices)
{
    create(CBS_DROPDOWNLIST);
    CString cls;
    ::GetClassName(host.combo.m_hWnd, cls.GetBuffer(64), 64);
    cls.ReleaseBuffer();
    EXPECT_EQ(cls, CString("ComboBoxEx32"));
    CComboBox* inner = host.combo.GetComboBoxCtrl();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetParent(), &host.combo);
    EXPECT_EQ(host.combo.GetEditCtrl(), nullptr); // a drop-down list has no edit box
    EXPECT_EQ(host.combo.GetImageList()->GetSafeHandle(), images.GetSafeHandle());

    // A callback item inserted between the two.
    COMBOBOXEXITEM cb {};
    cb.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
    cb.iItem = 1;
    cb.pszText = LPSTR_TEXTCALLBACK;
    cb.iImage = I_IMAGECALLBACK;
    cb.lParam = 7;
    EXPECT_EQ(host.combo.InsertItem(&cb), 1);
    // The first two lines come from create(), the third from the callback item, which pushes
    // "Home" from index 1 to 2.
    EXPECT_EQ(host.log, (std::vector<std::string> { "insert 0", "insert 1", "insert 1" }));
    EXPECT_EQ(host.combo.GetCount(), 3);
    EXPECT_EQ(inner->GetCount(), 3);
    // Inserting items selects none of them.
    EXPECT_EQ(host.combo.GetCurSel(), -1);

    char text[32];
    COMBOBOXEXITEM got {};
    got.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    got.pszText = text;
    // The combo writes the text into the caller's buffer, so both the pointer and the size have to
    // be set before GetItem.
    got.cchTextMax = sizeof text;
    got.iItem = 2;
    ASSERT_TRUE(host.combo.GetItem(&got));
    EXPECT_STREQ(text, "Home");
    EXPECT_EQ(got.iImage, 1);
    EXPECT_EQ(got.iIndent, 1);
    EXPECT_EQ(got.lParam, 200);
    EXPECT_EQ(host.combo.GetItemData(2), 200u); // the item's lParam is its combo data
    // The stored text and image are only callback markers here, so the values come from the host's
    // OnDispInfo: lParam 7 becomes "item 7", and the image is 1.
    got.iItem = 1;
    ASSERT_TRUE(host.combo.GetItem(&got));
    EXPECT_STREQ(text, "item 7");
    EXPECT_EQ(got.iImage, 1);
    // A short buffer gets a cut, terminated text.
    got.cchTextMax = 4;
    ASSERT_TRUE(host.combo.GetItem(&got));
    EXPECT_STREQ(text, "ite");
    // With three items the last index is 2, so 3 is just past the end.
    got.iItem = 3;
    EXPECT_FALSE(host.combo.GetItem(&got));

    COMBOBOXEXITEM change {};
    change.mask = CBEIF_TEXT | CBEIF_INDENT;
    change.iItem = 0;
    change.pszText = const_cast<LPSTR>("Computer");
    change.iIndent = 2;
    EXPECT_TRUE(host.combo.SetItem(&change));
    change.iItem = 9;
    EXPECT_FALSE(host.combo.SetItem(&change));
    // The buffer size is restored too: with the 4 left from above, "Computer" would come back as
    // "Com".
    got.mask = CBEIF_TEXT | CBEIF_INDENT | CBEIF_IMAGE;
    got.cchTextMax = sizeof text;
    got.iItem = 0;
    ASSERT_TRUE(host.combo.GetItem(&got));
    EXPECT_STREQ(text, "Computer");
    EXPECT_EQ(got.iIndent, 2);
    EXPECT_EQ(got.iImage, 0); // fields outside the mask stay

    EXPECT_EQ(host.combo.SetCurSel(2), 2);
    CString shown;
    host.combo.GetWindowText(shown);
    EXPECT_EQ(shown, CString("Home"));

    // Drops the insert lines, so that the comparison at the end holds deletions only.
    host.log.clear();
    // The result is the number of items left, 2 of 3. The callback item (7) goes and "Home" (200)
    // moves down to index 1.
    EXPECT_EQ(host.combo.DeleteItem(1), 2);
    // An index out of range fails and sends no notice, so it leaves no line in the log.
    EXPECT_EQ(host.combo.DeleteItem(5), CB_ERR);
    // The remaining items are reported from the last to the first: index 1 with 200, then index 0
    // with 100.
    host.combo.ResetContent();
    EXPECT_EQ(host.combo.GetCount(), 0);
    EXPECT_EQ(host.log, (std::vector<std::string> { "delete 1 7", "delete 1 200", "delete 0 100" }));
}

TEST_F(ComboBoxEx, ItemsAreDrawnWithTheirImageAndIndent)
{
    create(CBS_DROPDOWNLIST);
    QComboBox* c = qtCombo();
    ASSERT_TRUE(c);
    const auto [desktop, desktopX] = drawnImage(c, 0, false);
    const auto [home, homeX] = drawnImage(c, 1, false);
    EXPECT_EQ(desktop, kRed);
    EXPECT_EQ(home, kBlue);
    // The difference is compared because the left margin is the same in both rows and cancels out.
    EXPECT_EQ(homeX - desktopX, 10); // one indent step
    EXPECT_EQ(drawnImage(c, 0, true).first, kGreen); // the selected image on the highlighted row

    // The selection field shows the selected image of the current item.
    host.combo.SetCurSel(0);
    host.combo.GetParent()->UpdateWindow();
    pump();
    const QImage field = c->grab().toImage();
    // Item 0 has red as its normal image and green as its selected one, so green in the left half
    // of the field can only be the selected image.
    bool green = false;
    for (int x = 0; x < field.width() / 2 && !green; ++x)
        green = field.pixelColor(x, field.height() / 2) == kGreen;
    EXPECT_TRUE(green);
    EXPECT_EQ(c->itemIcon(0).isNull(), false);
}

TEST_F(ComboBoxEx, EditBoxNoticesAndEndOfEdit)
{
    create(CBS_DROPDOWN);
    CEdit* edit = host.combo.GetEditCtrl();
    ASSERT_TRUE(edit);
    auto* line = qobject_cast<QLineEdit*>(widget(edit));
    ASSERT_TRUE(line);
    // A selection made by the program fills the edit box but does not count as an edit, as
    // HasEditChanged shows.
    host.combo.SetCurSel(0);
    EXPECT_EQ(line->text(), QString("Desktop"));
    EXPECT_FALSE(host.combo.HasEditChanged());
    // Removes the lines logged by create() and the selection, so "begin edit" can be expected
    // first.
    host.log.clear();

    edit->SetFocus();
    pump();
    // With everything selected, the first key replaces "Desktop" instead of adding to it.
    line->selectAll();
    QTest::keyClicks(line, "home");
    EXPECT_TRUE(host.combo.HasEditChanged());
    QTest::keyClick(line, Qt::Key_Return);
    // Return on a text that names an item (any case) selects it.
    ASSERT_GE(host.log.size(), 4u);
    // Only the two ends of the log are compared, which leaves open how many "editchange" lines the
    // four keys produce. The end of the edit is reported before the selection changes, so the
    // parent can still refuse it.
    EXPECT_EQ(host.log.front(), "begin edit");
    EXPECT_EQ(host.log[1], "editchange");
    EXPECT_EQ(host.log[host.log.size() - 2], "end edit " + std::to_string(CBENF_RETURN));
    EXPECT_EQ(host.log.back(), "selchange 1");
    EXPECT_TRUE(host.lastEnd.fChanged);
    // The notice carries the text as typed, "home"; the box afterwards shows the item's own
    // spelling, "Home".
    EXPECT_STREQ(host.lastEnd.szText, "home");
    EXPECT_EQ(host.lastEnd.iNewSelection, 1);
    EXPECT_EQ(host.combo.GetCurSel(), 1);
    EXPECT_EQ(line->text(), QString("Home"));
    EXPECT_FALSE(host.combo.HasEditChanged());

    // A refused end keeps the selection; Escape puts the item's text back.
    host.refuseEnd = TRUE;
    line->selectAll();
    QTest::keyClicks(line, "Desktop");
    QTest::keyClick(line, Qt::Key_Return);
    // "Desktop" names item 0, so without the refusal the selection would have moved there.
    EXPECT_EQ(host.combo.GetCurSel(), 1);
    QTest::keyClicks(line, "xyz");
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(host.lastEnd.iWhy, CBENF_ESCAPE);
    // refuseEnd is still TRUE, yet Escape restores the text: the refusal does not stop it.
    EXPECT_EQ(line->text(), QString("Home"));
    EXPECT_FALSE(host.combo.HasEditChanged());

    // Dropping the list ends a changed edit.
    QTest::keyClicks(line, "s");
    host.combo.ShowDropDown(TRUE);
    EXPECT_EQ(host.lastEnd.iWhy, CBENF_DROPDOWN);
    // The key was added to the restored "Home", which makes "Homes". The notice gives this text
    // even though no item has it.
    EXPECT_STREQ(host.lastEnd.szText, "Homes");
    // Closes the list again before TearDown destroys the window.
    host.combo.ShowDropDown(FALSE);
}

namespace
{

// A dialog whose combo comes from the template: DDX_Control ties m_combo to the control with the
// id IDC_COMBOEX when the dialog first exchanges its data.
class CComboDialog : public CDialog
{
public:
    CComboBoxEx m_combo;
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_COMBOEX, m_combo);
    }
};

} // namespace

TEST(ComboBoxExDialog, TemplateItemIsTheComboWithItsChildren)
{
    CComboDialog dialog;
    // Create fills the dialog before it returns, so m_combo is already attached in the lines
    // below.
    ASSERT_TRUE(dialog.Create(IDD_COMBOEX));
    CComboBox* inner = dialog.m_combo.GetComboBoxCtrl();
    ASSERT_TRUE(inner);
    EXPECT_TRUE(dialog.m_combo.GetEditCtrl());
    // The template's 80 units include the drop-down list; the control is as high as it shows.
    CRect r = gui_test::clientRectOf(&dialog, IDC_COMBOEX);
    // MapDialogRect turns dialog units into pixels by the dialog's font, so the 80 units are
    // converted rather than compared with a fixed pixel height. The width of 10 plays no part.
    CRect full(0, 0, 10, 80);
    dialog.MapDialogRect(&full);
    EXPECT_LT(r.Height(), full.Height() / 2);
    CRect inside;
    inner->GetWindowRect(&inside);
    // The inner combo takes up the full height of the outer control.
    EXPECT_EQ(inside.Height(), r.Height());
    COMBOBOXEXITEM item {};
    item.mask = CBEIF_TEXT;
    item.iItem = -1;
    item.pszText = const_cast<LPSTR>("Home");
    // Appending to an empty combo gives index 0, so the template brought no items of its own.
    EXPECT_EQ(dialog.m_combo.InsertItem(&item), 0);
    EXPECT_EQ(dialog.m_combo.SetCurSel(0), 0);
    CString text;
    dialog.m_combo.GetEditCtrl()->GetWindowText(text);
    EXPECT_EQ(text, CString("Home"));
    // A modeless dialog has to be destroyed explicitly, here while the dialog object and its
    // m_combo still exist.
    dialog.DestroyWindow();
}
