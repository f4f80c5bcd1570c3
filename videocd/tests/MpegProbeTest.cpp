// The MPEG probe over synthetic byte patterns and over real VCD and SVCD files.
#include "testing/TempDir.h"
#include "videocd/project/MpegProbeFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using testing_support::sourcePath;
using testing_support::TempDir;

const UINT kFlags = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;

// headers starts at -1, so a probe that threw can be told from one that ran and found no sequence
// header (0).
struct Result {
    bool error = false;
    int cause = 0;
    LONG osError = 0;
    std::string message;
    int headers = -1;
    bool mpeg1 = false, mpeg2 = false, still1 = false, still2 = false;
};

// The constructor of CMpegProbeFile does the whole scan and reports failure by throwing, so either
// the five probe fields are filled or the four error fields are. Everything is copied into plain
// values because neither the file object nor the exception outlives this call.
Result probe(const std::string& path)
{
    Result r;
    try {
        CMpegProbeFile f(path.c_str(), kFlags);
        r.headers = f.sequenceHeaders;
        r.mpeg1 = f.IsMpeg1();
        r.mpeg2 = f.IsMpeg2();
        r.still1 = f.IsMpeg1Still();
        r.still2 = f.IsMpeg2Still();
    } catch (CFileException* e) {
        r.error = true;
        r.cause = e->m_cause;
        r.osError = e->m_lOsError;
        r.message = (LPCTSTR)FormatFileError(e, FALSE);
        // MFC throws its exceptions by pointer and the catcher must release them. The message,
        // cause and system code are therefore copied out before this line.
        e->Delete();
    }
    return r;
}

// A pack start with the given kind byte, then a sequence header behind each stream start
// (stream id, distance from the packet start to the header), at the given offsets.
std::string stream(
    BYTE kind, const std::vector<std::pair<size_t, std::pair<BYTE, int>>>& headers, size_t size)
{
    // The filler byte 0x55 can never be part of a 00 00 01 prefix, so the only start codes in the
    // result are the ones placed below.
    std::string s(size, '\x55');
    // The codes contain zero bytes, so they are kept as arrays and copied with an explicit length
    // of 4; as C strings they would end at once.
    const char pack[] = { 0, 0, 1, (char)0xBA };
    s.replace(0, 4, pack, 4);
    s[4] = (char)kind;
    for (auto& [at, h] : headers) {
        // A stream id of 0 places a bare sequence header with no packet start before it.
        if (h.first) {
            const char packet[] = { 0, 0, 1, (char)h.first };
            // With a header at 100 and a distance of 18 the packet start lies at 82, with 22 at
            // 78. The distance must be at least 4, or the header overwrites the packet start, and
            // no larger than the offset: the subtraction is unsigned, so it would wrap and
            // replace() would throw.
            s.replace(at - h.second, 4, packet, 4);
        }
        const char seq[] = { 0, 0, 1, (char)0xB3 };
        // The offset plus 4 must stay within size, otherwise replace() makes the string longer
        // than the case asked for.
        s.replace(at, 4, seq, 4);
    }
    return s;
}

