// The Edit Text, Export Image and Export Layout dialogs: their checks in order, the folder
// browser (cancelled, chosen, and a folder whose path does not fit), refused layout names.
#include "DialogScript.h"
#include "labelapp/printdlg/EditTextDlg.h"
#include "labelapp/printdlg/ExportImageDlg.h"
#include "labelapp/printdlg/ExportLayoutDlg.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace printdlg_test;

namespace
{
// Shows the dialog (template `id`), runs the script and presses OK: IDOK when that closed
// the dialog, 0 when it stayed open.
template <class D> int runWithOk(Scripted<D>& d, UINT id, std::function<void(Scripted<D>&)> script)
{
    // The dialog is created modeless, so a refused OK leaves it open for inspection instead of
    // blocking in DoModal. A failed creation gives -1, which matches neither expected result.
    if (!d.Create(id))
        return -1;
    d.ShowWindow(SW_SHOW);
    script(d);
    // SendMessage returns only after OnOK has run, so the visibility read next already shows the
    // outcome.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // In a modeless dialog CDialog::OnOK hides the window without destroying it. Being hidden
    // therefore means accepted, and the window still has to be destroyed below.
    const int result = d.IsWindowVisible() ? 0 : IDOK;
    d.DestroyWindow();
    return result;
}

TEST(ExportImageDlg, TheFirstFailingCheckIsReportedAndTheDialogStays)
{
    // The rows fix the order of the checks: name, then faces, then folder. The first row lacks all
    // three and reports the name; the second has only a name and reports the faces; the fourth
    // lacks only the folder. A single space counts as a name.
    const struct {
        const char* name;
        int check; // 0 none
        const char* folder;
        const char* message; // null: closes with OK
    } cases[] = {
        { "", 0, "", "You must input image name." },
        { "cover", 0, "", "You must select a cover image to export." },
        { "", IDC_EXPORT_DISC, "/tmp", "You must input image name." },
        { "cover", IDC_EXPORT_INSIDE, "", "You must input export path." },
        { " ", IDC_EXPORT_BACK, "/tmp", nullptr },
        { "cover", IDC_EXPORT_FRONT, "/tmp", nullptr },
    };
    for (const auto& c : cases) {
        // A new recorder for each row keeps the box count below limited to that row.
        platform::ScriptedMessageBoxes boxes({ IDOK });
        Scripted<CExportImageDlg> dlg;
        const int result
            = runWithOk<CExportImageDlg>(dlg, IDD_EXPORT_IMAGE, [&](Scripted<CExportImageDlg>& d) {
                  d.SetDlgItemText(IDC_EXPORT_IMAGE_NAME, c.name);
                  d.SetDlgItemText(IDC_EXPORT_FOLDER, c.folder);
                  if (c.check)
                      d.CheckDlgButton(c.check, BST_CHECKED);
              });
        if (!c.message) {
            EXPECT_EQ(result, IDOK) << c.name;
            EXPECT_TRUE(boxes.boxes().empty()) << c.name;
            // The C++ object outlives its window, so the members filled on OK can still be read
            // here.
            EXPECT_EQ(dlg.m_strImageName, CString(c.name));
            EXPECT_EQ(dlg.m_strExportFolder, CString(c.folder));
            // The two accepted rows cover both values: Front is checked in the last row, while the
            // row before it checks Back and must leave Front clear.
            EXPECT_EQ(dlg.m_bFront, c.check == IDC_EXPORT_FRONT);
            continue;
        }
        EXPECT_EQ(result, 0) << c.message;
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.message;
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
    }
}

TEST(ExportImageDlg, TheFolderBrowserFillsTheFolderOrLeavesIt)
{
    testing_support::TempDir dir;
    // A folder whose path is longer than a path buffer holds.
    std::filesystem::path deep = dir.path();
    // Each pass adds 41 characters, a separator and 40 letters. A base path of 20 characters ends
    // at 307 after seven passes, while each single folder name stays short.
    while (deep.string().size() < 300)
        deep /= std::string(40, 'd');
    // The folder really exists, so its length is what sets this case apart from the accepted one.
    std::filesystem::create_directories(deep);

    // A null `expected` stands for the temporary folder, whose path is known only at run time.
    // "/preset" means that the earlier folder must survive.
    const struct {
        std::vector<std::string> answer; // empty: cancelled
        const char* expected;
        const char* box;
    } cases[] = {
        { { dir.path().string() }, nullptr, nullptr },
        { {}, "/preset", nullptr },
        { { deep.string() }, "/preset", "Failed to get directory" },
    };
    for (const auto& c : cases) {
        platform::ScriptedMessageBoxes boxes({ IDOK });
        mfc_testing::scriptFileDialogs({ c.answer });
        Scripted<CExportImageDlg> dlg;
        dlg.m_strExportFolder = "/preset";
        // The click is sent, so browsing is finished before the posted Cancel is handled. Cancel
        // does not copy the controls to the members, so the folder checked below cannot come from
        // an exchange on OK.
        dlg.script = [](Scripted<CExportImageDlg>& d) {
            d.click(IDC_EXPORT_BROWSE);
            d.press(IDCANCEL);
        };
        dlg.DoModal();
        // Clears the script so that no answer is left over for a later dialog.
        mfc_testing::scriptFileDialogs({});
        const CString expected = c.expected ? CString(c.expected) : CString(dir.path().string().c_str());
        EXPECT_EQ(dlg.m_strExportFolder, expected);
        ASSERT_EQ(boxes.boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
            EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, (UINT)MB_ICONERROR);
        }
    }
}

