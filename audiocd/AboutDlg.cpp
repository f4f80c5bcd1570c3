/*
 * Sets the background and the dragging first, then lets the base class finish the initialisation
 * and supply the return value.
 */
#include "audiocd/AboutDlg.h"

#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "resources/cantrel/resource.h"

BOOL CCantrelAboutDlg::OnInitDialog()
{
    SetBackground(::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDB_ABOUT_BACKGROUND)), Stretch);
    SetEasyMove(TRUE);
    return CAboutLinksDialog::OnInitDialog();
}
