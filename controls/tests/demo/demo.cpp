// Shows the components' test dialog as a program would, for screenshots under Xvfb:
//   xvfb-run -s "-screen 0 800x600x24" build/test/controls/controls_demo shot.png
// With a file name the window is saved to it and the program ends.
#include "controls/BoldLabel.h"
#include "controls/DiscCapacityBar.h"
#include "controls/HyperlinkStatic.h"
#include "controls/IconButton.h"
#include "controls/ShadedProgress.h"
#include "controls/Splitters.h"
#include "controls/tests/TestConfig.h"
#include "controls/tests/resource.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/ListBox.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

class CDemoDlg : public CDialog
{
public:
    CDemoDlg()
        : CDialog(IDD_COMPONENTS)
        , m_check(controls_test::kStyleReadingButtons)
    {
    }
    BOOL OnInitDialog() override
    {
        // The controls are subclassed here and not in the constructor, because the template's
        // windows do not exist until the dialog is created.
        CDialog::OnInitDialog();
        m_plain.SubclassDlgItem(IDC_BTN_PLAIN, this);
        m_plain.SetIcons(IDI_SAMPLE, 16, 16, CIconButton::kGrayImage, 16, 16);
        m_plain.SetFlatLook(FALSE);
        m_image.SubclassDlgItem(IDC_BTN_IMAGE, this);
        m_image.SetImageBitmaps(IDB_KEYED, RGB(255, 0, 255), 0, 0);
        m_check.SubclassDlgItem(IDC_BTN_CHECK, this);
        m_check.SetToggleState(TRUE);
        m_default.SubclassDlgItem(IDC_BTN_DEFAULT, this);
        m_link.SubclassDlgItem(IDC_LINK, this);
        m_progress.SubclassDlgItem(IDC_PROGRESS, this);
        m_progress.caption = "Burning";
        m_progress.SetBarColor(RGB(240, 100, 20));
        m_progress.SetPos(62);
        m_capacity.SubclassDlgItem(IDC_CAPACITY, this);
        m_capacity.SetUsage(420, 650);
        m_split.BindToControl(this, IDC_SPLIT_V);
        m_split.AddLeftControl(IDC_LEFT);
        m_split.AddRightControl(IDC_RIGHT);
        ((CListBox*)GetDlgItem(IDC_LEFT))->AddString("Folders");
        ((CListBox*)GetDlgItem(IDC_RIGHT))->AddString("Files");
        m_bold.SubclassDlgItem(IDC_BOLD, this);
        m_bold.SetLabelText("Files to burn");
        CenterWindow();
        return TRUE;
    }
    // Members, so that each object lives as long as the window it subclasses.
    CIconButton m_plain, m_image, m_check, m_default;
    CHyperlinkStatic m_link;
    CShadedProgressCtrl m_progress;
    CDiscCapacityBar m_capacity;
    CVertSplitter m_split;
    CBoldLabel m_bold;
};

class CDemoApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        CDemoDlg dlg;
        m_pMainWnd = &dlg;
        if (__argc > 1) {
            QString out = QString::fromLocal8Bit(__argv[1]);
            // Set up before DoModal, which blocks until the dialog ends; the timer fires 1.5
            // seconds later from inside the dialog's message loop.
            QTimer::singleShot(1500, [&dlg, out] {
                // The active window is preferred. When none is active, as can happen without a
                // window manager, the last visible top-level widget is taken.
                QWidget* w = QApplication::activeWindow();
                if (!w) {
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (t->isVisible())
                            w = t;
                }
                // Window id 0 grabs the whole screen; the widget merely decides which screen that
                // is.
                if (w)
                    w->screen()->grabWindow(0).save(out);
                // Runs even when no widget was found, so a run with a file name ends without a
                // user.
                dlg.EndDialog(IDOK);
            });
        }
        // Once the dialog has closed, returning FALSE makes the framework exit instead of entering
        // the application's own message loop.
        dlg.DoModal();
        return FALSE;
    }
};

// The framework finds the application through this global object, which must be constructed before
// startup calls InitInstance.
CDemoApp theApp;
