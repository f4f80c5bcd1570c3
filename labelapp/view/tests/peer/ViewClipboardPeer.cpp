// The label designer's view as the other program of the clipboard tests under Xvfb:
// "copy" places three shapes on the clipboard and keeps it until its input closes; "paste [N]"
// pastes what another program placed (N times, once by default) and prints one line per
// object it made and one per message box.
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
class CPeerFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CPeerFrame)
};
IMPLEMENT_DYNCREATE(CPeerFrame, CFrameWnd)
} // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    if (argc < 2)
        return 2;
    CWinApp app;
    auto* tmpl = new CSingleDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CZelvaneDoc), RUNTIME_CLASS(CPeerFrame), RUNTIME_CLASS(CZelvaneView));
    app.AddDocTemplate(tmpl);
    app.OnFileNew();
    auto* frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
    auto* doc = static_cast<CZelvaneDoc*>(tmpl->m_pOnlyDoc);
    auto* view = static_cast<CZelvaneView*>(frame->GetActiveView());
    if (!frame || !doc || !view)
        return 3;
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK, IDOK });

    if (strcmp(argv[1], "copy") == 0) {
        // The shapes of tests/fixtures/make_clipboard.py, bottom to top.
        const struct {
            int x, type;
            COLORREF fill;
        } shapes[] = { { 1000, CShape::rectangle, RGB(255, 0, 0) }, { 3000, CShape::ellipse, RGB(0, 0, 255) },
            { 5000, CShape::diamond, RGB(0, 255, 0) } };
        for (const auto& s : shapes)
            doc->AddObject(new CShape(CRect(s.x, -1000, s.x + 1500, -2500), s.type, s.fill, 0));
        frame->SendMessage(WM_COMMAND, ID_SELECT_ALL);
        frame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
        printf("ready\n");
        fflush(stdout);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                QCoreApplication::exit(0); // quit() would close the windows first
        });
        qt.exec();
    } else {
        for (int n = argc > 2 ? atoi(argv[2]) : 1; n > 0; --n)
            frame->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
        CCoverPage* page = doc->m_pCurPage;
        for (POSITION pos = page->m_objects.GetHeadPosition(); pos;) {
            auto* object = static_cast<CBaseObject*>(page->m_objects.GetNext(pos));
            printf("%s", object->GetRuntimeClass()->m_lpszClassName);
            if (auto* text = dynamic_cast<CText*>(object))
                printf(" %s", (LPCTSTR)text->m_strText);
            if (auto* shape = dynamic_cast<CShape*>(object))
                printf(" %d %06lx", object->m_x, (unsigned long)shape->m_crFill);
            printf("\n");
        }
        for (const auto& box : boxes.boxes())
            printf("box %s\n", box.text.c_str());
    }
    fflush(stdout);
    doc->SetModifiedFlag(FALSE);
    frame->DestroyWindow();
    return 0;
}
