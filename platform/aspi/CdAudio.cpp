/*
 * Answers CD audio requests from the drives of an ASPI manager. Each request builds its own
 * manager, scans it for CD drives and drops it on return, so no state is kept between requests
 * except the function that makes managers. The table of contents is read by calling the target's
 * execute() directly, on the caller's thread, without request blocks, workers or the pending list.
 */
#include "platform/aspi/CdAudio.h"

#include "platform/aspi/Config.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace aspi
{
namespace
{

constexpr int kTargetsPerBus = 16;
constexpr int kLunsPerTarget = 8;
constexpr int kCdDevice = 5;

struct Address {
    int bus, target, lun;
};

std::string nameOf(const Address& a)
{
    return std::to_string(a.bus) + ":" + std::to_string(a.target) + ":" + std::to_string(a.lun);
}

// The order is by bus, then target, then LUN, which decides the drive an empty device name
// selects.
std::vector<Address> cdDrives(const Manager& manager)
{
    std::vector<Address> found;
    for (int bus = 0; bus < manager.adapterCount(); ++bus)
        for (int target = 0; target < kTargetsPerBus; ++target)
            for (int lun = 0; lun < kLunsPerTarget; ++lun)
                if (auto t = manager.target(bus, target, lun); t && t->deviceType() == kCdDevice)
                    found.push_back({ bus, target, lun });
    return found;
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// READ TOC format 0 with block addresses.
MCIERROR readToc(Target& drive, platform::CdAudioToc* toc)
{
    // Room for the 4-byte header and 100 descriptors of 8 bytes: 99 tracks, the most a CD can
    // have, and the lead-out. The 804 bytes go into the command as 0x03 and 0x24, high byte first.
    std::vector<uint8_t> data(4 + 8 * 100);
    ScsiCommand command;
    command.cdb[0] = 0x43;
    command.cdb[7] = uint8_t(data.size() >> 8);
    command.cdb[8] = uint8_t(data.size());
    command.cdbLength = 10;
    command.direction = ScsiCommand::In;
    command.data = data.data();
    command.dataLength = uint32_t(data.size());
    // A false return means the command would stay pending; nothing here waits for it, so it counts
    // as a failure.
    if (!drive.execute(command) || command.srbStatus != SS_COMP)
        return MCIERR_HARDWARE;
    if (command.targetStatus != 0) {
        const int key = command.senseLength > 2 ? command.sense[2] & 0x0F : 0;
        return key == 2 || key == 5 ? MCIERR_DEVICE_NOT_READY : MCIERR_HARDWARE; // no disc, or a blank one
    }
    const size_t received = data.size() - command.residual;
    // The length field in the header does not count its own two bytes: two tracks and the lead-out
    // give 2 + 3 * 8 = 26, so 28 bytes are valid. The bytes really received limit this further.
    const size_t length = std::min<size_t>(received, 2 + (size_t(data[0]) << 8 | data[1]));
    toc->tracks.clear();
    bool leadOut = false;
    for (size_t at = 4; at + 8 <= length; at += 8) {
        const uint8_t* e = &data[at];
        const uint32_t lba = be32(e + 4);
        // Such an address would be negative as a signed 32-bit number.
        if (lba > 0x7FFFFFFF)
            return MCIERR_HARDWARE;
        // 0xAA is the track number of the lead-out, which marks the end of the last track and is
        // not listed as a track.
        if (e[2] == 0xAA) {
            toc->leadOutLba = lba;
            leadOut = true;
        } else {
            // Bit 2 of the control field marks a data track, so the second value is true for
            // audio.
            toc->tracks.push_back({ lba, !(e[1] & 0x04) });
        }
    }
    // Without a lead-out the last track has no end, so such a table is refused; toc may by then
    // hold part of the entries.
    return leadOut && !toc->tracks.empty() ? 0 : MCIERR_HARDWARE;
}

class AspiCdAudio : public platform::CdAudioProvider
{
public:
    explicit AspiCdAudio(std::function<std::unique_ptr<Manager>()> makeManager)
        : makeManager_(std::move(makeManager))
    {
    }

    std::vector<std::string> Devices() override
    {
        std::vector<std::string> names;
        if (std::unique_ptr<Manager> manager = makeManager_())
            for (const Address& a : cdDrives(*manager))
                names.push_back(nameOf(a));
        return names;
    }

    MCIERROR ReadToc(const std::string& device, platform::CdAudioToc* toc) override
    {
        std::unique_ptr<Manager> manager = makeManager_();
        const std::vector<Address> drives = manager ? cdDrives(*manager) : std::vector<Address>();
        if (drives.empty())
            return MCIERR_DEVICE_NOT_INSTALLED;
        // Names are compared as text, so they must be spelled as Devices() gives them. The target
        // cannot be null, because cdDrives() has just found it in this same manager.
        for (const Address& a : drives)
            if (device.empty() || device == nameOf(a))
                return readToc(*manager->target(a.bus, a.target, a.lun), toc);
        return MCIERR_INVALID_DEVICE_NAME;
    }

private:
    std::function<std::unique_ptr<Manager>()> makeManager_;
};

} // namespace

std::shared_ptr<platform::CdAudioProvider> cdAudioOverAspi(
    std::function<std::unique_ptr<Manager>()> makeManager)
{
    return std::make_shared<AspiCdAudio>(std::move(makeManager));
}

// An unset or empty setting leaves the current provider in place. Otherwise the environment is
// read again at each request, so a later change to it takes effect.
bool useAspiDrivesForCdAudio()
{
    const char* setting = std::getenv(kEnvironmentSetting);
    if (!setting || !*setting)
        return false;
    platform::SetCdAudioProvider(cdAudioOverAspi([] { return createManagerFromEnvironment(); }));
    return true;
}

} // namespace aspi
