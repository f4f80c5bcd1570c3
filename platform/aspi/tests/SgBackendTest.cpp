/*
 * Checks the SG_IO backend against a made-up sysfs tree and a scripted set of system calls, so
 * that no real drive is needed. A test fills the tree, hands its two roots to scanAdapters and
 * looks at which nodes were opened and how their addresses became adapters and targets. One test
 * drives a single target directly and compares the header it sends with what the caller gets back.
 * The last one scans stored sysfs layouts and sends request blocks through a Manager to simulated
 * drives. Diagnostics gather in one static list, so a test that reads them has to empty it first.
 */
#include "platform/aspi/sg/SgBackend.h"
#include "platform/aspi/tests/SrbSupport.h"
#include "platform/win/Clock.h"
#include "testing/TempDir.h"
#include "testing/drive/SimAspi.h"

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace aspi;

namespace
{

// A sysfs tree with the given devices: name -> (H:C:T:L, type).
struct FakeSysfs {
    testing_support::TempDir dir;
    std::string sys() const { return dir.file("sys"); }
    std::string dev() const { return dir.file("dev"); }

    void addGeneric(const std::string& name, const std::string& address, int type)
    {
        // The address is stored only as the name of this directory; the type file holds just a
        // number. A scan can therefore learn 2:0:1:0 only by following the "device" link to this
        // path.
        fs::path device = fs::path(sys()) / "devices/pci0000:00/host/target" / address;
        fs::create_directories(device);
        dir.write("sys/devices/pci0000:00/host/target/" + address + "/type", std::to_string(type) + "\n");
        fs::path cls = fs::path(sys()) / "class/scsi_generic" / name;
        fs::create_directories(cls);
        // create_symlink throws when the link is already there, so a name can be added only once
        // to a tree.
        fs::create_symlink(device, cls / "device");
        touchNode(name);
    }
    void addCdrom(const std::string& name, const std::string& address)
    {
        // No type file is written for these devices, so a scan that falls back to them has to
        // manage without one.
        fs::path device = fs::path(sys()) / "devices/pci0000:00/host/target" / address;
        fs::create_directories(device);
        fs::path block = fs::path(sys()) / "block" / name;
        fs::create_directories(block);
        fs::create_symlink(device, block / "device");
        touchNode(name);
    }
    void addHost(int host, const std::string& procName)
    {
        // A host that gets no such file is a case of its own: its adapter is expected to be called
        // "host" and the number, as host4 is below.
        dir.write("sys/class/scsi_host/host" + std::to_string(host) + "/proc_name", procName + "\n");
    }
    void touchNode(const std::string& name)
    {
        // The node is an ordinary empty file. ScriptedSystem does not touch it, but its owner and
        // group are real, and the test of missing access rights relies on that.
        fs::create_directories(dev());
        dir.write("dev/" + name, "");
    }
};

// Scripted system calls: open answers by node name, SG_IO records the header and answers.
struct ScriptedSystem : sg::SgSystem {
    // Both maps use the last part of the path, so "sg3" stands for the node whatever temporary
    // directory it lies in. The value is the errno that open reports.
    std::map<std::string, int> openErrors;
    std::map<int, std::string> open_;
    // Descriptors are plain counters that the operating system does not see. None is handed out
    // twice, so open_ can still name a node when it is closed.
    int nextFd = 10;
    std::vector<std::string> opened, closed;

    sg_io_hdr_t lastHeader {};
    std::vector<uint8_t> lastCdb;
    // Left empty, sgIo returns 0 and leaves the header as the target filled it, which the target
    // has to read as a command that went well.
    std::function<int(sg_io_hdr_t*, int&)> answer;

    int open(const std::string& path, int& error) override
    {
        std::string name = fs::path(path).filename().string();
        // A refused node returns before it is logged, so opened lists the successful calls only.
        if (openErrors.count(name)) {
            error = openErrors[name];
            return -1;
        }
        opened.push_back(name);
        open_[nextFd] = name;
        return nextFd++;
    }
    int sgIo(int, sg_io_hdr_t* h, int& error) override
    {
        // The copy is taken before the answer runs, so it shows what the target asked for, not the
        // result. Its pointers still lead into the caller's memory, which is why the CDB bytes are
        // copied separately.
        lastHeader = *h;
        lastCdb.assign(h->cmdp, h->cmdp + h->cmd_len);
        error = 0;
        return answer ? answer(h, error) : 0;
    }
    void close(int fd) override { closed.push_back(open_[fd]); }
};

std::vector<std::string>& diagnostics()
{
    static std::vector<std::string> lines;
    return lines;
}
void collect(const std::string& text)
{
    diagnostics().push_back(text);
}

} // namespace