TEST(MpegProbe, SyntheticStreams)
{
    TempDir dir;
    // These are the kind bytes at offset 4, right behind the pack start. The last case uses 0x65,
    // which is 0x21 | 0x44, so it carries the bits of both kinds.
    const BYTE m1 = 0x21, m2 = 0x44;
    struct Case {
        const char* name;
        std::string bytes;
        int headers;
        bool mpeg1, mpeg2, still1, still2;
    };
    // An MPEG-1 still needs exactly two headers, the first in E1 and the second in E2, each 18
    // bytes behind its packet start; an MPEG-2 still needs a single header in E1 at 22 bytes. The
    // cases break one condition at a time. Without any sequence header neither kind is reported,
    // whatever the kind byte says. In the straddling case the code covers bytes 65533 to 65536, so
    // two of its bytes fall on each side of the boundary.
    const Case cases[] = {
        { "mpeg1 without sequence header", stream(m1, {}, 200), 0, false, false, false, false },
        { "mpeg1 still E1 then E2", stream(m1, { { 100, { 0xE1, 18 } }, { 300, { 0xE2, 18 } } }, 500), 2,
            true, false, true, false },
        { "mpeg1 three headers",
            stream(m1, { { 100, { 0xE1, 18 } }, { 300, { 0xE2, 18 } }, { 400, { 0, 0 } } }, 500), 3, true,
            false, false, false },
        { "mpeg1 second header in E1", stream(m1, { { 100, { 0xE1, 18 } }, { 300, { 0xE1, 18 } } }, 500), 2,
            true, false, false, false },
        { "mpeg1 header 22 bytes back", stream(m1, { { 100, { 0xE1, 22 } }, { 300, { 0xE2, 22 } } }, 500), 2,
            true, false, false, false },
        { "mpeg2 still in E1", stream(m2, { { 100, { 0xE1, 22 } } }, 500), 1, false, true, false, true },
        { "mpeg2 two headers", stream(m2, { { 100, { 0xE1, 22 } }, { 300, { 0xE1, 22 } } }, 500), 2, false,
            true, false, false },
        { "mpeg2 header 18 bytes back", stream(m2, { { 100, { 0xE1, 18 } } }, 500), 1, false, true, false,
            false },
        { "mpeg2 motion stream E0", stream(m2, { { 100, { 0xE0, 22 } } }, 500), 1, false, true, false,
            false },
        // Near the start of a block the stream code would lie before it: never E1.
        { "mpeg2 header at 20", stream(m2, { { 20, { 0, 0 } } }, 500), 1, false, true, false, false },
        { "mpeg1 header at 10", stream(m1, { { 10, { 0, 0 } }, { 300, { 0xE2, 18 } } }, 500), 2, true, false,
            false, false },
        // Five headers: the scan stops after the fourth.
        { "many headers",
            stream(m1,
                { { 50, { 0, 0 } }, { 90, { 0, 0 } }, { 130, { 0, 0 } }, { 170, { 0, 0 } },
                    { 210, { 0, 0 } } },
                300),
            4, true, false, false, false },
        // A header across the 65535-byte block boundary is not found; one inside the next block is.
        { "straddling header", stream(m2, { { 65533, { 0, 0 } } }, 70000), 0, false, false, false, false },
        { "header in the second block", stream(m2, { { 65535 + 100, { 0xE1, 22 } } }, 70000), 1, false, true,
            false, true },
        // The first 8 MiB decide: a header further on is not read.
        { "header past the probe", stream(m2, { { (8u << 20) + 100, { 0xE1, 22 } } }, (8u << 20) + 500), 0,
            false, false, false, false },
        { "header at the probe's end", stream(m2, { { (8u << 20) - 4, { 0, 0 } } }, (8u << 20) + 500), 1,
            false, true, false, false },
        // Both kinds: read as MPEG-1 by the still test.
        { "both kinds", stream(0x65, { { 100, { 0xE1, 18 } }, { 300, { 0xE2, 18 } } }, 500), 2, true, true,
            true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file object inside probe() is closed when the call returns, so the next case can
        // write the same name again.
        Result r = probe(dir.write("probe.mpg", c.bytes));
        // After an error the probe fields hold only their starting values, so comparing them would
        // just add noise; the assertion ends the test here.
        ASSERT_FALSE(r.error) << r.message;
        EXPECT_EQ(r.headers, c.headers);
        EXPECT_EQ(r.mpeg1, c.mpeg1);
        EXPECT_EQ(r.mpeg2, c.mpeg2);
        EXPECT_EQ(r.still1, c.still1);
        EXPECT_EQ(r.still2, c.still2);
    }
}

TEST(MpegProbe, HeaderTestAndFileErrors)
{
    TempDir dir;
    // The first two bytes are not checked.
    Result weak = probe(dir.write("weak.mpg", std::string("\xFF\xFF\x01\xBA\x21", 5)));
    EXPECT_FALSE(weak.error);
    // The kind byte is 0x21, yet the file is not called MPEG-1, because these five bytes hold no
    // sequence header.
    EXPECT_FALSE(weak.mpeg1);

    struct Case {
        const char* name;
        std::string bytes;
        int cause;
        LONG osError;
    };
    // The length is judged before the content. Four bytes with a perfect pack start still fail
    // with badSeek, since the kind byte at offset 4 is missing, while five or more bytes with a
    // wrong start code fail with generic. Both carry system code 13. The explicit lengths keep the
    // zero bytes in the strings.
    const Case cases[] = {
        { "four bytes", std::string("\x00\x00\x01\xBA", 4), CFileException::badSeek, 13 },
        { "empty", "", CFileException::badSeek, 13 },
        { "no start code", std::string("RIFF\x21\x00\x00\x00", 8), CFileException::generic, 13 },
        { "third byte", std::string("\x00\x00\x00\xBA\x21", 5), CFileException::generic, 13 },
        { "fourth byte", std::string("\x00\x00\x01\x0A\x21", 5), CFileException::generic, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("bad.mpg", c.bytes);
        Result r = probe(path);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.cause, c.cause);
        EXPECT_EQ(r.osError, c.osError);
        // The message has to name the file as well as give the system's text on a line of its own.
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("\nI/O Message : The data is invalid."), std::string::npos) << r.message;
    }
    Result missing = probe(dir.file("missing.mpg"));
    ASSERT_TRUE(missing.error);
    // Here the failure comes from opening the file, so the cause is the ordinary one and not one
    // of the two used for bad headers.
    EXPECT_EQ(missing.cause, CFileException::fileNotFound);
}

