/*
 * Builds WAVE files in memory and checks how the header parser and the decoder take them. The
 * helpers nest: a format body or samples go into chunk(), chunks go into wave(), and the finished
 * string is handed over as bytes. One test runs a table of headers through parseWavHeader() and
 * decodes the accepted ones to their end; the other checks how float samples become 16-bit ones.
 */
#include "platform/outside/audio/WavReader.h"
#include "platform/outside/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace audio;

namespace
{

void put16(std::string& s, uint16_t v)
{
    s.append({ char(v & 0xFF), char(v >> 8) });
}
void put32(std::string& s, uint32_t v)
{
    put16(s, uint16_t(v & 0xFFFF));
    put16(s, uint16_t(v >> 16));
}

// A declared size of 0 or more replaces the real one in the size field while the body stays as it
// is, so a case can announce more bytes than it holds.
std::string chunk(const char* id, const std::string& body, int64_t declared = -1)
{
    std::string s(id, 4);
    put32(s, uint32_t(declared < 0 ? int64_t(body.size()) : declared));
    s += body;
    // RIFF chunks start at even offsets, so an odd body gets a pad byte that the size field does
    // not count: "abc" declares 3 bytes and takes 4.
    if (body.size() & 1)
        s += '\0';
    return s;
}

struct Fmt {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: channels x bits / 8
    // WAVE_FORMAT_EXTENSIBLE fields
    uint16_t subTag = 1;
    uint32_t mask = 3;
    bool goodGuid = true;
    // 0 writes the same number as bits.
    uint16_t validBits = 0;
};

std::string fmtBody(const Fmt& f)
{
    std::string s;
    // Stereo 16-bit gives 2 x 16 / 8 = 4 bytes a frame; a case that sets blockAlign can contradict
    // the other fields.
    uint16_t align = uint16_t(f.blockAlign < 0 ? f.channels * f.bits / 8 : f.blockAlign);
    put16(s, f.tag);
    put16(s, f.channels);
    put32(s, f.rate);
    put32(s, f.rate * align);
    put16(s, align);
    put16(s, f.bits);
    // The extension is a 2-byte length and the 22 bytes it counts (2 + 4 + 2 + 14), which makes
    // the body 40 bytes instead of 16.
    if (f.tag == 0xFFFE) {
        put16(s, 22);
        put16(s, f.validBits ? f.validBits : f.bits);
        put32(s, f.mask);
        put16(s, f.subTag);
        const char tail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
        // The length is given because the tail holds zero bytes, at which a plain string append
        // would stop.
        s.append(tail, 14);
        // Only the last GUID byte changes, so the sub-format tag in front still reads as a known
        // one.
        if (!f.goodGuid)
            s.back() = 0x72;
    }
    return s;
}

std::string wave(const std::string& chunks)
{
    std::string s = "RIFF";
    // The RIFF size counts the "WAVE" mark and the chunks, but not the 8 bytes of "RIFF" and the
    // size itself.
    put32(s, uint32_t(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

std::string samples(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = char(i * 37);
    return s;
}

struct HeaderCase {
    const char* what;
    std::string bytes;
    AudioFailure failure; // None: accepted
    uint64_t frames; // when accepted
};

} // namespace

TEST(WavReader, HeadersAreCheckedFieldByFieldAndWithinTheFile)
{
    // Each refused format starts from the valid defaults and changes only what its case is about,
    // so the refusal can be put down to that field.
    auto fmtWith = [](auto change) {
        Fmt f;
        change(f);
        return chunk("fmt ", fmtBody(f));
    };
    // 400 bytes at 4 bytes a frame are the 100 frames the accepted cases expect; 403 bytes give
    // 100 as well, with 3 left over.
    const std::string data = chunk("data", samples(400));
    Fmt ext;
    ext.tag = 0xFFFE;
    // Stereo 24-bit frames take 6 bytes, so this case needs 600 bytes for its 100 frames.
    ext.bits = 24;
    std::string manyChunks;
    // Each empty chunk is well formed by itself; it is their number before the data that has to be
    // refused.
    for (int i = 0; i < 5000; ++i)
        manyChunks += chunk("junk", "");
    const HeaderCase cases[] = {
        { "plain", wave(chunk("fmt ", fmtBody({})) + data), AudioFailure::None, 100 },
        { "extensible 24-bit", wave(chunk("fmt ", fmtBody(ext)) + chunk("data", samples(600))),
            AudioFailure::None, 100 },
        { "chunks before fmt and between",
            wave(chunk("LIST", "abc") + chunk("fmt ", fmtBody({})) + chunk("fact", "1234") + data),
            AudioFailure::None, 100 },
        { "data size past the end is held to the file",
            wave(chunk("fmt ", fmtBody({})) + chunk("data", samples(400), 0xFFFFFFFF).substr(0, 8 + 402)),
            AudioFailure::None, 100 },
        { "trailing partial frame dropped", wave(chunk("fmt ", fmtBody({})) + chunk("data", samples(403))),
            AudioFailure::None, 100 },
        { "no RIFF", "RIFX" + wave(data).substr(4), AudioFailure::Format, 0 },
        { "not WAVE", "RIFF\x10\0\0\0AVI " + data, AudioFailure::Format, 0 },
        { "too short", "RIFF", AudioFailure::Format, 0 },
        { "no fmt", wave(data), AudioFailure::Format, 0 },
        { "no data", wave(chunk("fmt ", fmtBody({}))), AudioFailure::Format, 0 },
        { "empty data", wave(chunk("fmt ", fmtBody({})) + chunk("data", "")), AudioFailure::NoAudio, 0 },
        { "compressed", wave(fmtWith([](Fmt& f) { f.tag = 0x55; }) + data), AudioFailure::Format, 0 },
        { "12-bit", wave(fmtWith([](Fmt& f) { f.bits = 12; }) + data), AudioFailure::Format, 0 },
        { "16-bit float", wave(fmtWith([](Fmt& f) {
             f.tag = 3;
             f.bits = 16;
         }) + data),
            AudioFailure::Format, 0 },
        { "no channels", wave(fmtWith([](Fmt& f) {
             f.channels = 0;
             // Set by hand, since the value derived from 0 channels would be 0 too.
             f.blockAlign = 2;
         }) + data),
            AudioFailure::Format, 0 },
        { "19 channels", wave(fmtWith([](Fmt& f) { f.channels = 19; }) + data), AudioFailure::Format, 0 },
        { "rate 0", wave(fmtWith([](Fmt& f) { f.rate = 0; }) + data), AudioFailure::Format, 0 },
        { "rate too high", wave(fmtWith([](Fmt& f) { f.rate = 10000000; }) + data), AudioFailure::Format, 0 },
        { "block size wrong", wave(fmtWith([](Fmt& f) { f.blockAlign = 3; }) + data), AudioFailure::Format,
            0 },
        { "fmt too short", wave(chunk("fmt ", fmtBody({}).substr(0, 14)) + data), AudioFailure::Format, 0 },
        { "fmt huge", wave(chunk("fmt ", std::string(5000, '\1')) + data), AudioFailure::Format, 0 },
        { "fmt past the end", wave(chunk("fmt ", fmtBody({}), 100)), AudioFailure::Format, 0 },
        { "extensible cut", wave(fmtWith([](Fmt& f) { f.tag = 0xFFFE; }).substr(0, 8 + 30)),
            AudioFailure::Format, 0 },
        { "extensible unknown guid", wave(fmtWith([](Fmt& f) {
             f.tag = 0xFFFE;
             f.goodGuid = false;
         }) + data),
            AudioFailure::Format, 0 },
        { "extensible valid bits above container", wave(fmtWith([](Fmt& f) {
             f.tag = 0xFFFE;
             // More valid bits than the 16 of the default container.
             f.validBits = 20;
         }) + data),
            AudioFailure::Format, 0 },
        { "data before fmt", wave(data + chunk("fmt ", fmtBody({}))), AudioFailure::Format, 0 },
        { "endless chunks", wave(chunk("fmt ", fmtBody({})) + manyChunks + data), AudioFailure::Format, 0 },
    };
    for (const HeaderCase& c : cases) {
        AudioError error;
        auto bytes = memoryBytes(c.bytes.data(), c.bytes.size());
        WavLayout layout;
        bool ok = parseWavHeader(*bytes, &layout, &error);
        EXPECT_EQ(ok, c.failure == AudioFailure::None) << c.what << ": " << error.message;
        // Also holds for accepted headers: the error must still be None after a success.
        EXPECT_EQ(error.kind, c.failure) << c.what;
        if (ok) {
            EXPECT_EQ(layout.info.frames, c.frames) << c.what;
            auto decoder = AudioDecoder::openBytes(
                c.bytes.data(), c.bytes.size(), AudioFormat::Wav, kCdSampleRate, &error);
            ASSERT_TRUE(decoder) << c.what;
            int16_t out[2 * 200];
            // The buffer has room for 200 frames, so the first read must stop at the 100 there are
            // and the second must report the end with 0.
            EXPECT_EQ(decoder->read(out, 200), int64_t(c.frames)) << c.what;
            EXPECT_EQ(decoder->read(out, 200), 0) << c.what;
        }
    }
}

TEST(WavReader, FloatSamplesOutOfRangeClipAndNotANumberIsSilence)
{
    std::string body;
    const float values[] = { 2.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::infinity(), 0.5f, -0.5f };
    for (float v : values) {
        uint32_t bits;
        // Copies the bit pattern, so that put32 stores the float itself and not a converted
        // integer.
        std::memcpy(&bits, &v, 4);
        put32(body, bits);
    }
    Fmt f;
    f.tag = 3;
    f.bits = 32;
    std::string bytes = wave(chunk("fmt ", fmtBody(f)) + chunk("data", body));
    AudioError error;
    auto decoder
        = AudioDecoder::openBytes(bytes.data(), bytes.size(), AudioFormat::Wav, kCdSampleRate, &error);
    ASSERT_TRUE(decoder) << error.message;
    int16_t out[6];
    // Six samples are three stereo frames, and out keeps them interleaved in the order of values.
    ASSERT_EQ(decoder->read(out, 3), 3);
    // Full scale is 32768: 2.0 clips to the highest 16-bit value, -2.0 and minus infinity to the
    // lowest, and 0.5 becomes 0.5 x 32768 = 16384.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 16384);
    EXPECT_EQ(out[5], -16384);
}