TEST(SgBackend, FindsCdDevicesOfTheGenericDriverAndMakesHostsBuses)
{
    FakeSysfs sysfs;
    sysfs.addGeneric("sg0", "0:0:0:0", 0); // a disk: not offered
    sysfs.addGeneric("sg1", "2:0:1:0", 5);
    sysfs.addGeneric("sg2", "4:0:0:0", 4);
    sysfs.addCdrom("sr0", "2:0:1:0"); // ignored while sg nodes exist
    sysfs.addHost(2, "ata_piix");
    auto system = std::make_shared<ScriptedSystem>();
    auto adapters = sg::scanAdapters(system, { sysfs.sys(), sysfs.dev() });

    // The list reaches to the highest host with an offered device: host 4 gives 4 + 1 = 5 entries.
    // Hosts without one keep an empty entry, so that the index stays the host number.
    ASSERT_EQ(adapters.size(), 5u); // buses 0-4, bus = host number
    EXPECT_EQ(adapters[2].identifier, "ata_piix");
    EXPECT_EQ(adapters[4].identifier, "host4");
    EXPECT_TRUE(adapters[0].targets.empty());
    ASSERT_EQ(adapters[2].targets.count({ 1, 0 }), 1u);
    EXPECT_EQ(adapters[2].targets.at({ 1, 0 })->deviceType(), 5);
    EXPECT_EQ(adapters[4].targets.at({ 0, 0 })->deviceType(), 4);
    // sg0 is missing because the type read from sysfs rules a device out before its node is
    // opened.
    EXPECT_EQ(system->opened, (std::vector<std::string> { "sg1", "sg2" }));
}

TEST(SgBackend, FallsBackToCdromNodesWithoutTheGenericDriver)
{
    FakeSysfs sysfs;
    sysfs.addCdrom("sr0", "1:0:0:0");
    // The tree describes this entry just as it does sr0, apart from the address, so only the
    // node's name can rule it out.
    sysfs.addCdrom("sda", "0:0:0:0"); // not a CD-ROM node
    auto system = std::make_shared<ScriptedSystem>();
    auto adapters = sg::scanAdapters(system, { sysfs.sys(), sysfs.dev() });
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[1].targets.count({ 0, 0 }), 1u);
    EXPECT_EQ(system->opened, std::vector<std::string> { "sr0" });
}

TEST(SgBackend, NodeWithoutAccessRightsIsReportedWithItsGroup)
{
    FakeSysfs sysfs;
    sysfs.addGeneric("sg3", "1:0:0:0", 5);
    auto system = std::make_shared<ScriptedSystem>();
    system->openErrors["sg3"] = EACCES;
    diagnostics().clear();
    DiagnosticSink previous = setDiagnosticSink(&collect);
    auto adapters = sg::scanAdapters(system, { sysfs.sys(), sysfs.dev() });
    // The sink goes back before the first ASSERT, which could leave the test early and keep
    // collect installed for the tests that follow.
    setDiagnosticSink(previous);

    // The only device was refused, so there is not even an empty adapter for its host.
    EXPECT_TRUE(adapters.empty());
    ASSERT_EQ(diagnostics().size(), 1u);
    const std::string& line = diagnostics()[0];
    EXPECT_NE(
        line.find("cannot open " + sysfs.dev() + "/sg3 (1:0:0:0): Permission denied"), std::string::npos)
        << line;
    // The fake node was created by this process, so its group is expected to be the process's own.
    // The test stops here if that group has no name on this machine.
    struct group* g = getgrgid(getgid());
    ASSERT_NE(g, nullptr);
    EXPECT_NE(line.find(std::string("belongs to group '") + g->gr_name + "'"), std::string::npos) << line;
}

