// The Settings sheet refuses numbers beyond their fields' ranges when OK is pressed or its
// page is left, with the class library's range message, and stores nothing until they fit.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/settings/AppSettings.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using zelvane_test::Zelvane;

namespace
{

// The control of that id anywhere below the window.
HWND findControl(HWND root, int id)
{
    for (HWND child = ::GetWindow(root, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id)
            return child;
        if (HWND inner = findControl(child, id))
            return inner;
    }
    return nullptr;
}

QWidget* sheetWidget()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Settings...")
            return w;
    return nullptr;
}

TEST_F(Zelvane, TheSettingsSheetRefusesNumbersBeyondTheirRanges)
{
    start();
    theSettings.m_nOffsetX = 5;
    theSettings.m_nProxyPort = 80;
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK });
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* sheet = sheetWidget();
        ASSERT_NE(sheet, nullptr);
        const HWND sheetWnd = ::FindWindow(nullptr, "Settings...");
        QPushButton* ok = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_TRUE(ok && tabs);
        const HWND offset = findControl(sheetWnd, IDC_OFFSET_X);
        ASSERT_NE(offset, nullptr);

        // OK with an offset the printer geometry cannot take: refused, the sheet stays.
        ::SetWindowText(offset, "30000000");
        ok->click();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(boxes.boxes().size(), 1u);
        // Nor can the page be left with it.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(boxes.boxes().size(), 2u);

        // Within the range it goes on; the port has its range too.
        ::SetWindowText(offset, "-100");
        tabs->setCurrentIndex(1);
        ASSERT_EQ(tabs->currentIndex(), 1);
        const HWND port = findControl(sheetWnd, IDC_PROXY_PORT);
        ASSERT_NE(port, nullptr);
        ::SetWindowText(port, "70000");
        ok->click();
        EXPECT_TRUE(sheet->isVisible());
        ::SetWindowText(port, "8080");
        ok->click();
        ran = true;
    });
    frame()->SendMessage(WM_COMMAND, ID_SETTINGS);
    ASSERT_TRUE(ran);
    EXPECT_EQ(sheetWidget(), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between -100 and 100.");
    EXPECT_EQ(boxes.boxes()[1].text, "Please enter an integer between -100 and 100.");
    EXPECT_EQ(boxes.boxes()[2].text, "Please enter an integer between 0 and 65535.");
    EXPECT_EQ(theSettings.m_nOffsetX, -100);
    EXPECT_EQ(theSettings.m_nProxyPort, 8080);
}

} // namespace
