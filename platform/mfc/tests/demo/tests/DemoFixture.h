#pragma once
// The frame demo started in a test, with its own configuration and runtime folders.
#include "platform/mfc/tests/demo/FrameDemo.h"
#include "testing/TempDir.h"

#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

using testing_support::TempDir;

class Demo : public ::testing::Test
{
protected:
    // A private runtime folder: the demo keeps one instance per user, and other test
    // programs running at the same time must not count as this one's first instance.
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (CWnd* f = app.m_pMainWnd) {
            if (CDocument* doc = frame()->GetActiveDocument())
                doc->SetModifiedFlag(FALSE);
            f->DestroyWindow();
        }
        QCoreApplication::processEvents();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }
    void start()
    {
        ASSERT_TRUE(app.InitInstance());
        QCoreApplication::processEvents();
    }
    CDemoFrame* frame() { return static_cast<CDemoFrame*>(app.m_pMainWnd); }
    CDemoDoc* doc() { return static_cast<CDemoDoc*>(frame()->GetActiveDocument()); }
    void command(UINT id)
    {
        frame()->SendMessage(WM_COMMAND, id);
        QCoreApplication::processEvents();
    }
    CString title()
    {
        CString t;
        frame()->GetWindowText(t);
        return t;
    }

    TempDir config, runtime, dir;
    CDemoApp app;
};