TEST(SgBackend, TargetBuildsTheSgIoHeaderAndMapsTheOutcome)
{
    auto system = std::make_shared<ScriptedSystem>();
    system->answer = [](sg_io_hdr_t* h, int&) {
        // Check condition with descriptor sense: medium not present.
        const uint8_t sense[] = { 0x72, 0x02, 0x3A, 0x00, 0, 0, 0, 0 };
        std::memcpy(h->sbp, sense, sizeof sense);
        // The call itself returns 0. The failure shows only in the status fields and in the sense,
        // whose length is reported here.
        h->sb_len_wr = sizeof sense;
        h->status = 0x02;
        h->driver_status = 0x08;
        h->resid = 4;
        return 0;
    };
    sg::SgTarget target(system, 42, 5);
    target.setTimeoutMs(20000);
    uint8_t data[36] = {};
    ScsiCommand c;
    c.cdb[0] = 0x12;
    c.cdb[4] = 36;
    c.cdbLength = 6;
    c.direction = ScsiCommand::In;
    c.data = data;
    c.dataLength = 36;
    // True although the device reports a check condition: how the command ended is read from the
    // status fields.
    EXPECT_TRUE(target.execute(c));

    const sg_io_hdr_t& h = system->lastHeader;
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(h.dxfer_len, 36u);
    EXPECT_EQ(h.dxferp, data);
    // The 20000 ms set above plus 5000 ms.
    EXPECT_EQ(h.timeout, 25000u); // the caller's time-out decides first
    EXPECT_EQ(system->lastCdb, (std::vector<uint8_t> { 0x12, 0, 0, 0, 36, 0 }));
    EXPECT_EQ(c.srbStatus, SS_ERR);
    EXPECT_EQ(c.targetStatus, STATUS_CHKCOND);
    // The 8 bytes of descriptor sense come back as 18 bytes of fixed format: 0x72 turns into 0x70,
    // the key moves from byte 1 to byte 2 and the ASC from byte 2 to byte 12.
    EXPECT_EQ(c.senseLength, 18);
    EXPECT_EQ(c.sense[0], 0x70);
    EXPECT_EQ(c.sense[2], 0x02);
    EXPECT_EQ(c.sense[12], 0x3A);
    EXPECT_EQ(c.residual, 4u);

    // Neither direction nor buffer is set, so the defaults of the command must lead to a transfer
    // without data.
    ScsiCommand none;
    none.cdbLength = 6;
    system->answer = nullptr;
    target.execute(none);
    EXPECT_EQ(system->lastHeader.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(none.srbStatus, SS_COMP);
}

// The sysfs layouts of today's kernels (fixtures/make-sysfs.py): which nodes are offered, at
// which addresses and on which adapters; each answers through the kernel, the drive behind the
// USB bridge after three seconds.
TEST(SgBackend, ScansTheSysfsLayoutsOfTodaysKernels)
{
    struct Drive {
        std::string node;
        int host, target;
        std::string vendor, product;
        uint64_t inquiryMs = 0;
    };
    struct Layout {
        const char* name;
        // Listed in the order in which findDevices has to return them, since the two are compared
        // by index.
        std::vector<Drive> drives;
        std::map<int, std::string> adapters; // host -> identifier
    } layouts[] = {
        { "sata-and-usb",
            { { "sg1", 1, 0, "HL-DT-ST", "DVDRAM GH24NSD1" }, { "sg2", 6, 0, "ASUS", "SDRW-08D2S-U", 3000 } },
            { { 1, "ahci" }, { 6, "usb-storage" } } },
        { "no-sg-module",
            { { "sr0", 1, 0, "HL-DT-ST", "DVDRAM GH24NSD1" }, { "sr1", 6, 0, "ASUS", "SDRW-08D2S-U", 3000 } },
            { { 1, "ahci" }, { 6, "usb-storage" } } },
        { "bd-writer", { { "sg0", 2, 0, "HL-DT-ST", "BD-RE BH16NS55" } }, { { 2, "ahci" } } },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string root
            = testing_support::sourcePath(std::string("platform/aspi/tests/fixtures/sysfs/") + layout.name);
        const sg::Roots roots { root + "/sys", root + "/dev" };
        const auto found = sg::findDevices(roots);
        ASSERT_EQ(found.size(), layout.drives.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].node, roots.dev + "/" + layout.drives[i].node);
            EXPECT_EQ(found[i].host, layout.drives[i].host);
            EXPECT_EQ(found[i].target, layout.drives[i].target);
            EXPECT_EQ(found[i].type, 5);
        }

        // Declared first and so destroyed last, after the manager, the kernel and the drives of
        // this layout.
        platform::FakeClock clock;
        auto time = std::make_shared<testing_support::PlatformTime>();
        auto kernel = std::make_shared<testing_support::SgKernel>(time);
        testing_support::TempDir images;
        for (const Drive& d : layout.drives) {
            sim::DriveOptions options;
            options.vendor = d.vendor;
            options.product = d.product;
            std::string error;
            auto drive = sim::makeDrive(images.file(d.node + ".simcd"), options, "cdr", time, error);
            ASSERT_TRUE(drive) << error;
            // Each drive is attached under the path that the scan will open, and this has to
            // happen before the Manager is built, because scanAdapters already opens the nodes.
            kernel->attach(roots.dev + "/" + d.node, drive);
            if (d.inquiryMs)
                kernel->delay(roots.dev + "/" + d.node, 0x12, d.inquiryMs);
        }
        Manager manager(sg::scanAdapters(kernel, roots));
        manager.setNotifier(&SetEvent);
        srbtest::setTimeouts(manager, 20);
        for (const auto& [host, identifier] : layout.adapters) {
            ASSERT_LT(host, manager.adapterCount());
            SRB_HAInquiry s;
            std::memset(&s, 0, sizeof s);
            // The cleared block leaves the command code at 0, which is the host adapter inquiry.
            s.SRB_HaId = BYTE(host);
            ASSERT_EQ(manager.send(reinterpret_cast<LPSRB>(&s)), DWORD(SS_COMP));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(s.HA_Identifier), identifier.size()), identifier);
        }
        for (const Drive& d : layout.drives) {
            const ULONGLONG before = clock.now();
            auto inquiry = srbtest::send(manager, d.host, d.target, { 0x12, 0, 0, 0, 36, 0 }, {}, 36);
            ASSERT_EQ(inquiry.status, SS_COMP) << d.node;
            EXPECT_FALSE(inquiry.timedOut);
            EXPECT_EQ(
                std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 8 + d.vendor.size()), d.vendor);
            EXPECT_EQ(std::string(inquiry.data.begin() + 16, inquiry.data.begin() + 16 + d.product.size()),
                d.product);
            // The slow drive must take its 3000 ms on the fake clock and still answer without a
            // time-out.
            EXPECT_GE(clock.now() - before, d.inquiryMs);
        }
    }
}
