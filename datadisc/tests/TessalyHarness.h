#pragma once
// The main dialog over one simulated recorder, offscreen, with its boxes scripted.
#include "controls/ComponentConfig.h"
#include "datadisc/Components.h"
#include "datadisc/TessalyDlg.h"
#include "platform/aspi/sim/FlatExport.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/tests/OutsideTestSupport.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "resources/tessaly/resource.h"
#include "testing/TempDir.h"
#include "testing/drive/SimAspi.h"
#include "testing/gui/Driver.h"
#include "testing/gui/GuiSupport.h"
#include "writer/events/WriterEvent.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace datadisc_test
{

// Runs the event loop (the thread's messages with it) until `done` holds, at most 60 s of
// real time: the engine's pauses pass at once on the fake clock, Qt's own threads do not.
inline bool pumpUntil(const std::function<bool()>& done)
{
    return gui_test::pumpUntil(done, 60000);
}

// A recorder taking data at `speed` x of the platform's (fake) clock, its commands carried out
// by `commands` (none: the MMC set).
struct PacedDrive {
    int speed = 8;
    testing_support::SimAspi::CommandSetFactory commands;
};

struct Harness {
    platform::FakeClock clock;
    testing_support::SimAspi sim;
    platform::ScriptedMessageBoxes boxes;
    testing_support::TempDir dir;
    CTessalyDlg dlg;

    explicit Harness(
        const std::string& media = "cdr", bool withDrive = true, const std::string& secondMedia = {})
    {
        if (withDrive)
            sim.addDrive(media);
        if (!secondMedia.empty())
            sim.addDrive(secondMedia);
        create();
    }
    explicit Harness(const PacedDrive& paced)
        : sim(testing_support::SimAspi::DriveTime::Platform)
    {
        aspi::sim::Disc disc;
        aspi::sim::blankDisc("cdr", disc);
        aspi::sim::DriveOptions options;
        options.speed = paced.speed;
        sim.addDrive(disc, options, paced.commands);
        create();
    }
    void create()
    {
        controls::SetComponentConfig(TessalyComponents());
        AfxEnableControlContainer();
        EXPECT_TRUE(dlg.Create(IDD_TESSALY_DIALOG));
    }
    ~Harness()
    {
        g_burnState = kBurnIdle;
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }

    // Row names as listed, top to bottom.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < dlg.List().GetItemCount(); ++i)
            out.push_back((LPCTSTR)dlg.List().GetItemText(i, 0));
        return out;
    }
    int rowOf(const std::string& name) const
    {
        for (int i = 0; i < dlg.List().GetItemCount(); ++i)
            if (dlg.List().GetItemText(i, 0) == name.c_str())
                return i;
        return -1;
    }
    void select(std::initializer_list<const char*> names)
    {
        for (int i = 0; i < dlg.List().GetItemCount(); ++i)
            dlg.List().SetItemState(i, 0, LVIS_SELECTED);
        for (const char* name : names)
            dlg.List().SetItemState(rowOf(name), LVIS_SELECTED, LVIS_SELECTED);
    }
    // A double-click on the row of `name`.
    void open(const char* name) { gui_test::notify(dlg, IDC_DISC_LIST, NM_DBLCLK, rowOf(name)); }
    // A click on button `id`; it fails the test when the button is disabled.
    void press(int id) { gui_test::press(dlg, id); }
    // Command `id` as its menu item or accelerator sends it.
    void command(UINT id) { gui_test::sendCommand(dlg, id); }
    // An event of the writer control, raised as the control raises it.
    void event(writer::WriterEventId id, std::vector<CEventArg> args = {})
    {
        gui_test::raiseEvent(dlg, IDC_WRITER, DISPID(id), std::move(args));
    }
    // The texts of the boxes shown so far.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes())
            out.push_back(b.text);
        return out;
    }
    std::string text(int id) const
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return (LPCTSTR)s;
    }
    // A local file of `bytes` (folders made on the way).
    std::string localFile(const std::string& relative, const std::string& bytes)
    {
        const std::filesystem::path p = dir.path() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string localFolder(const std::string& relative)
    {
        const std::filesystem::path p = dir.path() / relative;
        std::filesystem::create_directories(p);
        return p.string();
    }
    void addLocal(const std::string& path) { dlg.SendMessage(WM_ADD_LOCAL_PATH, (WPARAM)path.c_str(), 0); }
    // Ends the label edit of `row` with `text` as the user's typing does (the list's editor
    // writes the item, the list tells the dialog).
    void endLabelEdit(int row, const char* text)
    {
        auto* tree = qobject_cast<QTreeWidget*>(mfc_testing::widgetOf(dlg.List().m_hWnd));
        ASSERT_TRUE(tree && tree->topLevelItem(row));
        tree->topLevelItem(row)->setText(0, QString::fromUtf8(text));
    }
};

// What a file manager puts on the clipboard for copied files: their URLs, every byte but the
// plain characters percent-encoded, names that are not UTF-8 included.
inline void copyLikeAFileManager(const std::vector<std::string>& paths)
{
    QByteArray uris;
    for (const std::string& p : paths)
        uris += "file://" + QByteArray(p.data(), qsizetype(p.size())).toPercentEncoding("/") + "\r\n";
    auto* mime = new QMimeData;
    mime->setData("text/uri-list", uris);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Disc path -> contents.
using DiscFiles = std::map<std::string, std::string>;

// The files xorriso extracts from the session at `block` of the disc in the first recorder.
inline DiscFiles discFiles(Harness& h, long block = 0)
{
    std::string error;
    const std::string flat = h.dir.file("flat" + std::to_string(block) + ".iso");
    EXPECT_TRUE(aspi::sim::exportFlat(h.sim.drive(0).image(), flat, error)) << error;
    const std::filesystem::path out = h.dir.file("out" + std::to_string(block));
    outside_test::capture({ "xorriso", "-osirrox", "on", "-indev", flat, "-load", "sbsector",
        std::to_string(block), "-extract", "/", out.string() });
    DiscFiles files;
    if (std::filesystem::is_directory(out))
        for (const auto& e : std::filesystem::recursive_directory_iterator(out))
            if (e.is_regular_file())
                files[std::filesystem::relative(e.path(), out).string()]
                    = testing_support::TempDir::read(e.path().string());
    return files;
}

// Burns the layout as a user who says Yes; the files of the session it wrote.
inline DiscFiles burnAndReadBack(Harness& h)
{
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    EXPECT_TRUE(pumpUntil([] { return g_burnState == kBurnIdle; }));
    EXPECT_EQ(h.boxTexts().back(), "Writing is successful!");
    const aspi::sim::Disc disc = h.sim.drive(0).disc();
    return discFiles(h, disc.tracks.empty() ? 0 : long(disc.tracks.back().start));
}

} // namespace datadisc_test
