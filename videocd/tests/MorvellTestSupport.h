/*
 * Lets a test run the burner's main window without a real drive, engine or user folders.
 * FakeDrives answers INQUIRY through an in-process ASPI library and ranks its drives with a
 * replaced driver table. ScriptedEngine takes over the job entry, so a posted job plays back
 * prepared log lines, progress and a result. ProgramFixture points the configuration, cache and
 * program folders at temporary ones before openMain creates the window. These hooks are
 * process-wide, so the helpers have to outlive the window that uses them and undo their changes
 * when they end.
 */
#pragma once
// Test support of the S/VCD burner: a program folder and configuration of its own, drives
// behind an in-process ASPI layer, a scripted engine, and the main window run modeless.
#include "engine/core/Log.h"
#include "engine/drivers/DeviceDrivers.h"
#include "engine/jobs/CdrEngine.h"
#include "platform/aspi/InProcess.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/windows.h"
#include "resources/morvell/resource.h"
#include "testing/TempDir.h"
#include "testing/gui/AnsweringBoxes.h"
#include "testing/gui/Driver.h"
#include "testing/gui/GuiSupport.h"
#include "videocd/dialogs/Components.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/project/Settings.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace morvell_test
{

using testing_support::TempDir;

using gui_test::AnsweringBoxes;
using gui_test::pump;
using gui_test::pumpUntil;

using gui_test::press;
// Command `id` as an item of the Commands menu sends it.
using gui_test::sendCommand;
// Item `index` of combo box `id` chosen from its list.
inline void choose(CWnd& dlg, int id, int index)
{
    // A missing item fails the test but does not end it, so the steps after it still run.
    EXPECT_TRUE(gui_test::choose(dlg, id, index)) << "combo box " << id << " has no item " << index;
}

// A drive that answers INQUIRY; other commands end with NOT READY.
class InquiryTarget : public aspi::Target
{
public:
    InquiryTarget(std::string vendor, std::string product)
        : vendor_(std::move(vendor))
        , product_(std::move(product))
    {
    }
    bool execute(aspi::ScsiCommand& c) override
    {
        // Set ahead of the branches, so INQUIRY ends with this status; the other commands go on to
        // setCheckCondition.
        c.srbStatus = 0x01;
        if (c.cdb[0] == 0x12) {
            uint8_t inquiry[36] = {};
            // Device type 5 is the SCSI code of a CD/DVD drive and has to agree with deviceType()
            // below.
            inquiry[0] = 5;
            // Counts the bytes that follow byte 4: 36 - 5 = 31.
            inquiry[4] = 31;
            auto put = [&](size_t at, size_t width, const std::string& text) {
                // Fixed-width fields without a terminator: short text is filled with blanks,
                // longer text is cut at the width.
                for (size_t i = 0; i < width; ++i)
                    inquiry[at + i] = i < text.size() ? (uint8_t)text[i] : ' ';
            };
            put(8, 8, vendor_);
            put(16, 16, product_);
            put(32, 4, "1.00");
            // Never copies more than the caller's buffer takes. A request for 96 bytes gets 36 and
            // a residual of 60; one for 5 bytes gets 5 and a residual of 0.
            uint32_t n = std::min<uint32_t>(c.dataLength, sizeof inquiry);
            std::memcpy(c.data, inquiry, n);
            c.residual = c.dataLength - n;
        } else {
            // Sense key 2 with code 3Ah is NOT READY, MEDIUM NOT PRESENT, the same pair noDisc()
            // reports.
            c.setCheckCondition(2, 0x3A, 0);
        }
        return true;
    }
    int deviceType() const override { return 5; }

private:
    std::string vendor_, product_;
};

// Drives behind the ASPI library of this process, with match qualities chosen by product;
// at targets 0, 1, ... unless `targets` places them.
class FakeDrives
{
public:
    // When `targets` is given it needs an entry for each drive, because it is indexed without a
    // check.
    explicit FakeDrives(
        const std::vector<std::pair<std::string, int>>& drives, const std::vector<int>& targets = {})
    {
        aspi::Adapter adapter;
        adapter.identifier = "fake";
        int target = 0;
        for (auto& [product, quality] : drives) {
            // The counter is either the target number itself or the index into `targets`: with {
            // 3, 5 } the second drive sits at target 5.
            const int at = targets.empty() ? target++ : targets[size_t(target++)];
            adapter.targets[{ at, 0 }] = std::make_shared<InquiryTarget>("VENDOR", product);
            // Keyed by product alone, so two drives with the same product share the quality given
            // last.
            qualities()[product] = quality;
        }
        library_ = std::make_unique<aspi::InProcessLibrary>(
            std::make_shared<aspi::Manager>(std::vector<aspi::Adapter> { adapter }));
        // Static, because the table has to stay valid after the constructor returns.
        static const DriverTableOps ops = { &build, &lookup, &destroy };
        previous_ = setDriverTableOps(&ops);
    }
    ~FakeDrives()
    {
        setDriverTableOps(previous_);
        qualities().clear();
    }

private:
    // The table's callbacks are plain functions with no object, so the qualities are shared by the
    // class. Two FakeDrives alive together would mix them, and the first to go would clear them
    // for both.
    static std::map<std::string, int>& qualities()
    {
        static std::map<std::string, int> q;
        return q;
    }
    static void* build(int, const char*) { return &qualities(); }
    static int lookup(
        void*, const char*, const char* product, const char** driver, int* options, int* quality)
    {
        // INQUIRY fills the product with blanks to 16 characters while the map holds the bare
        // name, so "RW" is found only after trimming. An unlisted product still matches, with
        // quality 1.
        std::string p = product;
        while (!p.empty() && p.back() == ' ')
            p.pop_back();
        *driver = "generic-mmc";
        *options = 0;
        *quality = qualities().count(p) ? qualities()[p] : 1;
        return 1;
    }
    // Nothing to free: build() hands out the address of the static map.
    static void destroy(void*) { }

    std::unique_ptr<aspi::InProcessLibrary> library_;
    const DriverTableOps* previous_ = nullptr;
};

// The engine's jobs replaced by scripts: each posted job takes the next script.
struct ScriptedJob {
    std::vector<std::pair<int, std::string>> lines; // level, text
    std::vector<CdrProgress> progress;
    int result = 0;
    std::function<void(CdrJob*)> action; // runs first, on the engine thread
};

// One at a time: run() is a plain function and finds its object through current().
class ScriptedEngine
{
public:
    ScriptedEngine()
    {
        // Set before the entry is replaced, so a job that starts at once finds the object; the
        // destructor undoes the two in reverse order.
        current() = this;
        previous_ = setCdrJobEntry(&run);
    }
    ~ScriptedEngine()
    {
        setCdrJobEntry(previous_);
        current() = nullptr;
    }
    void add(ScriptedJob job)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_.push_back(std::move(job));
    }
    // Copies of the jobs the window posted, in order.
    std::vector<CdrJob> jobs() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_;
    }
    std::vector<std::string> tocFiles() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return tocFiles_;
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return (int)jobs_.size();
    }

    // The lines of a disc probe.
    static ScriptedJob probe(bool rewritable, bool empty, bool appendable, int result = 0)
    {
        // An empty disc gets no Appendable line, so `appendable` counts only when `empty` is
        // false.
        ScriptedJob j;
        j.lines = { { logINFO, "Inserted disk" },
            { logINFO, rewritable ? "CD-RW                : yes" : "CD-RW                : no" },
            { logINFO, empty ? "CD-R empty           : yes" : "CD-R empty           : no" } };
        if (!empty)
            j.lines.push_back(
                { logINFO, appendable ? "Appendable           : yes" : "Appendable           : no" });
        j.result = result;
        return j;
    }
    // A probe the drive answers with NOT READY, MEDIUM NOT PRESENT.
    static ScriptedJob noDisc()
    {
        ScriptedJob j;
        j.lines = { { logERR, "Unit not ready, giving up." } };
        j.result = 1;
        // Fills in the live job when it runs. jobs() does not show these fields, since its copy is
        // taken before the action.
        j.action = [](CdrJob* job) {
            job->failure.command = true;
            job->failure.sense = true;
            job->failure.senseKey = 2;
            job->failure.asc = 0x3A;
        };
        return j;
    }

