#pragma once
// The Media Control Interface's "cdaudio" device, as far as reading the table of contents of
// the audio CD in a drive goes: open, the minutes-seconds-frames time format, the status
// items of the disc and its tracks, close. Positions are absolute (the first track of a disc
// normally starts at 0:02:00); a track's length runs to the next track's start, and the last
// track's length is one frame short of the lead-out, as the Windows driver reports it.
//
// The disc comes from a provider: by default the Linux CD-ROM calls on /dev/cdrom (else the
// first /dev/sr*, or the device path given as the element); tests and the simulated drives
// install their own with platform::SetCdAudioProvider.
#include "platform/win/wintypes.h"

#include <memory>
#include <string>
#include <vector>

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_SET 0x080D
#define MCI_STATUS 0x0814

#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_OPEN_SHAREABLE 0x00000100L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L
#define MCI_SET_TIME_FORMAT 0x00000400L
#define MCI_STATUS_ITEM 0x00000100L
#define MCI_TRACK 0x00000010L

#define MCI_STATUS_LENGTH 0x00000001L
#define MCI_STATUS_POSITION 0x00000002L
#define MCI_STATUS_NUMBER_OF_TRACKS 0x00000003L

#define MCI_FORMAT_MILLISECONDS 0
#define MCI_FORMAT_MSF 2

#define MCI_CDA_STATUS_TYPE_TRACK 0x00004001L
#define MCI_CD_OFFSET 1088
#define MCI_CDA_TRACK_AUDIO (MCI_CD_OFFSET + 0)
#define MCI_CDA_TRACK_OTHER (MCI_CD_OFFSET + 1)

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)

// A packed position or length: minutes in the lowest byte, then seconds, then frames.
#define MCI_MAKE_MSF(m, s, f) ((DWORD)(((BYTE)(m) | ((WORD)(s) << 8)) | (((DWORD)(BYTE)(f)) << 16)))
#define MCI_MSF_MINUTE(msf) ((BYTE)(msf))
#define MCI_MSF_SECOND(msf) ((BYTE)(((WORD)(msf)) >> 8))
#define MCI_MSF_FRAME(msf) ((BYTE)((msf) >> 16))

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID; // out
    LPCSTR lpstrDeviceType;
    LPCSTR lpstrElementName;
    LPCSTR lpstrAlias;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn; // out
    DWORD dwItem;
    DWORD dwTrack;
};

// MCI_OPEN (device id 0) with MCI_OPEN_PARMS, MCI_SET with MCI_SET_PARMS, MCI_STATUS with
// MCI_STATUS_PARMS, MCI_CLOSE with MCI_GENERIC_PARMS or null. Only the device type
// "cdaudio" exists; notifications are not sent. Returns 0 or an MCIERR_ code.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);

namespace platform
{

// What a provider reports of a disc: the tracks in order with their start as a logical block
// address (the first track normally at 0) and whether they hold audio, and the lead-out.
struct CdAudioToc {
    struct Track {
        DWORD lba = 0;
        bool audio = true;
    };
    std::vector<Track> tracks;
    DWORD leadOutLba = 0;
};

class CdAudioProvider
{
public:
    virtual ~CdAudioProvider() = default;
    // The CD-ROM drives, as names the element of an open may give.
    virtual std::vector<std::string> Devices() = 0;
    // The disc in `device` ("" for the default drive): 0, or MCIERR_INVALID_DEVICE_NAME (no
    // such drive), MCIERR_DEVICE_NOT_INSTALLED (no drive at all), MCIERR_DEVICE_NOT_READY (no
    // disc), MCIERR_HARDWARE (the drive failed).
    virtual MCIERROR ReadToc(const std::string& device, CdAudioToc* toc) = 0;
};

// Puts a provider behind the "cdaudio" device (null: the Linux CD-ROM calls) and returns
// the one it replaces. Devices opened before keep the disc they have read.
std::shared_ptr<CdAudioProvider> SetCdAudioProvider(std::shared_ptr<CdAudioProvider> provider);
// The provider in use.
std::shared_ptr<CdAudioProvider> GetCdAudioProvider();
// The Linux CD-ROM calls (CDROMREADTOCHDR, CDROMREADTOCENTRY) on `/dev` nodes.
std::shared_ptr<CdAudioProvider> LinuxCdromProvider(const std::string& devFolder = "/dev");

} // namespace platform
