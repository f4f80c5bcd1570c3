// The bar in the program: the view shows the selected object, an edit lands in it with one
// undo step of the document, and undo brings the bar the restored object.
#include "labelapp/app/MainFrame.h"
#include "labelapp/app/ZelvaneApp.h"
#include "labelapp/propbar/ShapePropDlg.h"
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/ZelvaneView.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

using testing_support::TempDir;

namespace
{

// Runs the whole application with its settings in temporary folders, so that an edit passes
// through the real frame, view and document.
class ZelvaneBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment, the settings object and the profile entry must all be in place before
        // InitInstance, which starts the program with them.
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        // The folder of this path becomes the settings folder, so the INI file lies in program_
        // and not beside the test program.
        theSettings = CAppSettings(program_.file("zelvane"));
        app_.SetRegistryKey("Kavora Zelvane");
        app_.WriteProfileInt("Tip", "StartUp", 1);
        ASSERT_TRUE(app_.InitInstance());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (CWnd* f = app_.m_pMainWnd)
            f->DestroyWindow();
        QCoreApplication::processEvents();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }
    CMainFrame* frame() { return static_cast<CMainFrame*>(app_.m_pMainWnd); }
    CZelvaneView* view() { return static_cast<CZelvaneView*>(frame()->GetActiveView()); }
    CZelvaneDoc* doc() { return view()->GetDocument(); }
    CObjPropDlg* shapeDialog() { return frame()->m_wndObjPropertyBar.Dialog(CObjPropertyBar::kShape); }

    // Members are destroyed in reverse order, so the application goes before the folders it uses.
    TempDir config_, runtime_, program_;
    CZelvaneApp app_;
};

} // namespace

TEST_F(ZelvaneBar, AnEditThroughTheBarIsOneUndoStepOfTheDocument)
{
    auto* shape = new CShape(CRect(100, -200, 1100, -900), CShape::rectangle, RGB(1, 2, 3), RGB(4, 5, 6));
    doc()->AddObject(shape);
    view()->SelectObject(shape);
    EXPECT_EQ(frame()->m_wndObjPropertyBar.CurrentObject(), shape);
    ASSERT_TRUE(shapeDialog()->IsWindowVisible());

    // Counted after AddObject, so a step recorded for adding the shape is not mistaken for the
    // edit's.
    const int steps = (int)doc()->m_undo.GetCount();
    CWnd* x = shapeDialog()->GetDlgItem(IDC_PROP_X);
    x->SetWindowText("700");
    shapeDialog()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROP_X, EN_KILLFOCUS), (LPARAM)x->m_hWnd);
    EXPECT_EQ(shape->m_x, 700);
    EXPECT_EQ((int)doc()->m_undo.GetCount(), steps + 1);
    EXPECT_TRUE(doc()->IsModified());

    // Undo restores the page: the bar shows no object that went away.
    frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    QCoreApplication::processEvents();
    // Undo may replace the page's objects, so the old shape pointer is not used again. The bar may
    // show nothing or an object of the current page, but no other.
    CBaseObject* shown = frame()->m_wndObjPropertyBar.CurrentObject();
    EXPECT_TRUE(!shown || IsObjectOfPage(doc()->m_pCurPage, shown));
}