private:
    static ScriptedEngine*& current()
    {
        static ScriptedEngine* e = nullptr;
        return e;
    }
    static int run(cdrEngine* engine, CdrJob* job)
    {
        engine->beginJob(job);
        ScriptedEngine* self = current();
        ScriptedJob script;
        {
            // The lock covers only the lists and is released before the action runs. The mutex is
            // not recursive, so an action that calls add() or jobs() would otherwise block.
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->jobs_.push_back(*job);
            // An entry is added even for a job without a TOC file, so that tocFiles()[n] belongs
            // to jobs()[n].
            self->tocFiles_.push_back(job->tocFile ? job->tocFile : "");
            if (!self->scripts_.empty()) {
                script = std::move(self->scripts_.front());
                self->scripts_.pop_front();
            } else {
                // A job with no script left fails with 1 instead of waiting for one.
                script.result = 1;
            }
        }
        if (script.action)
            script.action(job);
        for (auto& [level, text] : script.lines)
            postLogText(level, "Script::job", text.c_str());
        for (CdrProgress& p : script.progress)
            postProgress(&p);
        return script.result;
    }

    mutable std::mutex mutex_;
    std::deque<ScriptedJob> scripts_;
    std::vector<CdrJob> jobs_;
    std::vector<std::string> tocFiles_;
    CdrJobEntry previous_ = nullptr;
};

