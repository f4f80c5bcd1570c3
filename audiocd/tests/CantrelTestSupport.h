#pragma once
// Test support of the audio-CD burner: its own settings file and configuration folder, one
// simulated recorder behind the in-process ASPI layer, the platform's fake clock (the engine's
// pauses pass at once) and the main dialog run modeless.
#include "audiocd/CantrelApp.h"
#include "audiocd/CantrelDlg.h"
#include "audiocd/CantrelSettings.h"
#include "audiocd/Components.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "resources/cantrel/resource.h"
#include "testing/TempDir.h"
#include "testing/drive/SimAspi.h"
#include "testing/gui/AnsweringBoxes.h"
#include "testing/gui/Driver.h"
#include "testing/gui/GuiSupport.h"
#include "writer/events/WriterEvent.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cantrel_test
{

using testing_support::TempDir;

// Handles the program's events until `done` holds (a write or a preview: at most a minute).
inline bool pumpUntil(const std::function<bool()>& done, int ms = 60000)
{
    return gui_test::pumpUntil(done, ms);
}
using gui_test::pump;

inline std::vector<std::string> texts(const platform::ScriptedMessageBoxes& boxes)
{
    std::vector<std::string> t;
    for (auto& b : boxes.boxes())
        t.push_back(b.text);
    return t;
}

// Audio made at build time: 3-second MP3 and WAVE files and ffmpeg's decodes of them.
inline std::string madeAudio(const std::string& name)
{
    return std::string(AUDIO_MADE_DIR) + "/" + name;
}

using gui_test::AnsweringBoxes;
using writer::WriterEventId;

using gui_test::press;
using gui_test::sendCommand;

// An event of the writer control, raised as the control raises it.
inline void raiseWriterEvent(CWnd& dlg, writer::WriterEventId id, std::vector<CEventArg> args = {})
{
    gui_test::raiseEvent(dlg, IDC_CDWRITER, DISPID(id), std::move(args));
}

class CantrelFixture : public ::testing::Test
{
protected:
    // `driveTime` Platform: the drives take data at their speed on the test's fake clock.
    explicit CantrelFixture(
        testing_support::SimAspi::DriveTime driveTime = testing_support::SimAspi::DriveTime::Manual)
        : sim_(driveTime)
    {
    }
    void SetUp() override
    {
        // Private configuration and runtime folders: no user setting, and no window of another
        // program (FindWindow asks the programs of the runtime folder).
        for (auto& [name, saved, folder] : environment_) {
            const char* old = std::getenv(name);
            saved = old ? std::optional<std::string>(old) : std::nullopt;
            setenv(name, folder.path().c_str(), 1);
        }
        CCantrelSettings::SetFilePathForTests(files_.file("cantrel.ini").c_str());
        controls::SetComponentConfig(CantrelComponents());
        AfxEnableControlContainer();
        RegisterMp3PlayControl();
        theApp.m_bSkinLoaded = 0;
    }
    void TearDown() override
    {
        closeMain();
        CCantrelSettings::SetFilePathForTests("");
        for (auto& [name, saved, folder] : environment_) {
            if (saved)
                setenv(name, saved->c_str(), 1);
            else
                unsetenv(name);
        }
    }

    // The main dialog over the drives added so far.
    CCantrelDlg& openMain()
    {
        dlg_ = std::make_unique<CCantrelDlg>();
        EXPECT_TRUE(dlg_->Create(CCantrelDlg::IDD));
        pump();
        return *dlg_;
    }
    void closeMain()
    {
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_.reset();
    }

    // The paths of the list's rows, top to bottom.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < dlg_->List().GetItemCount(); ++i)
            out.emplace_back((LPCTSTR)dlg_->List().GetItemText(i, 1));
        return out;
    }
    void select(int row)
    {
        dlg_->List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    std::string status() const { return gui_test::text(*dlg_, IDC_STATUS); }

    platform::FakeClock clock_;
    testing_support::SimAspi sim_;
    TempDir files_;
    std::unique_ptr<CCantrelDlg> dlg_;

private:
    struct Variable {
        const char* name;
        std::optional<std::string> saved;
        TempDir folder;
    };
    Variable environment_[2] { { "XDG_CONFIG_HOME", {}, {} }, { "XDG_RUNTIME_DIR", {}, {} } };
};

} // namespace cantrel_test
