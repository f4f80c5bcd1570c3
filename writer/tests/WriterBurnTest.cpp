// Writes, aborts, failures and erases of the control end to end on simulated recorders; what
// the discs hold is read back with xorriso and isoinfo from their flat export.
#include "WriterBurn.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace writer;
using namespace writer_test;
using testing_support::TempDir;

namespace
{

// Files of the session starting at `block`, extracted by xorriso, against what was added.
void expectSession(
    const std::string& flat, int block, const std::map<std::string, std::string>& files, const TempDir& dir)
{
    // The block number is part of the folder name, so sessions extracted in one test do not mix.
    const std::string out = dir.file("x" + std::to_string(block));
    // Loading by sector makes xorriso read the file tree that begins at `block`, instead of
    // choosing a session by itself. Its log is kept for the failure message.
    const std::string log = capture({ "xorriso", "-osirrox", "on", "-indev", flat, "-load", "sbsector",
        std::to_string(block), "-extract", "/", out });
    for (const auto& [path, bytes] : files)
        EXPECT_EQ(TempDir::read(out + "/" + path), bytes) << path << "\n" << log;
}

} // namespace

// The full path of a layout: added files, one write, the order of the events, then the contents as
// other tools read them.
TEST(WriterBurn, ALayoutIsWrittenClosedAndReadBack)
{
    TempDir dir;
    WriterBurn burn;
    const std::string a = content(700 * 1024, 1), b = content(5000, 2);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", a).c_str()));
    ASSERT_TRUE(burn.control->AddLayoutFile("\\docs\\b.txt", dir.write("b.txt", b).c_str()));
    // Taken before the write, as the track's announced size and the progress records are measured
    // against it.
    const LONG size = burn.control->GetLayoutSize();
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    // Events arrive while messages are pumped, and nothing has been pumped yet. A caller can
    // therefore finish its own setup after StartWrite returns.
    EXPECT_EQ(burn.sink.events.size(), 0u); // never raised inside the call
    EXPECT_EQ(burn.control->StartWrite(), FALSE); // busy
    EXPECT_EQ(burn.control->GetDiscStatus(), 0); // the state seen at the start
    ASSERT_TRUE(burn.waitEnd());

    const std::vector<WriterEvent>& events = burn.sink.events;
    EXPECT_EQ(withoutProgress(events),
        (std::vector<int> { kPreparing, kTrackStart, kClosingSession, kClosingDisc, kComplete }));
    // The track start event carries the track number first and the track's size second.
    EXPECT_EQ(events[1].first, 1);
    EXPECT_EQ(events[1].second, size);
    // Progress may repeat a value but may not go back or pass the announced size.
    long last = 0;
    for (const WriterEvent& e : events)
        if (e.id == WriterEventId::WriteProgress) {
            EXPECT_GE(e.second, last);
            EXPECT_LE(e.second, size);
            last = e.second;
        }
    // 0 was the blank disc; 2 is the closed one. The next test meets 1, a disc that can still take
    // a session.
    EXPECT_EQ(burn.control->GetDiscStatus(), 2);

    const std::string flat = burn.exportFlat(dir);
    expectSession(flat, 0, { { "a.bin", a }, { "docs/b.txt", b } }, dir);
    // Joliet has a directory tree of its own, so its names are checked apart from the extracted
    // files.
    const std::string names = capture({ "isoinfo", "-J", "-f", "-i", flat });
    EXPECT_NE(names.find("/docs/b.txt"), std::string::npos) << names;
}

