// Local files rewritten in place after they were added, with their old modification time put
// back (`touch -r`), so that size and time read as before: a burn under way and Save to ISO end
// with the file's error, never with success. The discs and files are read back with xorriso.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/aspi/sim/FlatExport.h"
#include "platform/aspi/sim/Mmc.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/tests/OutsideTestSupport.h"

using datadisc_test::Harness;
using datadisc_test::PacedDrive;
using datadisc_test::pumpUntil;
using outside_test::capture;
using Rows = std::vector<std::string>;

namespace
{

// Bytes that differ from file to file.
std::string content(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char(seed >> 16);
    }
    return s;
}

// The ways a user's tools rewrite a file in place, keeping its size: `other` over `file`.
struct Rewrite {
    const char* what;
    std::vector<std::string> (*command)(const std::string& other, const std::string& file);
};
const Rewrite kRewrites[] = {
    { "cp over it",
        [](const std::string& other, const std::string& file) -> std::vector<std::string> {
            return { "cp", other, file };
        } },
    { "dd over it, not shortened",
        [](const std::string& other, const std::string& file) -> std::vector<std::string> {
            return { "dd", "if=" + other, "of=" + file, "bs=4M", "conv=notrunc", "status=none" };
        } },
};

// Rewrites `file` with `other` and puts its modification time back as `ref` kept it.
void rewriteKeepingTime(
    const Rewrite& r, const std::string& other, const std::string& file, const std::string& ref)
{
    bool ok = false;
    capture(r.command(other, file), &ok);
    ASSERT_TRUE(ok) << r.what;
    capture({ "touch", "-r", ref, file }, &ok);
    ASSERT_TRUE(ok);
}

// The MMC recorder, running `act` once, on the drive's own thread, when the first WRITE at or
// past block `lba` arrives: a user doing something at that point of a burn.
class ActAtBlock : public aspi::sim::CommandSet
{
public:
    ActAtBlock(const aspi::sim::DriveOptions& options, int lba, std::function<void()> act)
        : mmc_(options)
        , lba_(lba)
        , act_(std::move(act))
    {
    }
    void execute(aspi::sim::SimDevice& device, aspi::ScsiCommand& command) override
    {
        const uint8_t* cdb = command.cdb;
        const int lba = int(uint32_t(cdb[2]) << 24 | uint32_t(cdb[3]) << 16 | uint32_t(cdb[4]) << 8 | cdb[5]);
        if (act_ && cdb[0] == 0x2A && lba >= lba_)
            std::exchange(act_, nullptr)();
        mmc_.execute(device, command);
    }
    const char* name(uint8_t opcode) const override { return mmc_.name(opcode); }
    bool needsMedium(uint8_t opcode) const override { return mmc_.needsMedium(opcode); }
    bool busy(aspi::sim::SimDevice& device, aspi::ScsiCommand& command) override
    {
        return mmc_.busy(device, command);
    }
    void reset(aspi::sim::SimDevice& device) override { mmc_.reset(device); }

private:
    aspi::sim::Mmc mmc_;
    int lba_;
    std::function<void()> act_;
};

// The files xorriso extracts from the disc's first session (none when it holds no readable one).
std::string extractedFile(Harness& h, const std::string& name)
{
    std::string error;
    const std::string flat = h.dir.file("flat.iso");
    if (!aspi::sim::exportFlat(h.sim.drive(0).image(), flat, error))
        return {};
    const std::string out = h.dir.file("out");
    capture({ "xorriso", "-osirrox", "on", "-indev", flat, "-extract", "/", out });
    return std::filesystem::exists(out + "/" + name) ? testing_support::TempDir::read(out + "/" + name)
                                                     : std::string();
}

} // namespace

// The file is rewritten when the drive takes block 1000 of a 16 MiB file (about 2 MiB into it,
// while the reader, a few buffers ahead, is still inside it). Before, 2 of 2 such burns said
// "Writing is successful!", the disc's file part old, part new.
TEST(TessalySourceChange, AFileRewrittenDuringTheBurnEndsItWithTheFilesError)
{
    for (const Rewrite& r : kRewrites) {
        SCOPED_TRACE(r.what);
        testing_support::TempDir files;
        const std::string old = content(16 << 20, 1);
        const std::string mid = files.write("mid.bin", old);
        const std::string other = files.write("other.bin", content(16 << 20, 2));
        const std::string ref = files.file("ref");
        capture({ "touch", "-r", mid, ref });
        bool rewritten = false;
        PacedDrive paced;
        paced.commands = [&](const aspi::sim::DriveOptions& options) {
            return std::make_unique<ActAtBlock>(options, 1000, [&] {
                rewriteKeepingTime(r, other, mid, ref);
                rewritten = true;
            });
        };
        Harness h(paced);
        h.addLocal(mid);
        h.boxes.answer(IDYES);
        h.press(IDC_BURN);
        ASSERT_EQ(g_burnState, kBurnWriting);
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
        gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
        EXPECT_TRUE(rewritten);
        EXPECT_EQ(h.boxTexts(),
            (Rows { "Do you want to start burn?",
                "Error reading file: " + mid + "\r\n\r\n" + mid + ": changed while it was read" }));
        const std::string onDisc = extractedFile(h, "mid.bin");
        EXPECT_TRUE(onDisc.empty() || onDisc == old) << "a spliced file of " << onDisc.size() << " bytes";
        EXPECT_TRUE(h.dlg.DriveCombo().IsWindowEnabled());
        // The CD-R the failed write left takes nothing more, but it was never closed.
        EXPECT_EQ(h.text(IDC_SIZE_TEXT).find("Disk holds an unfinished session and takes no more data,"), 0u)
            << h.text(IDC_SIZE_TEXT);
    }
}

