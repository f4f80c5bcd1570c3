/*
 * Opens a movie file, takes the kind of its MPEG stream from the byte after the first four, and
 * looks for the pattern of sequence headers that marks still pictures. Construction runs Probe,
 * which stores packByte before it calls CheckStill, because the kind tests read that byte.
 * Failures leave as a thrown CFileException, which FormatFileError can turn into text with the
 * help of a fixed table of system messages.
 */
#include "videocd/project/MpegProbeFile.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr LONG kInvalidHandle = 6; // ERROR_INVALID_HANDLE
constexpr LONG kInvalidData = 13; // ERROR_INVALID_DATA
// Largest read of one round. It must not exceed the 64 * 1024 bytes of the buffer in CheckStill,
// or Read would write past its end.
constexpr UINT kBlock = 65535;
// The still test decides within a stream's first packets: what lies beyond is not read.
constexpr ULONGLONG kProbeBytes = 8ull << 20;

bool isSequenceHeader(const BYTE* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xB3;
}
bool isStream(const BYTE* p, BYTE id)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == id;
}

CString trimLineEnds(CString text)
{
    text.TrimRight("\r\n");
    return text;
}

} // namespace

CMpegProbeFile::CMpegProbeFile(LPCTSTR path, UINT openFlags)
{
    CFileException* error = new CFileException;
    // Open fills the exception object on failure, and the throw hands it to the catcher. After a
    // successful open nobody else holds it, so it is deleted here.
    if (!Open(path, openFlags, error))
        throw error;
    error->Delete();
    try {
        Probe();
    } catch (CFileException*) {
        // The bare throw passes on the same exception object, so it must not be deleted here.
        Close();
        throw;
    }
}

void CMpegProbeFile::Probe()
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, kInvalidHandle, m_strFileName);
    Seek(0, begin);
    BYTE start[4];
    // The second read takes the fifth byte, which must be in place before CheckStill runs. A file
    // shorter than five bytes ends here with an exception.
    if (Read(start, 4) < 4 || Read(&packByte, 1) < 1)
        AfxThrowFileException(CFileException::badSeek, kInvalidData, m_strFileName);
    // The third byte has bit 0 set and the fourth the bits 0xB0, as in 00 00 01 BA.
    const uint32_t v = start[0] | start[1] << 8 | start[2] << 16 | (uint32_t)start[3] << 24;
    if ((v & 0xB0010000u) != 0xB0010000u)
        AfxThrowFileException(CFileException::generic, kInvalidData, m_strFileName);
    isStill = CheckStill();
}

int CMpegProbeFile::CheckStill()
{
    if (m_hFile == hFileNull)
        return 0;
    const ULONGLONG length = std::min(GetLength(), kProbeBytes);
    const bool mpeg1 = IsMpeg1Kind();
    const bool mpeg2 = IsMpeg2Kind();
    // Reset so that a repeated call counts from zero and does not add to the last result.
    sequenceHeaders = 0;
    int candidate = 0;
    ULONGLONG position = 0;
    std::vector<BYTE> buffer(64 * 1024);
    while (position < length && sequenceHeaders < 4) {
        Seek((LONGLONG)position, begin);
        const UINT n = Read(buffer.data(), UINT(std::min<ULONGLONG>(kBlock, length - position)));
        if (n == 0)
            break;
        // Codes are found only wholly inside one block.
        const BYTE* b = buffer.data();
        for (UINT i = 0; i + 4 <= n && sequenceHeaders <= 3; ++i) {
            if (!isSequenceHeader(b + i))
                continue;
            ++sequenceHeaders;
            if (mpeg1) {
                // Looks 18 bytes back for the stream's start code. A header nearer than that to
                // the start of its block still counts but matches nothing; the bound keeps the
                // index inside the buffer.
                const bool e1 = i >= 18 && isStream(b + i - 18, 0xE1);
                const bool e2 = i >= 18 && isStream(b + i - 18, 0xE2);
                // The first header must follow stream E1 and the second E2, so candidate goes 0,
                // 1, 1 for a still stream. A third header sets it back to 0.
                if (sequenceHeaders == 1)
                    candidate = e1;
                else if (sequenceHeaders == 2)
                    candidate = candidate == 1 && e2;
                else
                    candidate = 0;
            } else if (mpeg2) {
                const bool e1 = i >= 22 && isStream(b + i - 22, 0xE1);
                candidate = sequenceHeaders == 1 ? e1 : 0;
            }
        }
        position += n;
    }
    // The count must fit too: an MPEG-1 stream with one header, after E1, has candidate 1 but
    // still returns 0.
    if (mpeg1 && sequenceHeaders != 2)
        return 0;
    if (!mpeg1 && mpeg2 && sequenceHeaders != 1)
        return 0;
    return candidate;
}

CString SystemErrorText(LONG osError)
{
    struct Text {
        LONG code;
        const char* text;
    };
    static const Text texts[] = {
        { 1, "Incorrect function." },
        { 2, "The system cannot find the file specified." },
        { 3, "The system cannot find the path specified." },
        { 4, "The system cannot open the file." },
        { 5, "Access is denied." },
        { 6, "The handle is invalid." },
        { 8, "Not enough storage is available to process this command." },
        { 13, "The data is invalid." },
        { 29, "The system cannot write to the specified device." },
        { 30, "The system cannot read from the specified device." },
        { 32, "The process cannot access the file because it is being used by another process." },
        { 38, "Reached the end of the file." },
        { 80, "The file exists." },
        { 87, "The parameter is incorrect." },
        { 112, "There is not enough space on the disk." },
        { 123, "The filename, directory name, or volume label syntax is incorrect." },
        { 183, "Cannot create a file when that file already exists." },
    };
    for (const Text& t : texts)
        if (t.code == osError)
            return t.text;
    return CString();
}

CString FormatFileError(CFileException* error, BOOL crlf)
{
    if (!error)
        return CString();
    char text[1024] = {};
    error->GetErrorMessage(text, sizeof text);
    // Both texts lose their trailing line ends, so the line break put between them below is the
    // only one at the join.
    const CString message = trimLineEnds(text);
    const CString system = trimLineEnds(SystemErrorText(error->m_lOsError));
    if (system.IsEmpty())
        return message;
    CString result;
    result.Format("%s%s%s%s", (LPCTSTR)message, crlf ? "\r\n" : "\n", "I/O Message : ", (LPCTSTR)system);
    return result;
}
