#pragma once
// The MPEG probe of the movie list: tells MPEG-1 from MPEG-2 program streams and finds the
// still-picture streams of a VideoCD or SVCD.
#include "platform/mfc/afxfile.h"

class CMpegProbeFile : public CFile
{
public:
    // Opens the file (read, shared, binary) and probes it. A file error of the open or the
    // probe closes the file and is thrown (CFileException*).
    CMpegProbeFile(LPCTSTR path, UINT openFlags);

    // The header test and the still test; throws a CFileException* on failure.
    void Probe();
    // 1 when the stream holds the still pictures of a VideoCD (MPEG-1) or SVCD (MPEG-2).
    // Reads the first 8 MiB at most.
    int CheckStill();

    BOOL IsMpeg1() const { return IsMpeg1Kind() && sequenceHeaders > 0; }
    BOOL IsMpeg2() const { return IsMpeg2Kind() && sequenceHeaders > 0; }
    BOOL IsMpeg1Still() const { return isStill && IsMpeg1Kind() && sequenceHeaders == 2; }
    BOOL IsMpeg2Still() const { return isStill && IsMpeg2Kind() && sequenceHeaders == 1; }

    BOOL IsMpeg1Kind() const { return (packByte & 0x21) == 0x21; }
    BOOL IsMpeg2Kind() const { return (packByte & 0x44) == 0x44; }

    unsigned char packByte = 0; // the byte after the pack start code
    int isStill = 0;
    int sequenceHeaders = 0; // seen by the still test, which stops after the fourth
};

// The message for a failed probe: the file error's text and, when the system has one for
// its error code, "I/O Message : " and that text on the next line ("\r\n" with crlf).
CString FormatFileError(CFileException* error, BOOL crlf);
// The system's text for a Windows error code; empty when there is none.
CString SystemErrorText(LONG osError);