// Two writes to one disc, where the second must continue after the first and still show the first
// one's file.
TEST(WriterBurn, ASessionLeftOpenTakesASecondOneAtTheNextAddress)
{
    TempDir dir;
    WriterBurn burn;
    const std::string a = content(300 * 1024, 3), b = content(90 * 1024, 4);
    // Without closing the disc, the ClosingDisc event drops out of the expected order and the
    // status ends at 1.
    burn.control->SetCloseDisc(FALSE);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", a).c_str()));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(withoutProgress(burn.sink.events),
        (std::vector<int> { kPreparing, kTrackStart, kClosingSession, kComplete }));
    ASSERT_EQ(burn.control->GetDiscStatus(), 1);
    const LONG free = burn.control->GetFreeSpace(1);
    EXPECT_LT(free, 359849 - 300);

    // The second session is built for the address it is written at.
    burn.sink.events.clear();
    burn.control->SetCloseDisc(TRUE);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\b.bin", dir.write("b.bin", b).c_str()));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(withoutProgress(burn.sink.events),
        (std::vector<int> { kPreparing, kTrackStart, kClosingSession, kClosingDisc, kComplete }));
    const aspi::sim::Disc disc = burn.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    const std::string flat = burn.exportFlat(dir);
    // The layout still holds a.bin, so the tree of the second session must list both files. Its
    // address is the start of the second track, index 1.
    expectSession(flat, int(disc.tracks[1].start), { { "a.bin", a }, { "b.bin", b } }, dir);
}

// Two local names that clean up to one disc name: both files are on the disc.
TEST(WriterBurn, NamesThatCleanUpAlikeAreAllOnTheDisc)
{
    // The local names differ in one byte outside ASCII, which becomes an underscore on the disc.
    // Without a suffix, the two would collide as caf_.txt.
    TempDir dir;
    WriterBurn burn;
    const std::filesystem::path folder = std::filesystem::path(dir.path()) / "names";
    std::filesystem::create_directories(folder);
    const std::string e = content(3000, 11), g = content(4000, 12);
    // The hex escape ends at the dot, which is not a hex digit, so each name holds exactly one
    // such byte.
    std::ofstream(folder / "caf\xe9.txt", std::ios::binary) << e;
    std::ofstream(folder / "caf\xe8.txt", std::ios::binary) << g;
    ASSERT_TRUE(burn.control->AddLayoutTree("\\names", (folder.string() + "/*.*").c_str()));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    ASSERT_EQ(burn.sink.events.back().id, WriterEventId::WriteComplete);
    // Sorted by their local bytes: \xe8 before \xe9.
    expectSession(burn.exportFlat(dir), 0, { { "names/caf_.txt", g }, { "names/caf_~1.txt", e } }, dir);
    // The suffix must also appear in the Joliet tree, not just in the names xorriso extracts.
    const std::string joliet = capture({ "isoinfo", "-J", "-f", "-i", burn.exportFlat(dir) });
    EXPECT_NE(joliet.find("/names/caf_~1.txt"), std::string::npos) << joliet;
}

// Three refusals on one recorder: an empty layout, a missing file and too much data. The first two
// make StartWrite return FALSE, while the third is accepted and ends with an error event.
TEST(WriterBurn, RefusalsBeforeTheDiscIsTouched)
{
    TempDir dir;
    WriterBurn burn;
    // Nothing to write.
    EXPECT_EQ(burn.control->StartWrite(), FALSE);

    // A local file gone: FALSE, then FileError 0 naming it.
    const std::string gone = dir.write("gone.bin", "x");
    ASSERT_TRUE(burn.control->AddLayoutFile("\\gone.bin", gone.c_str()));
    std::filesystem::remove(gone);
    EXPECT_EQ(burn.control->StartWrite(), FALSE);
    // waitEnd() does not fit here: FileError is not among the events that ended() accepts, so it
    // would wait until its time ran out.
    ASSERT_TRUE(pumpUntil([&] { return !burn.sink.events.empty(); }));
    EXPECT_EQ(burn.sink.events[0], WriterEvent(WriterEventId::FileError, 0, 0, 0, gone));
    // The entry must leave the layout, or the missing file would refuse the next start as well.
    ASSERT_TRUE(burn.control->RemoveLayoutItem("\\gone.bin"));

    // Larger than the disc (a sparse file): 1021 and nothing written.
    burn.sink.events.clear();
    const std::string big = dir.file("big.bin");
    {
        // Creates an empty file and closes it at once, so that it can be resized next.
        std::ofstream(big, std::ios::binary);
    }
    // 900 MiB are 460800 blocks of 2048 bytes. Growing the file this way writes no data, which
    // keeps the test quick.
    std::filesystem::resize_file(big, 900ull << 20);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\big.bin", big.c_str()));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(ids(burn.sink.events), (std::vector<int> { kPreparing, kError }));
    EXPECT_EQ(burn.sink.events[1].second, 1021);
    // The disc must still be blank after the error, which shows that the size was checked before
    // any data went out.
    EXPECT_EQ(burn.control->GetDiscStatus(), 0);
    EXPECT_TRUE(testing_support::commandsOf(burn.drive(), 0x2A).empty()); // no WRITE(10)
}

