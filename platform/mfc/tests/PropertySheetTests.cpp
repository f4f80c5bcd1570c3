// Property sheets: pages are made when first shown, and only pages made apply on OK.
#include "resource.h"
#include "testing/gui/GuiSupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Pages and the sheet write their events to this one log, and the tests compare it with the
// expected order. DoModal blocks, so each test first queues a zero-delay timer whose lambda runs
// inside the dialog's event loop, works the open sheet and closes it. The log is shared by the
// tests, so each clears it before it makes its pages.
std::vector<std::string> g_sheetLog;

class CLogPage : public CPropertyPage
{
public:
    CLogPage(const char* name)
        : CPropertyPage(IDD_TEST)
        , name_(name)
    {
    }
    BOOL OnInitDialog() override
    {
        g_sheetLog.push_back(name_ + " init");
        return CPropertyPage::OnInitDialog();
    }
    // TRUE accepts the changes and lets the sheet go on to the next page or close.
    BOOL OnApply() override
    {
        g_sheetLog.push_back(name_ + " apply");
        return TRUE;
    }

private:
    std::string name_;
};

class CLogSheet : public CPropertySheet
{
public:
    using CPropertySheet::CPropertySheet;
    afx_msg void OnShowWindow(BOOL show, UINT status)
    {
        CPropertySheet::OnShowWindow(show, status);
        // Logged after the base class has handled the message, so whatever that call causes comes
        // earlier in the log.
        g_sheetLog.push_back(show ? "sheet shown" : "sheet hidden");
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLogSheet, CPropertySheet)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

TEST(PropertySheet, PagesAreMadeWhenFirstShownAndOnlyThoseApply)
{
    g_sheetLog.clear();
    CLogPage first("first"), second("second"), third("third");
    CLogSheet sheet("Settings");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&third);
    // The sheet has no window until DoModal makes it, so the handle is read inside the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* w = mfc_testing::widgetOf(sheet.m_hWnd);
        ASSERT_TRUE(w);
        // The derived sheet's own message map hears it.
        EXPECT_EQ(g_sheetLog, std::vector<std::string>({ "first init", "sheet shown" }));
        w->findChild<QTabWidget*>()->setCurrentIndex(2); // the third is opened, the second never
        w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // The second page was added but never opened, so it has neither an init nor an apply entry.
    EXPECT_EQ(g_sheetLog,
        std::vector<std::string>(
            { "first init", "sheet shown", "third init", "first apply", "third apply" }));
}

TEST(PropertySheet, ApplyComesWithChangesAndTheHeaderCanLeaveItOut)
{
    g_sheetLog.clear();
    CLogPage first("first"), second("second");
    CLogSheet sheet("Settings");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    QTimer::singleShot(0, [&] {
        QWidget* w = mfc_testing::widgetOf(sheet.m_hWnd);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Settings");
        QPushButton* apply = w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
        ASSERT_TRUE(apply);
        EXPECT_FALSE(apply->isEnabled());
        // A page reporting a change is what enables Apply; pressing it runs OnApply and disables
        // it again.
        first.SetModified(TRUE);
        EXPECT_TRUE(apply->isEnabled());
        sheet.PressButton(PSBTN_APPLYNOW);
        EXPECT_FALSE(apply->isEnabled()); // the pages' OnApply took the changes
        EXPECT_TRUE(sheet.m_hWnd); // the sheet stays open
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Cancel adds no second apply entry, and the page that was not opened is left out here too.
    EXPECT_EQ(g_sheetLog, std::vector<std::string>({ "first init", "sheet shown", "first apply" }));

    CLogPage only("only");
    CLogSheet bare("Property Sheet");
    bare.AddPage(&only);
    // The flags must be set before DoModal builds the window. PSH_PROPTITLE adds "Properties" to
    // the caption, and PSH_NOAPPLYNOW leaves the box without an Apply button, so the lookup gives
    // null.
    bare.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_PROPTITLE;
    QTimer::singleShot(0, [&] {
        QWidget* w = mfc_testing::widgetOf(bare.m_hWnd);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Property Sheet Properties");
        EXPECT_FALSE(w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply));
        bare.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(bare.DoModal(), IDOK);
}

} // namespace