// A program folder and a configuration folder of its own.
class ProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value is copied into a string, since setenv may invalidate the pointer getenv
        // returned. The flag keeps "unset" apart from "set but empty" for TearDown.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfig_ = old != nullptr;
        oldConfig_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        // The cache folder is where images go when the program folder cannot take them.
        const char* cache = std::getenv("XDG_CACHE_HOME");
        hadCache_ = cache != nullptr;
        oldCache_ = cache ? cache : "";
        setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
        SetExeFolder(program_.path().string());
        controls::SetComponentConfig(MorvellComponents());
        // Back to the defaults, so settings changed by an earlier test do not reach this one. A
        // test that wants others changes g_settings before openMain.
        g_settings = MorvellSettings();
    }
    void TearDown() override
    {
        SetExeFolder("");
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (hadCache_)
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    // The main window, created modeless as the program creates it modal, with the program's
    // settings.
    std::unique_ptr<CVqCDRDlg> openMain(const MorvellCommandLine& commandLine = MorvellCommandLine())
    {
        auto dlg = std::make_unique<CVqCDRDlg>(g_settings, commandLine);
        EXPECT_TRUE(dlg->Create(CVqCDRDlg::IDD));
        pump();
        return dlg;
    }
    static void closeMain(std::unique_ptr<CVqCDRDlg>& dlg)
    {
        // The window may already be gone, or the pointer null; the object is released only after
        // its window.
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        dlg.reset();
    }

    TempDir config_;
    TempDir cache_;
    TempDir program_;
    std::string oldConfig_, oldCache_;
    bool hadConfig_ = false, hadCache_ = false;
};

// The main window's controls.
inline CListCtrl& movieList(CVqCDRDlg& d)
{
    // The casts in these accessors are unchecked, so the window must have been created.
    return *static_cast<CListCtrl*>(d.GetDlgItem(IDC_MOVIE_LIST));
}
inline CComboBox& deviceBox(CVqCDRDlg& d)
{
    return *static_cast<CComboBox*>(d.GetDlgItem(IDC_DEVICE));
}
inline CComboBox& videoTypeBox(CVqCDRDlg& d)
{
    return *static_cast<CComboBox*>(d.GetDlgItem(IDC_VIDEO_TYPE));
}
inline CEdit& volumeEdit(CVqCDRDlg& d)
{
    return *static_cast<CEdit*>(d.GetDlgItem(IDC_VOLUME_LABEL));
}
inline CDiscTimeRuler& ruler(CVqCDRDlg& d)
{
    return *static_cast<CDiscTimeRuler*>(d.GetDlgItem(IDC_RULER));
}

inline std::vector<std::string> texts(const platform::ScriptedMessageBoxes& boxes)
{
    std::vector<std::string> t;
    for (auto& b : boxes.boxes())
        t.push_back(b.text);
    return t;
}

} // namespace morvell_test