// Aborts from inside an event handler, at two points of the write. Either way the operation must
// end with WriteCancelled and without a completion or error.
TEST(WriterBurn, AnAbortEndsWithOneWriteCancelled)
{
    struct Case {
        const char* name;
        bool inPreparing; // at WritePreparing, else at the first progress record
    };
    for (const Case c : { Case { "preparing", true }, Case { "writing", false } }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriterBurn burn;
        ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", content(2 << 20, 5)).c_str()));
        // The hook has no guard against a second call, so later progress records would abort
        // again. The count of cancelled events below must be one regardless.
        burn.sink.handler = [&](const WriterEvent& e) {
            if (e.id == (c.inPreparing ? WriterEventId::WritePreparing : WriterEventId::WriteProgress))
                burn.control->AbortWrite();
        };
        ASSERT_EQ(burn.control->StartWrite(), TRUE);
        ASSERT_TRUE(burn.waitEnd());
        const std::vector<int> seen = ids(burn.sink.events);
        EXPECT_EQ(seen.back(), kCancelled);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kCancelled), 1);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kComplete), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kError), 0);
        // AbortWrite reports FALSE when nothing is running.
        EXPECT_EQ(burn.control->AbortWrite(), FALSE); // idle
    }
}

// A drive fault in the middle of the data must end the write with one error event that carries the
// code.
TEST(WriterBurn, AWriteErrorEndsWithItsCode)
{
    TempDir dir;
    WriterBurn burn;
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::WriteError;
    // The file fills 512 blocks of 2048 bytes, so block 100 lies well inside the written data.
    fault.lba = 100;
    burn.drive().addFault(fault);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", content(1 << 20, 6)).c_str()));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    const std::vector<int> seen = ids(burn.sink.events);
    EXPECT_EQ(seen.front(), kPreparing);
    EXPECT_EQ(seen.back(), kError);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kError), 1);
    EXPECT_EQ(burn.sink.events.back().second, 1005);
}