TEST(ExportLayoutDlg, EmptyNamesAreIgnoredAndUnsafeNamesRefused)
{
    // An empty name and a refused name both keep the dialog open; only the box tells them apart.
    // The refused names cover a parent folder, both kinds of slash, a leading dot and a control
    // character, while a space inside a name is allowed.
    const struct {
        const char* name;
        int result;
        bool box;
    } cases[] = {
        { "", 0, false },
        { "../outside", 0, true },
        { "a/b", 0, true },
        { "a\\b", 0, true },
        { ".hidden", 0, true },
        { "tab\there", 0, true },
        { "My layout", IDOK, false },
    };
    for (const auto& c : cases) {
        platform::ScriptedMessageBoxes boxes({ IDOK });
        Scripted<CExportLayoutDlg> dlg;
        EXPECT_EQ(runWithOk<CExportLayoutDlg>(dlg, IDD_EXPORT_LAYOUT,
                      [&](Scripted<CExportLayoutDlg>& d) { d.SetDlgItemText(IDC_LAYOUT_NAME, c.name); }),
            c.result)
            << c.name;
        ASSERT_EQ(boxes.boxes().size(), c.box ? 1u : 0u) << c.name;
        if (c.box) {
            EXPECT_EQ(boxes.boxes()[0].text, "Invalid layout name!");
            EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
        }
        if (c.result == IDOK) {
            EXPECT_EQ(dlg.m_strLayoutName, CString(c.name));
            // The script touches no face button, so this shows that the TRUE defaults reach the
            // buttons and come back unchanged.
            EXPECT_TRUE(dlg.m_bDisc && dlg.m_bFront && dlg.m_bInside && dlg.m_bBack);
        }
    }
}

TEST(EditTextDlg, KeepsLineBreaks)
{
    Scripted<CEditTextDlg> dlg;
    dlg.m_strText = "first";
    EXPECT_EQ(runWithOk<CEditTextDlg>(dlg, IDD_EDIT_TEXT,
                  [](Scripted<CEditTextDlg>& d) {
                      // Reading the control first shows that text set before creation reaches the
                      // edit box.
                      CString shown;
                      d.GetDlgItemText(IDC_EDITTEXT_TEXT, shown);
                      EXPECT_EQ(shown, CString("first"));
                      d.SetDlgItemText(IDC_EDITTEXT_TEXT, "first\r\nsecond\r\n");
                  }),
        IDOK);
    // The final line break must survive as well, so the text is compared whole.
    EXPECT_EQ(dlg.m_strText, CString("first\r\nsecond\r\n"));
}
} // namespace
