// Property sheets: pages are made when first shown, and only pages made apply on OK.
#include "GuiSupport.h"
#include "resource.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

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
    QTimer::singleShot(0, [&] {
        QWidget* w = mfc_testing::widgetOf(sheet.m_hWnd);
        ASSERT_TRUE(w);
        // The derived sheet's own message map hears it.
        EXPECT_EQ(g_sheetLog, std::vector<std::string>({ "first init", "sheet shown" }));
        w->findChild<QTabWidget*>()->setCurrentIndex(2); // the third is opened, the second never
        w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(g_sheetLog,
        std::vector<std::string>(
            { "first init", "sheet shown", "third init", "first apply", "third apply" }));
}

} // namespace