TEST(MpegProbe, FormatFileErrorLayout)
{
    CFileException seek(CFileException::badSeek, 13, "/m/a.mpg");
    CString text = FormatFileError(&seek, FALSE);
    char message[512];
    // The first line of the expected text is taken from the exception itself, so the test pins
    // down only what FormatFileError adds to it.
    seek.GetErrorMessage(message, sizeof message);
    EXPECT_EQ(std::string(text), std::string(message) + "\nI/O Message : The data is invalid.");
    // The second argument selects the line break: TRUE gives "\r\n", FALSE a plain "\n".
    EXPECT_EQ(std::string(FormatFileError(&seek, TRUE)),
        std::string(message) + "\r\nI/O Message : The data is invalid.");
    // The system has no text for code 999999, so the whole second line is left out, label
    // included. A null exception gives an empty string.
    CFileException unknown(CFileException::generic, 999999, "/m/a.mpg");
    unknown.GetErrorMessage(message, sizeof message);
    EXPECT_EQ(std::string(FormatFileError(&unknown, FALSE)), std::string(message));
    EXPECT_EQ(std::string(FormatFileError(nullptr, FALSE)), "");
}

TEST(MpegProbe, RealFilesAreToldApartAsVcdxminfoDoes)
{
    struct Case {
        const char* file;
        bool mpeg1, mpeg2, still1, still2;
    };
    // A still keeps the flag of its kind: vcd-still.mpg is both mpeg1 and still1, so code that
    // looks only at mpeg1 cannot tell it from a movie. The header count is left out of this table.
    const Case cases[] = {
        { "ntsc-vcd.mpg", true, false, false, false },
        { "pal-vcd.mpg", true, false, false, false },
        { "ntsc-svcd.mpg", false, true, false, false },
        { "pal-svcd.mpg", false, true, false, false },
        { "vcd-still.mpg", true, false, true, false },
        { "svcd-still.mpg", false, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Result r = probe(sourcePath(std::string("videocd/tests/fixtures/") + c.file));
        ASSERT_FALSE(r.error) << r.message;
        EXPECT_EQ(r.mpeg1, c.mpeg1);
        EXPECT_EQ(r.mpeg2, c.mpeg2);
        EXPECT_EQ(r.still1, c.still1);
        EXPECT_EQ(r.still2, c.still2);
    }
}

} // namespace
