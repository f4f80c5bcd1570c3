// Shows the test dialog as a program would, for screenshots under Xvfb:
//   xvfb-run -s "-screen 0 800x600x24" build/test/platform/mfc/mfc_demo shot.png
// With a file name the window is saved to it and the program ends. With "explorer", a folder
// and a view (report, large, small, list) after it, the Explorer-style shell controls instead.
#include "platform/mfc/afx.h"
#include "platform/mfc/afxshell.h"
#include "platform/mfc/tests/resource.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QWidget>

class CDemoDlg : public CDialog
{
public:
    CDemoDlg()
        : CDialog(IDD_TEST)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CComboBox* kind = (CComboBox*)GetDlgItem(IDC_KIND);
        kind->AddString("VCD");
        kind->AddString("SVCD");
        kind->SetCurSel(1);
        CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO2);
        SetDlgItemText(IDC_NAME, "My movies");
        SetDlgItemInt(IDC_COUNT, 3);
        m_list.SubclassDlgItem(IDC_LIST, this);
        m_list.InsertColumn(0, "  Track", LVCFMT_LEFT, 60);
        m_list.InsertColumn(1, "  Name", LVCFMT_LEFT, 120);
        m_list.InsertItem(0, "1");
        m_list.SetItemText(0, 1, "intro.mpg");
        m_list.InsertItem(1, "2");
        m_list.SetItemText(1, 1, "holiday.mpg");
        SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, 40);
        // Tests that look for this window give it a title no other test window has.
        if (const char* title = getenv("MFC_DEMO_TITLE"))
            SetWindowText(title);
        CenterWindow();
        return TRUE;
    }
    CListCtrl m_list;
};

class CExplorerDemoDlg : public CDialog
{
public:
    CExplorerDemoDlg(const char* folder, const char* view)
        : CDialog(IDD_EXPLORER)
        , m_folder(folder)
        , m_view(view)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_SHELLTREE, m_tree);
        DDX_Control(dx, IDC_SHELLLIST, m_list);
        DDX_Control(dx, IDC_SHELLCOMBO, m_combo);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_tree.SetRelatedControls(&m_list, &m_combo);
        m_list.SetRelatedTree(&m_tree);
        m_combo.SetRelatedTree(&m_tree);
        m_tree.SelectPath(m_folder);
        m_list.SetView(m_view == "large" ? LVS_ICON
                : m_view == "small"      ? LVS_SMALLICON
                : m_view == "list"       ? LVS_LIST
                                         : LVS_REPORT);
        // Once Qt's model has listed the folder.
        QTimer::singleShot(700, [this] {
            m_list.SelectItem(0);
            m_list.SelectItem(2, TRUE);
        });
        CenterWindow();
        return TRUE;
    }
    CShellFolderTree m_tree;
    CShellFileList m_list;
    CShellAddressCombo m_combo;
    CString m_folder, m_view;
};

class CDemoApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        CDemoDlg demo;
        bool explorer = __argc > 2 && strcmp(__argv[2], "explorer") == 0;
        CExplorerDemoDlg explorerDlg(__argc > 3 ? __argv[3] : QDir::currentPath().toUtf8().constData(),
            __argc > 4 ? __argv[4] : "report");
        CDialog& dlg = explorer ? (CDialog&)explorerDlg : (CDialog&)demo;
        m_pMainWnd = &dlg;
        if (__argc > 1) {
            QString out = QString::fromLocal8Bit(__argv[1]);
            QTimer::singleShot(1500, [&dlg, out] {
                QWidget* w = QApplication::activeWindow();
                if (!w) {
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (t->isVisible())
                            w = t;
                }
                if (w)
                    w->screen()->grabWindow(0).save(out);
                dlg.EndDialog(IDOK);
            });
        }
        dlg.DoModal();
        return FALSE;
    }
};

CDemoApp theApp;
