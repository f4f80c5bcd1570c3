// The view's calls: each runs its dialog and hands back what it collected, faces in the
// order the exports take them (disc, front, inside, back).
#include "labelapp/printdlg/PrintDialogs.h"
#include "DialogScript.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// Plays `script` on the dialog of this caption once its modal loop runs.
void whenShown(const char* caption, std::function<void(HWND)> script)
{
    // The zero timer fires only when an event loop runs, which here is the dialog's own. So
    // whenShown must come before the Run call, which blocks until the dialog ends. The script is
    // captured by value because whenShown has returned by then.
    QTimer::singleShot(0, [caption, script] {
        HWND dialog = ::FindWindow(nullptr, caption);
        ASSERT_NE(dialog, nullptr) << caption;
        script(dialog);
    });
}

// Posted, so the script returns before the dialog handles the button and closes.
void press(HWND dialog, int id)
{
    ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

TEST(PrintDialogCalls, ExportChoicesComeBackInTheExportsOrder)
{
    whenShown("Export Image", [](HWND d) {
        ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, "cover");
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_CHECKED);
        press(d, IDOK);
    });
    ExportChoice image;
    ASSERT_TRUE(RunExportImageDlg("/preset", image, nullptr));
    EXPECT_EQ(image.name, CString("cover"));
    EXPECT_EQ(image.folder, CString("/preset"));
    // The slots are disc, front, inside, back. Checking only inside and back gives 0, 0, 1, 1, so
    // the first two start unchecked here.
    EXPECT_EQ(std::vector<BOOL>(image.faces, image.faces + 4), (std::vector<BOOL> { 0, 0, 1, 1 }));

    whenShown("Export Layout", [](HWND d) {
        ::SetDlgItemText(d, IDC_LAYOUT_NAME, "mine");
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        press(d, IDOK);
    });
    ExportChoice layout;
    ASSERT_TRUE(RunExportLayoutDlg(layout, nullptr));
    EXPECT_EQ(layout.name, CString("mine"));
    // The layout dialog starts with all four faces checked; clearing the front changes slot 1
    // alone.
    EXPECT_EQ(std::vector<BOOL>(layout.faces, layout.faces + 4), (std::vector<BOOL> { 1, 0, 1, 1 }));

    whenShown("Export Layout", [](HWND d) { press(d, IDCANCEL); });
    ExportChoice cancelled;
    EXPECT_FALSE(RunExportLayoutDlg(cancelled, nullptr));
    EXPECT_TRUE(cancelled.name.IsEmpty());
}

TEST(PrintDialogCalls, EditTextChangesTheTextOnlyOnOk)
{
    CString text = "before";
    whenShown("Edit Text", [](HWND d) {
        ::SetDlgItemText(d, IDC_EDITTEXT_TEXT, "after");
        // The edit field already holds "after", so this shows that Cancel drops a real change.
        press(d, IDCANCEL);
    });
    EXPECT_FALSE(RunEditTextDlg(text, nullptr));
    EXPECT_EQ(text, CString("before"));
    whenShown("Edit Text", [](HWND d) {
        ::SetDlgItemText(d, IDC_EDITTEXT_TEXT, "after");
        press(d, IDOK);
    });
    EXPECT_TRUE(RunEditTextDlg(text, nullptr));
    EXPECT_EQ(text, CString("after"));
}

TEST(PrintDialogCalls, StockAndPrintDialogsWorkOnTheDocumentsStocks)
{
    CLabelDocument doc;
    // CheckDlgButton raises no BN_CLICKED, so the click is sent by hand, and is handled before the
    // posted Cancel.
    whenShown("Print", [](HWND d) {
        ::CheckDlgButton(d, IDC_PRINTDLG_DISC, BST_UNCHECKED);
        ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_PRINTDLG_DISC, BN_CLICKED), 0);
        press(d, IDCANCEL);
    });
    EXPECT_FALSE(RunPrintLabelDlg(doc, nullptr));
    // The check went into the document's stock when it was clicked, and Cancel leaves it there.
    EXPECT_FALSE(doc.m_stockDisc.m_bPrintThisFace);

    whenShown("Select Label Stock", [](HWND d) { press(d, IDOK); });
    EXPECT_TRUE(RunLabelStockDlg(doc, nullptr));
}
} // namespace
