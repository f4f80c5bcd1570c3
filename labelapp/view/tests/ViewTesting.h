#pragma once
// The editing view in a frame of its own, offscreen, on fixed screen metrics (10 pixels per
// millimetre: one pixel is ten document units at zoom 1), with a property bar that records
// what the view tells it.
#include "labelapp/view/PropertyBarLink.h"
#include "labelapp/view/ZelvaneView.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/win/wintypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CRecordingBar : public CObjPropertyBarLink
{
public:
    void SetObject(CBaseObject* object) override;
    void UpdatePosition(CBaseObject* object) override;
    CBaseObject* GetObject() const override { return shown; }

    CBaseObject* shown = nullptr;
    std::vector<CBaseObject*> setCalls;
    std::vector<CBaseObject*> positionCalls;
};

class CViewTestFrame : public CFrameWnd, public CPropertyBarHost
{
    DECLARE_DYNCREATE(CViewTestFrame)
public:
    CObjPropertyBarLink* GetObjPropertyBar() override { return &bar; }
    CRecordingBar bar;
};

class ViewTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // File New on the one document (the view's initial update runs again).
    void newDocument();

    CViewTestFrame* frame() const;
    CZelvaneView* view() const;
    CZelvaneDoc* doc() const;
    CCoverPage* page() const { return doc()->m_pCurPage; }
    CRecordingBar& bar() const { return frame()->bar; }
    // Sizes the frame so the view's client area is w x h pixels.
    void clientSize(int w, int h);
    void command(UINT id);
    // Whether the command's update handler enables it, and its check state.
    bool enabled(UINT id);
    int checked(UINT id);

    // Mouse and keys at client pixels.
    void down(int x, int y);
    void move(int x, int y, bool button = true);
    void up(int x, int y);
    void drag(int x1, int y1, int x2, int y2);
    void key(UINT vk);
    void keyUp(UINT vk);

    // A page pixel of the work surface's current picture (paints first), as 0xRRGGBB.
    unsigned surfacePixel(int x, int y);
    void paint();

    // Objects on the current page.
    CBaseObject* addShape(int x, int y, int w, int h);
    int objectCount() const { return int(page()->m_objects.GetCount()); }
    int selectionCount() const { return int(page()->m_selection.GetCount()); }
    CBaseObject* objectAt(int index) const;

    CWinApp app_;
    CSingleDocTemplate* tmpl_ = nullptr;
    // The screen's pixels across its 100 millimetres (a fixture may set a coarser screen).
    int screenPixels_ = 1000;
    float savedZoom_ = 1.4f;
};
