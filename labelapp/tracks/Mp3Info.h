#pragma once
// CMp3Info: the play time of an MP3 file from its audio frames, and the ID3v1 tag at its end.
// An ID3v2 tag before the audio is stepped over by the size its header gives; the time comes
// from the frame count of a Xing, Info or VBRI header in the first frame, else from the size
// of the audio (the tags left out) at the frames' bitrate. Reads the tag headers, the first
// frame's first bytes, at most six frame headers and the last 128 bytes.
#include "platform/mfc/afxstr.h"

class CFile;
class CFileException;

class CMp3Info
{
public:
    explicit CMp3Info(const CString& path = CString());
    virtual ~CMp3Info() = default;

    // TRUE when the file could be opened for reading, whether or not frames or a tag were
    // found; FALSE leaves the object reset. `error`, when given, says why the file could not
    // be opened or read to its end (its cause stays none otherwise).
    BOOL Open(const CString& path, CFileException* error = nullptr);
    void Reset();
    // What Open reads, from a file already open (at any position): frames, then the tag.
    // FALSE when reading failed (`error` then says why); what was found before stays.
    BOOL ReadFile(CFile& file, CFileException* error = nullptr);
    // Looks for a frame sync word from `distance` bytes past the current position, one byte
    // further at each of at most 10001 positions. TRUE with the header word when found; the
    // file is then just past the header.
    BOOL FindFrameHeader(CFile& file, DWORD& header, LONGLONG distance);
    // "%d:%02d": minutes, then the remaining seconds.
    static CString FormatDuration(int seconds);

    CString GetArtist() const { return m_strArtist; }
    CString GetTitle() const { return m_strTitle; }
    CString GetPath() const { return m_strPath; }

    enum { flagTag = 1, flagFrames = 2 };

    CString m_strPath;
    int m_nFlags = 0;

    CString m_strArtist;
    CString m_strTitle;
    CString m_strAlbum;
    CString m_strComment;
    CString m_strYear;
    int m_nTrack = 0; // 0: none
    int m_nGenre = 255; // 255: none

    int m_nFrames = 0; // headers counted, at most 6
    int m_nDuration = 0; // whole seconds
    int m_nVersion = 0; // 0 reserved, 1 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    int m_nLayer = 0; // 0 reserved, 1 Layer I, 2 Layer II, 3 Layer III
    int m_nProtectionBit = 0;
    int m_nBitrate = 0; // kbit/s, average of the counted frames
    int m_nSampleRate = 0; // Hz
    int m_nChannelMode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int m_nEmphasis = 0;
    int m_bCopyright = 0;
    int m_bOriginal = 0;

    // Where the audio lies: past the ID3v2 tags, before an APE and the ID3v1 tag.
    ULONGLONG m_nAudioStart = 0;
    ULONGLONG m_nAudioEnd = 0;

private:
    void ScanFrames(CFile& file, ULONGLONG size);
    void ReadTag(CFile& file, ULONGLONG size);
};