// An image made from a layout is written back, then tried again on the disc that is now closed.
TEST(WriterBurn, AnIsoFileIsBurnedToABlankDiscOnly)
{
    TempDir dir;
    WriterBurn burn;
    const std::string a = content(200 * 1024, 7);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", a).c_str()));
    const std::string iso = dir.file("layout.iso");
    ASSERT_EQ(burn.control->CreateIsoImage(iso.c_str()), TRUE);
    // 40 blocks, so block 16 exists but does not hold the "CD001" mark of an ISO image. This file
    // and the missing one are refused in the call itself.
    EXPECT_EQ(burn.control->WriteIsoImage(dir.write("not.iso", std::string(40 * 2048, 'x')).c_str()), FALSE);
    EXPECT_EQ(burn.control->WriteIsoImage(dir.file("none.iso").c_str()), FALSE);
    ASSERT_EQ(burn.control->WriteIsoImage(iso.c_str()), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(withoutProgress(burn.sink.events),
        (std::vector<int> { kPreparing, kTrackStart, kClosingSession, kClosingDisc, kComplete }));
    expectSession(burn.exportFlat(dir), 0, { { "a.bin", a } }, dir);
    // The disc is no longer blank: the write ends with the reason, as a layout's does.
    burn.sink.events.clear();
    // The call still returns TRUE, because the state of the disc is reported later, by event.
    ASSERT_EQ(burn.control->WriteIsoImage(iso.c_str()), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(ids(burn.sink.events), (std::vector<int> { kPreparing, kError }));
    EXPECT_EQ(burn.sink.events.back().second, 1032);
}

// The image passes the check in the call thanks to its mark, so the size is what ends the write.
TEST(WriterBurn, AnIsoFileLargerThanTheDiscEndsWithTheReason)
{
    // Sparse, "CD001" at block 16: 1021, nothing written.
    TempDir dir;
    WriterBurn blank;
    const std::string big = dir.file("big.iso");
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking past the end leaves a gap of zeros, and the descriptor starts at byte 16 * 2048
        // = 32768.
        out.seekp(16 * 2048);
        // The literal is split because C and D are hex digits: in one piece, the escape would
        // swallow the letters after \x01. Six bytes go out, the type and the mark.
        out.write("\x01"
                  "CD001",
            6);
    }
    // Growing the file keeps the descriptor and adds zeros behind it.
    std::filesystem::resize_file(big, 900ull << 20);
    ASSERT_EQ(blank.control->WriteIsoImage(big.c_str()), TRUE);
    ASSERT_TRUE(blank.waitEnd());
    EXPECT_EQ(ids(blank.sink.events), (std::vector<int> { kPreparing, kError }));
    EXPECT_EQ(blank.sink.events.back().second, 1021);
    EXPECT_EQ(blank.control->GetDiscStatus(), 0);
}

// A file that changes while a simulated recorder takes the data in real time: the write ends
// with the file error naming it and a write error, never "complete" (before, a cut file was
// padded with zeros on the disc and the write ended well).
TEST(WriterBurn, AFileChangedMidBurnFailsTheWrite)
{
    // Each case alters the source file in its own way: fewer bytes, more bytes, or another file
    // under the same path.
    struct Case {
        const char* what;
        std::function<void(const std::string&, const TempDir&)> change;
    } cases[] = {
        { "cut short",
            [](const std::string& p, const TempDir&) { std::filesystem::resize_file(p, 1 << 20); } },
        { "grown",
            [](const std::string& p, const TempDir&) {
                std::ofstream(p, std::ios::app | std::ios::binary) << "more";
            } },
        { "replaced",
            [](const std::string& p, const TempDir& dir) {
                // A rename swaps the file behind the path. A descriptor already open on the old
                // file still reads the old bytes, so reading alone would not show the change.
                std::filesystem::rename(dir.write("other.bin", content(1 << 20, 3)), p);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // WriterBurn is not used here because its fake clock lets pauses pass at once. At 48x,
        // nominally 48 * 75 * 2048 bytes a second, 12 MiB take about 1.7 s, which leaves time to
        // change the file.
        testing_support::SimAspi sim(testing_support::SimAspi::DriveTime::Platform);
        aspi::sim::DriveOptions options = driveOption("speed", "48");
        std::string error;
        ASSERT_TRUE(options.set("max-write-speed", "48", error)) << error;
        sim.addDrive("cdr", options);
        CdWriterControl control;
        RecordingSink sink;
        control.setEventSink(&sink);
        ASSERT_EQ(control.SelectDrive(0), TRUE);
        control.SetWriteSpeed(48);
        const std::string big = dir.write("big.bin", content(12 << 20, 4));
        ASSERT_TRUE(control.AddLayoutFile("\\big.bin", big.c_str()));
        // Makes the change happen once, and is checked at the end: a burn that finished before the
        // change would prove nothing.
        bool changed = false;
        sink.handler = [&](const WriterEvent& e) {
            // A value above zero means that part of the data has been written, so the file passed
            // the checks at the start.
            if (e.id == WriterEventId::WriteProgress && e.second > 0 && !changed) {
                changed = true;
                c.change(big, dir);
            }
        };
        ASSERT_EQ(control.StartWrite(), TRUE);
        ASSERT_TRUE(pumpUntil([&] { return !control.busy() && ended(sink.events); }));
        EXPECT_TRUE(changed);
        const std::vector<int> seen = ids(sink.events);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kComplete), 0);
        EXPECT_EQ(seen.back(), kError);
        // Searched for rather than indexed, since the number of progress records before it varies.
        const auto fileError = std::find_if(sink.events.begin(), sink.events.end(),
            [](const WriterEvent& e) { return e.id == WriterEventId::FileError; });
        ASSERT_NE(fileError, sink.events.end());
        // 1 marks a file that failed during the write; a file already missing at the start gives
        // 0.
        EXPECT_EQ(fileError->first, 1);
        EXPECT_EQ(fileError->file, big);
        // The reason names the file and what happened to it.
        EXPECT_EQ(fileError->reason.rfind(big + ": ", 0), 0u) << fileError->reason;
    }
}

// A quick and a full erase both end with one erase event, and a drive failure with one error
// instead.
TEST(WriterBurn, ErasingACdRw)
{
    struct Case {
        const char* name;
        BOOL quick;
        bool fails;
        std::vector<int> events;
    };
    for (const Case& c :
        { Case { "quick", TRUE, false, { kErase } }, Case { "whole disc", FALSE, false, { kErase } },
            Case { "erase failure", TRUE, true, { kError } } }) {
        SCOPED_TRACE(c.name);
        WriterBurn burn("cdrw");
        // The fault is added before the erase starts, so that the operation meets it.
        if (c.fails)
            burn.drive().addFault(aspi::sim::Fault::eraseFailure());
        ASSERT_EQ(burn.control->EraseDisc(c.quick), TRUE);
        // The first erase counts as running until its messages are pumped, so a second call is
        // refused.
        EXPECT_EQ(burn.control->EraseDisc(c.quick), FALSE); // busy
        ASSERT_TRUE(burn.waitEnd());
        EXPECT_EQ(ids(burn.sink.events), c.events);
        if (c.fails) {
            // The code that stands for a failed erase.
            EXPECT_EQ(burn.sink.events.back().second, 1036);
        }
    }
    // A CD-R cannot be erased.
    WriterBurn cdr("cdr");
    EXPECT_EQ(cdr.control->EraseDisc(TRUE), FALSE);
}

// Destroying the control during a write must stop its events as well, including those already
// queued for this thread.
TEST(WriterBurn, TheControlGoesMidWrite)
{
    TempDir dir;
    WriterBurn burn;
    ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", content(4 << 20, 8)).c_str()));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    // Stops at a progress record, when data is on its way and no ending event has been raised.
    ASSERT_TRUE(pumpUntil([&] {
        return !burn.sink.events.empty() && burn.sink.events.back().id == WriterEventId::WriteProgress;
    }));
    const size_t seen = burn.sink.events.size();
    // The sink belongs to the fixture and outlives the control, so a late event would be counted
    // and not lost.
    burn.control.reset();
    MSG msg;
    // Delivers what is still in the thread's queue. Without this, a leftover message would go
    // unnoticed and the count below would pass for the wrong reason.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(burn.sink.events.size(), seen); // nothing after it is gone
}

TEST(WriterBurn, FinishingAWriteUnlocksATrayTheWriteLeftLocked)
{
    // The write's own unlock fails once; finishing unlocks the tray, by the burner's call or,
    // with BoolOption2, by the control before WriteComplete.
    for (BOOL byItself : { FALSE, TRUE }) {
        SCOPED_TRACE(byItself);
        TempDir dir;
        WriterBurn burn;
        aspi::sim::Fault fault;
        fault.opcode = 0x1E; // PREVENT ALLOW MEDIUM REMOVAL
        fault.after = 1; // the lock passes
        // Key 2 with 53/02 is the SCSI answer for a medium whose removal is prevented.
        fault.key = 2;
        fault.asc = 0x53;
        fault.ascq = 0x02;
        burn.drive().addFault(fault);
        burn.control->SetBoolOption2(byItself);
        ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", content(4096, 1)).c_str()));
        ASSERT_EQ(burn.control->StartWrite(), TRUE);
        // Refused while the write runs, so finishing cannot release the tray under it.
        EXPECT_EQ(burn.control->FinishAfterWrite(), FALSE); // busy
        ASSERT_TRUE(burn.waitEnd());
        // The failed unlock does not turn the write into an error.
        ASSERT_EQ(burn.sink.events.back().id, WriterEventId::WriteComplete);
        // Without the option the tray must still be locked here. Otherwise the fault did not take
        // effect, and the unlock by FinishAfterWrite would show nothing.
        if (!byItself) {
            EXPECT_TRUE(burn.drive().locked());
            EXPECT_EQ(burn.control->FinishAfterWrite(), TRUE);
        }
        // Both ways lead to the same end: an unlocked tray and a closed disc.
        EXPECT_FALSE(burn.drive().locked());
        EXPECT_EQ(burn.control->GetDiscStatus(), 2);
    }
}
