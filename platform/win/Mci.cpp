/*
 * Emulates the "cdaudio" device by turning command messages into lookups in a disc's table of
 * contents. Opening records a device with the provider of that moment and hands out an id, which
 * the later commands must carry. The first status request reads the disc through that provider and
 * keeps the result, so later requests are answered from memory until the device is closed. The
 * open devices, the id counter and the current provider are shared by all threads under one mutex,
 * which is released while a disc is read.
 */
#include "platform/win/Mci.h"

#include <map>
#include <mutex>
#include <optional>
#include <strings.h>

namespace
{

constexpr DWORD kFramesPerSecond = 75;
constexpr DWORD kPregapFrames = 150; // an absolute position is the block address + 2 seconds

struct Device {
    std::string element; // "" for the default drive
    std::shared_ptr<platform::CdAudioProvider> provider;
    std::optional<platform::CdAudioToc> toc; // read on the first status request
};

struct State {
    std::mutex mutex;
    // Null until first needed, and again after null is installed; providerLocked then fills it in.
    std::shared_ptr<platform::CdAudioProvider> provider;
    std::map<MCIDEVICEID, Device> devices;
    MCIDEVICEID nextId = 1;
};

State& state()
{
    static State s;
    return s;
}

// The caller must hold the mutex, as this may create and store the default provider.
std::shared_ptr<platform::CdAudioProvider> providerLocked(State& s)
{
    if (!s.provider)
        s.provider = platform::LinuxCdromProvider();
    return s.provider;
}

// Splits a frame count into minutes, seconds and frames: 14000 frames are 3:06:50, packed as
// 0x320603.
DWORD packMsf(DWORD frames)
{
    return MCI_MAKE_MSF(
        frames / (60 * kFramesPerSecond), frames / kFramesPerSecond % 60, frames % kFramesPerSecond);
}

MCIERROR openDevice(DWORD_PTR flags, MCI_OPEN_PARMS* parms)
{
    if (!(flags & MCI_OPEN_TYPE) || (flags & MCI_OPEN_TYPE_ID) || !parms->lpstrDeviceType
        || strcasecmp(parms->lpstrDeviceType, "cdaudio") != 0)
        return MCIERR_INVALID_DEVICE_NAME;
    Device device;
    if ((flags & MCI_OPEN_ELEMENT) && parms->lpstrElementName)
        device.element = parms->lpstrElementName;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    device.provider = providerLocked(s);
    // Only the default drive is checked at open; a named element is first tried when the disc is
    // read. The provider is called with the mutex held, so its Devices must not call back into
    // this layer.
    if (device.element.empty() && device.provider->Devices().empty())
        return MCIERR_DEVICE_NOT_INSTALLED;
    MCIDEVICEID id = s.nextId++;
    s.devices.emplace(id, std::move(device));
    parms->wDeviceID = id;
    return 0;
}

// The disc of an open device, read on first use (without the lock: a drive may take its time).
MCIERROR discOf(MCIDEVICEID id, platform::CdAudioToc* toc)
{
    State& s = state();
    std::string element;
    std::shared_ptr<platform::CdAudioProvider> provider;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.devices.find(id);
        if (it == s.devices.end())
            return MCIERR_INVALID_DEVICE_ID;
        if (it->second.toc) {
            *toc = *it->second.toc;
            return 0;
        }
        // Copies let the read go on without the mutex, and the shared pointer keeps the provider
        // alive if the device is closed or the provider replaced meanwhile.
        element = it->second.element;
        provider = it->second.provider;
    }
    platform::CdAudioToc read;
    if (MCIERROR error = provider->ReadToc(element, &read))
        return error;
    // A disc without tracks is not kept, so the next request reads again, and status can rely on
    // there being a first track.
    if (read.tracks.empty())
        return MCIERR_DEVICE_NOT_READY;
    std::lock_guard<std::mutex> lock(s.mutex);
    // The device may have been closed during the read, so the earlier iterator cannot be reused
    // and the id is looked up afresh.
    auto it = s.devices.find(id);
    if (it == s.devices.end())
        return MCIERR_INVALID_DEVICE_ID;
    it->second.toc = read;
    *toc = read;
    return 0;
}

