// The disc side of the CDDB client: table of contents through the MCI "cdaudio" device, and
// the disc id.
#include "labelapp/tracks/CddbClient.h"

#include "platform/win/Mci.h"

namespace
{

// One open "cdaudio" device; every command's code goes to `lastError`, and the device is
// closed when the object goes.
class CdAudio
{
public:
    explicit CdAudio(int& lastError)
        : lastError_(lastError)
    {
    }
    // The code of the close is not stored, so lastError_ keeps that of the last command sent
    // through check().
    ~CdAudio()
    {
        if (id_)
            mciSendCommand(id_, MCI_CLOSE, MCI_WAIT, 0);
    }
    CdAudio(const CdAudio&) = delete;
    CdAudio& operator=(const CdAudio&) = delete;

    bool open(LPCTSTR drive)
    {
        MCI_OPEN_PARMS parms {};
        parms.lpstrDeviceType = "cdaudio";
        DWORD_PTR flags = MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | MCI_WAIT;
        if (drive && *drive) {
            parms.lpstrElementName = drive;
            flags |= MCI_OPEN_ELEMENT;
        }
        if (!check(mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms))))
            return false;
        // Kept before the time format is set, so that the destructor closes the device even when
        // MCI_SET fails.
        id_ = parms.wDeviceID;
        MCI_SET_PARMS set {};
        // unpack() reads minute, second and frame from packed bytes, so positions and lengths must
        // be asked for in this format.
        set.dwTimeFormat = MCI_FORMAT_MSF;
        return check(
            mciSendCommand(id_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)));
    }

    // A status item of the disc (track 0) or of a track.
    bool status(DWORD item, DWORD track, DWORD_PTR* result)
    {
        MCI_STATUS_PARMS parms {};
        parms.dwItem = item;
        parms.dwTrack = track;
        DWORD_PTR flags = MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0);
        if (!check(mciSendCommand(id_, MCI_STATUS, flags, reinterpret_cast<DWORD_PTR>(&parms))))
            return false;
        *result = parms.dwReturn;
        return true;
    }

private:
    bool check(MCIERROR error)
    {
        // A success stores 0, so the code of an earlier failure does not linger.
        lastError_ = int(error);
        return error == 0;
    }

    int& lastError_;
    MCIDEVICEID id_ = 0;
};

CCddbMsf unpack(DWORD_PTR msf)
{
    return CCddbMsf(MCI_MSF_MINUTE(msf), MCI_MSF_SECOND(msf), MCI_MSF_FRAME(msf));
}

int digitSum(int n)
{
    int sum = 0;
    // The decimal digits are added from the last one on: 182 gives 2 + 8 + 1 = 11, and 0 gives 0.
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

} // namespace

BOOL CCddbClient::ReadTOC(CCddbToc& toc, LPCTSTR drive)
{
    toc.RemoveAll();
    CdAudio device(m_nLastError);
    if (!device.open(drive))
        return FALSE;
    DWORD_PTR value = 0;
    if (!device.status(MCI_STATUS_NUMBER_OF_TRACKS, 0, &value))
        return FALSE;
    const int count = int(value);
    if (count <= 0)
        return FALSE;
    bool audio = false;
    // One audio track is enough, so a disc that mixes data and audio passes and the loop stops
    // early.
    for (int track = 1; track <= count && !audio; ++track) {
        if (!device.status(MCI_CDA_STATUS_TYPE_TRACK, DWORD(track), &value))
            return FALSE;
        audio = value == MCI_CDA_TRACK_AUDIO;
    }
    if (!audio) {
        m_nLastError = 0;
        return FALSE;
    }
    // One entry more than there are tracks: the last holds the lead-out. ComputeDiscId and Query
    // rely on this and take GetSize() - 1 as the track count.
    toc.SetSize(count + 1);
    for (int track = 1; track <= count; ++track) {
        if (!device.status(MCI_STATUS_POSITION, DWORD(track), &value)) {
            // A failure part of the way leaves an empty table, not one with unset entries.
            toc.RemoveAll();
            return FALSE;
        }
        toc[track - 1] = unpack(value);
    }
    if (!device.status(MCI_STATUS_LENGTH, DWORD(count), &value)) {
        toc.RemoveAll();
        return FALSE;
    }
    // The last track's length stops one frame short of the lead-out.
    toc[count] = CCddbMsf::FromFrames(toc[count - 1].Frames() + unpack(value).Frames() + 1);
    return TRUE;
}

DWORD CCddbClient::ComputeDiscId(const CCddbToc& toc)
{
    const INT_PTR tracks = toc.GetSize() - 1;
    // An empty table gives -1 here, and a lead-out alone gives 0; neither has an id.
    if (tracks < 1)
        return 0;
    DWORD total = 0;
    for (INT_PTR i = 0; i < tracks; ++i)
        total += DWORD(digitSum(toc[i].Seconds()));
    const DWORD length = DWORD(toc[tracks].Seconds() - toc[0].Seconds());
    // Digit sum in the top byte, playing seconds in the middle two, track count in the lowest.
    // Tracks starting at seconds 2 and 182 with the lead-out at 302 give 2 + 11 = 13, 300 and 2,
    // so 0x0d012c02.
    return (total % 255) << 24 | length << 8 | DWORD(tracks);
}

BOOL CCddbClient::GetDiscId(DWORD& discId, LPCTSTR drive)
{
    CCddbToc toc;
    if (!ReadTOC(toc, drive))
        return FALSE;
    // Written only on success; after a failure the caller's value is unchanged.
    discId = ComputeDiscId(toc);
    return TRUE;
}

void CCddbClient::ListCdromDrives(CStringArray& drives)
{
    drives.RemoveAll();
    for (const std::string& device : platform::GetCdAudioProvider()->Devices())
        drives.Add(CString(device));
}