// "Burn disk from ISO" reads the user's file as the disc is written: rewritten meanwhile, the
// burn ends with its error (before, the disc took part of each image and "Writing is
// successful!" was said).
TEST(TessalySourceChange, AnIsoFileRewrittenDuringItsBurnEndsItWithTheFilesError)
{
    for (const Rewrite& r : kRewrites) {
        SCOPED_TRACE(r.what);
        testing_support::TempDir files;
        bool ok = false;
        for (const char* name : { "a", "b" }) {
            files.write(std::string(name) + "/x.bin", content(16 << 20, name[0]));
            capture({ "xorriso", "-as", "mkisofs", "-quiet", "-o", files.file(std::string(name) + ".iso"),
                        files.file(name) },
                &ok);
            ASSERT_TRUE(ok);
        }
        const std::string iso = files.file("a.iso");
        ASSERT_EQ(std::filesystem::file_size(iso), std::filesystem::file_size(files.file("b.iso")));
        capture({ "touch", "-r", iso, files.file("ref") });
        PacedDrive paced;
        paced.commands = [&](const aspi::sim::DriveOptions& options) {
            return std::make_unique<ActAtBlock>(
                options, 1000, [&] { rewriteKeepingTime(r, files.file("b.iso"), iso, files.file("ref")); });
        };
        Harness h(paced);
        mfc_testing::scriptFileDialogs({ { iso } });
        h.command(ID_BURN_FROM_ISO);
        ASSERT_EQ(g_burnState, kBurnWriting);
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
        gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
        EXPECT_EQ(h.boxTexts(), Rows { "Error reading file: " + iso });
        const std::string onDisc = extractedFile(h, "x.bin");
        EXPECT_TRUE(onDisc.empty() || onDisc == content(16 << 20, 'a')) << "a spliced file";
    }
}

// Rewritten between its adding and Save to ISO: no ISO file, and the box says which file and
// why (before, "ISO File Created successfully!" with the new bytes under the old record).
TEST(TessalySourceChange, SaveToIsoRefusesAFileRewrittenSinceItWasAdded)
{
    for (const Rewrite& r : kRewrites) {
        SCOPED_TRACE(r.what);
        Harness h;
        const std::string file = h.localFile("notes.bin", content(300 * 1024, 3));
        const std::string other = h.localFile("other.bin", content(300 * 1024, 4));
        const std::string ref = h.dir.file("ref");
        capture({ "touch", "-r", file, ref });
        h.addLocal(file);
        rewriteKeepingTime(r, other, file, ref);
        const std::string iso = h.dir.file("layout.iso");
        mfc_testing::scriptFileDialogs({ { iso } });
        h.command(ID_SAVE_TO_ISO);
        EXPECT_EQ(h.boxTexts(),
            Rows { "Error creating ISO File.\r\n\r\n" + file + " changed after it was added; add it again" });
        EXPECT_FALSE(std::filesystem::exists(iso));
    }
}

// After adding, a chmod or a new hard link moves a file's change time, not its content: the
// burn reads it (before, "Error reading file: ..." refused it). Content written since, even
// with its old modification time put back, is still refused, now saying why. The disc is read
// back with xorriso, its modes with isoinfo.
TEST(TessalySourceChange, AttributeChangesBurnAndContentChangesAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        std::function<void(Harness&, const std::string& file)> change;
        bool burns;
        const char* mode; // the file's Rock Ridge mode on the disc
    } cases[] = {
        { "chmod +x",
            [](Harness&, const std::string& f) {
                std::filesystem::permissions(f, std::filesystem::perms(0755));
            },
            true, "-r-xr-xr-x" },
        { "a new hard link",
            [](Harness& h, const std::string& f) {
                std::filesystem::create_hard_link(f, h.dir.file("link.sh"));
            },
            true, "-r--r--r--" },
        { "chmod and a link, then the link removed",
            [](Harness& h, const std::string& f) {
                std::filesystem::create_hard_link(f, h.dir.file("link.sh"));
                std::filesystem::permissions(f, std::filesystem::perms(0700));
                std::filesystem::remove(h.dir.file("link.sh"));
            },
            true, "-r-xr-xr-x" },
        { "rewritten, its time put back",
            [](Harness& h, const std::string& f) {
                const std::string ref = h.dir.file("ref");
                capture({ "touch", "-r", f, ref });
                rewriteKeepingTime(kRewrites[0], h.localFile("other.sh", content(4096, 8)), f, ref);
            },
            false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const std::string bytes = content(4096, 7);
        const std::string file = h.localFile("run.sh", bytes);
        std::filesystem::permissions(file, std::filesystem::perms(0644));
        h.addLocal(file);
        c.change(h, file);
        h.boxes.answer(IDYES);
        h.press(IDC_BURN);
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle && !h.boxTexts().empty(); }));
        gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
        if (!c.burns) {
            EXPECT_EQ(h.boxTexts(),
                Rows { "Error reading file: " + file + "\r\n\r\n" + file
                    + " changed after it was added; add it again" });
            EXPECT_TRUE(h.sim.drive(0).disc().blank());
            continue;
        }
        EXPECT_EQ(h.boxTexts(), (Rows { "Do you want to start burn?", "Writing is successful!" }));
        EXPECT_EQ(extractedFile(h, "run.sh"), bytes);
        const std::string listing = capture({ "isoinfo", "-R", "-l", "-i", h.dir.file("flat.iso") });
        const size_t at = listing.find("run.sh");
        ASSERT_NE(at, std::string::npos) << listing;
        EXPECT_EQ(listing.substr(listing.rfind('\n', at) + 1, 10), c.mode) << listing;
    }
}
