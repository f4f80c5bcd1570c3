#pragma once
// The program started in the test process: a configuration, runtime and program folder of its
// own, no start-up tip over the frame.
#include "labelapp/app/MainFrame.h"
#include "labelapp/app/ZelvaneApp.h"
#include "labelapp/settings/AppSettings.h"
#include "platform/mfc/afx.h"
#include "testing/TempDir.h"

#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace zelvane_test
{

using testing_support::TempDir;

class Zelvane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        theSettings = CAppSettings(program_.file("zelvane"));
        // No tip over the window: the tests drive the frame.
        app_.SetRegistryKey("Kavora Zelvane");
        app_.WriteProfileInt("Tip", "StartUp", 1);
    }
    void TearDown() override
    {
        if (CWnd* f = app_.m_pMainWnd)
            f->DestroyWindow();
        QCoreApplication::processEvents();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }
    void start()
    {
        ASSERT_TRUE(app_.InitInstance());
        QCoreApplication::processEvents();
    }
    // The close box of the main window, as a user ends the program.
    void close()
    {
        frame()->SendMessage(WM_CLOSE);
        QCoreApplication::processEvents();
        app_.m_pMainWnd = nullptr;
    }
    CMainFrame* frame() { return static_cast<CMainFrame*>(app_.m_pMainWnd); }
    std::string ini(const char* section, const char* key)
    {
        char buf[1024];
        DWORD n = GetPrivateProfileString(section, key, "<none>", buf, sizeof buf, theSettings.GetIniPath());
        return std::string(buf, n);
    }
    // Where the window stands and its size, as the frame stores them.
    CRect windowRect()
    {
        WINDOWPLACEMENT placement {};
        placement.length = sizeof placement;
        ::GetWindowPlacement(frame()->m_hWnd, &placement);
        return placement.rcNormalPosition;
    }

    // One runtime folder for the whole test process, as a session has one: the window layer
    // offers the process's windows to other programs there from the first start on.
    static TempDir& processRuntime()
    {
        static TempDir runtime;
        return runtime;
    }

    TempDir config_, program_;
    TempDir& runtime_ = processRuntime();
    CZelvaneApp app_;
};

} // namespace zelvane_test
