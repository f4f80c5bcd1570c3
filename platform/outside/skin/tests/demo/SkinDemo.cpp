// Shows the skin kit's test dialog skinned as a burner would, with its skin menu open, for
// screenshots under Xvfb:
//   xvfb-run -s "-screen 0 640x400x24" build/test/platform/outside/skin/skin_demo kromo.smf shot.png
// The skin file is looked for beside the program; "none" shows the dialog unskinned.
#include "platform/mfc/afx.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/outside/skin/tests/resource.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <string>

class CSkinDemoDlg : public CDialog
{
public:
    CSkinDemoDlg()
        : CDialog(IDD_SKINNED)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(IDC_NAME, "Holiday 2026");
        CComboBox* kind = (CComboBox*)GetDlgItem(IDC_KIND);
        kind->AddString("[0,1,0] Optical recorder");
        kind->SetCurSel(0);
        CheckDlgButton(IDC_CHECK, BST_CHECKED);
        CListBox* list = (CListBox*)GetDlgItem(IDC_LIST);
        for (const char* s : { "01 Intro.mp3", "02 Harbour lights.wav", "03 Long way home.mp3" })
            list->AddString(s);
        list->SetCurSel(1);
        SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, 60);
        SkinRemoveFromWindow(GetDlgItem(IDC_ICONBTN)->m_hWnd);
        CenterWindow();
        return TRUE;
    }
    // The icon button stand-in: a disc drawn by hand, as the burners' icon buttons are.
    void OnDrawItem(int, LPDRAWITEMSTRUCT d)
    {
        CDC* dc = CDC::FromHandle(d->hDC);
        CRect r(d->rcItem);
        dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
        r.DeflateRect(6, 6);
        CBrush disc(RGB(200, 205, 215));
        CBrush* old = dc->SelectObject(&disc);
        dc->Ellipse(&r);
        dc->SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSkinDemoDlg, CDialog)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class CSkinDemoApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        SkinKitInit(AfxGetInstanceHandle());
        std::string skin = __argc > 1 ? __argv[1] : "devior.smf";
        if (skin != "none") {
            CString dir = QCoreApplication::applicationDirPath().toUtf8().constData();
            SkinLoadFile(dir + "/" + skin.c_str());
            SkinApplyToAllDialogs("Dialog");
        }
        CSkinDemoDlg dlg;
        m_pMainWnd = &dlg;
        if (__argc > 2) {
            QString out = QString::fromLocal8Bit(__argv[2]);
            QTimer::singleShot(1200, [&dlg, out] {
                // The skin menu, opened over the dialog; the screen around both is taken while
                // it shows.
                QTimer::singleShot(500, [&dlg, out] {
                    QRect area = mfc_testing::widgetOf(dlg.m_hWnd)->window()->frameGeometry();
                    QWidget* menu = QApplication::activePopupWidget();
                    if (menu)
                        area = area.united(menu->frameGeometry());
                    area.adjust(-8, -8, 8, 8);
                    QApplication::primaryScreen()
                        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                        .save(out);
                    if (menu)
                        menu->close();
                });
                HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_POPUP));
                CRect r, d;
                dlg.GetDlgItem(IDC_ICONBTN)->GetWindowRect(&r);
                dlg.GetWindowRect(&d);
                SkinTrackPopupMenu(
                    ::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, d.right - 4, r.bottom, dlg.m_hWnd, nullptr);
                ::DestroyMenu(menu);
                dlg.EndDialog(IDOK);
            });
        }
        dlg.DoModal();
        SkinKitExit();
        return FALSE;
    }
};

CSkinDemoApp theApp;