MCIERROR status(MCIDEVICEID id, DWORD_PTR flags, MCI_STATUS_PARMS* parms)
{
    if (!(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_PARAMETER;
    platform::CdAudioToc toc;
    if (MCIERROR error = discOf(id, &toc))
        return error;
    const DWORD count = DWORD(toc.tracks.size());
    if (parms->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) {
        parms->dwReturn = count;
        return 0;
    }
    // Without a track number only the length of the whole disc is answered, from the first track's
    // start to the lead-out.
    if (!(flags & MCI_TRACK)) {
        if (parms->dwItem != MCI_STATUS_LENGTH)
            return MCIERR_UNSUPPORTED_FUNCTION;
        const DWORD first = toc.tracks.front().lba;
        parms->dwReturn = packMsf(toc.leadOutLba > first ? toc.leadOutLba - first : 0);
        return 0;
    }
    if (parms->dwTrack < 1 || parms->dwTrack > count)
        return MCIERR_OUTOFRANGE;
    const size_t index = parms->dwTrack - 1;
    const DWORD start = toc.tracks[index].lba;
    switch (parms->dwItem) {
    case MCI_STATUS_POSITION:
        // Block addresses leave out the two seconds before the first track: a track at block 0 is
        // reported at 0:02:00.
        parms->dwReturn = packMsf(start + kPregapFrames);
        return 0;
    case MCI_STATUS_LENGTH: {
        const bool last = index + 1 == toc.tracks.size();
        // With a lead-out at 20000, a last track starting at 10000 is 9999 frames long, while a
        // track followed by another at 20000 is 10000.
        const DWORD end = last ? toc.leadOutLba - 1 : toc.tracks[index + 1].lba;
        parms->dwReturn = packMsf(end > start ? end - start : 0);
        return 0;
    }
    case MCI_CDA_STATUS_TYPE_TRACK:
        parms->dwReturn = toc.tracks[index].audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
        return 0;
    default:
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

bool isOpen(MCIDEVICEID id)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.devices.count(id) != 0;
}

} // namespace

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param)
{
    switch (message) {
    case MCI_OPEN:
        if (!param)
            return MCIERR_NULL_PARAMETER_BLOCK;
        return openDevice(flags, reinterpret_cast<MCI_OPEN_PARMS*>(param));
    case MCI_CLOSE: {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.devices.erase(device) ? 0 : MCIERR_INVALID_DEVICE_ID;
    }
    case MCI_SET:
        if (!isOpen(device))
            return MCIERR_INVALID_DEVICE_ID;
        if (!(flags & MCI_SET_TIME_FORMAT))
            return 0;
        if (!param)
            return MCIERR_NULL_PARAMETER_BLOCK;
        // Nothing is stored: status packs its times as minutes, seconds and frames whatever was
        // set, so other formats are refused.
        return reinterpret_cast<MCI_SET_PARMS*>(param)->dwTimeFormat == MCI_FORMAT_MSF
            ? 0
            : MCIERR_BAD_TIME_FORMAT;
    case MCI_STATUS:
        if (!param)
            return MCIERR_NULL_PARAMETER_BLOCK;
        return status(device, flags, reinterpret_cast<MCI_STATUS_PARMS*>(param));
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

namespace platform
{

std::shared_ptr<CdAudioProvider> SetCdAudioProvider(std::shared_ptr<CdAudioProvider> provider)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // This is null if no provider was set or needed yet; passing that null back later brings the
    // default again. Open devices hold their own pointer and stay with the old provider.
    std::shared_ptr<CdAudioProvider> previous = std::move(s.provider);
    s.provider = std::move(provider);
    return previous;
}

std::shared_ptr<CdAudioProvider> GetCdAudioProvider()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return providerLocked(s);
}

} // namespace platform
