/*
 * Checks what a track piece finds out about its file before anything is read from it for writing:
 * where the samples of a WAVE file begin, how long the data is, and whether the requested range
 * can be delivered. waveLength and audioDataLength look at a file by its path, while
 * determineLength stores the length in the piece and check compares a length already set with the
 * file. Most tests are tables of cases that give the expected result code and log message. The
 * messages are part of what is tested, because they tell the user which file was refused and why.
 * WAVE files are put together from chunks, so that a single part can be made wrong.
 */
#include "engine/disc/TrackData.h"

#include "WaveBuilder.h"
#include "engine/disc/Toc.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

using testing_support::LogCapture;
using testing_support::sourcePath;
using testing_support::TempDir;
using namespace wave_test;

namespace
{

TEST(TrackData, WaveHeaderOfFfmpegFile)
{
    // ffmpeg puts a LIST chunk between "fmt " and "data".
    std::string path = sourcePath("engine/disc/tests/fixtures/ffmpeg-tone.wav");
    uint64_t header = 0, samples = 0;
    LogCapture log;
    ASSERT_EQ(TrackData::waveLength(path.c_str(), 0, &header, &samples), 0) << log.dump();
    // The smallest header has 12 bytes of RIFF, 24 of "fmt " and 8 in front of the data, 44
    // together. The other 34 belong to the additional chunk.
    EXPECT_EQ(header, 78u);
    // 2205 samples are a twentieth of a second at 44100 Hz.
    EXPECT_EQ(samples, 2205u);
    EXPECT_TRUE(log.lines.empty()) << log.dump();
}

// Result 0 means usable, 1 that the file cannot be read or its structure is broken, and 2 that it
// is well formed but of a kind that cannot be used, or no WAVE file at all. A usable file may
// still cause a warning.
TEST(TrackData, WaveHeaders)
{
    // Ten samples of 4 bytes, shared by most of the cases.
    const std::string data = chunk("data", pcm(10));
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t offset;
        int result;
        // The expected header is the distance from the given offset to the first sample, so bytes
        // in front of the offset do not count. In the first case the 7-byte LIST chunk takes 8 + 7
        // bytes and one of padding: 12 + 16 + 24 + 10 + 8 = 70.
        uint64_t header, samples;
        // Null means that nothing at all may be logged.
        const char* message;
        int level;
    } cases[] = {
        { "LIST before fmt and before data",
            riff(chunk("LIST", "INFOabc") + fmt() + chunk("LIST", "xy") + data), 0, 0, 12 + 16 + 24 + 10 + 8,
            10, nullptr, 0 },
        { "at an offset", "garbage!" + riff(fmt() + data), 8, 0, 12 + 24 + 8, 10, nullptr, 0 },
        { "longer fmt chunk", riff(chunk("fmt ", fmt().substr(8) + std::string(2, '\0'), 18) + data), 0, 0,
            12 + 26 + 8, 10, nullptr, 0 },
        { "mono", riff(fmt(1, 1) + data), 0, 2, 0, 0, "found 1 channel(s), require 2 channels.", logERR },
        { "48 kHz", riff(fmt(1, 2, 48000) + data), 0, 2, 0, 0, "found sampling rate 48000, require 44100.",
            logERR },
        { "8 bits", riff(fmt(1, 2, 44100, 8) + data), 0, 2, 0, 0, "found 8 bits per sample, require 16.",
            logERR },
        { "not PCM", riff(fmt(3) + data), 0, 2, 0, 0, "not in PCM format.", logERR },
        { "not RIFF", "RIFX" + riff(fmt() + data).substr(4), 0, 2, 0, 0, "not a WAVE file.", logERR },
        { "truncated header", riff(fmt() + data).substr(0, 30), 0, 1, 0, 0, "corrupted WAVE file.", logERR },
        { "no data chunk", riff(fmt()), 0, 1, 0, 0, "corrupted WAVE file.", logERR },
        { "short fmt chunk", riff(chunk("fmt ", "0123456789") + data), 0, 1, 0, 0, "corrupted WAVE file.",
            logERR },
        { "chunk past the end", riff(chunk("LIST", "ab", 0x7FFFFFF0) + fmt() + data), 0, 1, 0, 0,
            "corrupted WAVE file.", logERR },
        { "chunk length near 4 GiB", riff(fmt() + chunk("LIST", "ab", 0xFFFFFFFE) + data), 0, 1, 0, 0,
            "corrupted WAVE file.", logERR },
        { "oversized data chunk", riff(fmt()) + chunk("data", pcm(10), 4000), 0, 0, 12 + 24 + 8, 10,
            "file length does not match length from WAVE header - using actual length.", logWARN },
        { "odd data", riff(fmt()) + chunk("data", pcm(2) + "x"), 0, 0, 12 + 24 + 8, 2,
            "length of data chunk is not a multiple of sample size (4).", logWARN },
        { "offset past the end", riff(fmt() + data), 1000, 1, 0, 0, "Cannot seek to offset 1000", logERR },
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Each case overwrites the same file, so nothing of one case is left for the next.
        std::string path = dir.write("t.wav", c.bytes);
        uint64_t header = 0, samples = 0;
        // A new capture for each case keeps earlier messages from satisfying a later check. The
        // same holds for the captures in the other tests.
        LogCapture log;
        // The declared chunk lengths are not to be believed. 0xFFFFFFFE plus the 8 bytes of a
        // chunk header wraps to 6 in 32 bits, which would look like a small step forward, so
        // positions need more than 32 bits. A data chunk that claims 4000 bytes and has 40 is
        // accepted with the 10 samples that are there, but 30 bytes of file end inside the "fmt "
        // chunk and count as corrupted.
        EXPECT_EQ(TrackData::waveLength(path.c_str(), c.offset, &header, &samples), c.result) << c.what;
        // Header and sample count are compared only on success; the table promises nothing about
        // them after a failure.
        if (c.result == 0) {
            EXPECT_EQ(header, c.header) << c.what;
            EXPECT_EQ(samples, c.samples) << c.what;
        }
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message, c.level)) << c.what << "\n" << log.dump();
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.what << "\n" << log.dump();
        }
    }
    LogCapture log;
    // The output pointers are null here, and a file that cannot be opened is still reported with
    // 1.
    EXPECT_EQ(TrackData::waveLength("/nonexistent/x.wav", 0, nullptr, nullptr), 1);
    // The text ends before the system's reason, which may be worded differently on each platform.
    EXPECT_TRUE(log.contains("Cannot open audio file \"/nonexistent/x.wav\" for reading: "));
}

// The length counts full samples from the offset to the end of the file. 1001 bytes from offset 1
// are exactly 250 samples, while from offset 0 one byte is left over, which is dropped with a
// warning.
TEST(TrackData, RawAudioLengthWarnsAboutPartialSamples)
{
    TempDir dir;
    std::string path = dir.write("a.raw", std::string(1001, 'x'));
    uint64_t samples = 0;
    {
        LogCapture log;
        EXPECT_EQ(TrackData::audioDataLength(path.c_str(), 1, &samples), 0);
        EXPECT_EQ(samples, 250u);
        EXPECT_TRUE(log.lines.empty());
    }
    {
        LogCapture log;
        EXPECT_EQ(TrackData::audioDataLength(path.c_str(), 0, &samples), 0);
        EXPECT_EQ(samples, 250u);
        EXPECT_TRUE(
            log.contains("Length of file \"" + path + "\" is not a multiple of sample size (4).", logWARN));
    }
    // The result codes tell the failures apart: 4 for an offset past the end, 1 for a file that
    // cannot be opened and, below, 3 for a WAVE file that cannot be used.
    EXPECT_EQ(TrackData::audioDataLength(path.c_str(), 1002, &samples), 4);
    EXPECT_EQ(TrackData::audioDataLength("/nonexistent/a.raw", 0, &samples), 1);
    std::string bad = dir.write("bad.wav", "RIFF");
    LogCapture log;
    EXPECT_EQ(TrackData::audioDataLength(bad.c_str(), 0, &samples), 3);
}

// The constructor that begins with a file name makes an audio piece counted in samples, with byte
// offset, start sample and length. The one that begins with a mode counts in bytes. The same WAVE
// file of 100 samples is therefore 90 long from sample 10, but 400 long as an audio datafile, its
// header left out in both cases.
TEST(TrackData, DetermineLength)
{
    TempDir dir;
    std::string raw = dir.write("a.raw", std::string(4000, 'x'));
    std::string wav = dir.write("a.wav", riff(fmt() + chunk("data", pcm(100))));
    // The name ends like a WAVE file but the contents are not one. In a data track the name must
    // not matter, so from offset 8 all other 4992 bytes count.
    std::string iso = dir.write("d.WAV", std::string(5000, 'd'));
    struct Case {
        const char* what;
        // Pieces start with length 0, so a length in the table other than 0 can only come from
        // determineLength.
        TrackData piece;
        int result;
        uint64_t length;
        std::string message;
    } cases[] = {
        { "raw audio", TrackData(raw.c_str(), 0, 0, 0), 0, 1000, "" },
        { "raw audio with start", TrackData(raw.c_str(), 0, 400, 0), 0, 600, "" },
        { "start at the end", TrackData(raw.c_str(), 0, 1000, 0), 2, 0,
            "Start position 1000 exceeds available data of file \"" + raw + "\"." },
        { "wave", TrackData(wav.c_str(), 0, 10, 0), 0, 90, "" },
        { "audio datafile counts bytes",
            TrackData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, wav.c_str(), 0, 0), 0, 400, "" },
        { "data file named .WAV counts bytes",
            TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 8, 0), 0, 4992, "" },
        { "data offset past the end",
            TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 5001, 0), 2, 0,
            "Invalid offset 5001 for data file \"" + iso + "\"." },
        { "missing data file", TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, "/nonexistent/d", 0, 0),
            1, 0, "Cannot open data file \"/nonexistent/d\": " },
        { "missing audio file", TrackData("/nonexistent/a.raw", 0, 0, 0), 1, 0,
            "Cannot open audio file \"/nonexistent/a.raw\": " },
        { "audio offset past the end", TrackData(raw.c_str(), 4001, 0, 0), 2, 0,
            "Invalid offset 4001 for audio file \"" + raw + "\"." },
        { "silence untouched", TrackData(uint64_t(0)), 0, 0, "" },
    };
    // Not const, because determineLength changes the piece.
    for (Case& c : cases) {
        LogCapture log;
        // A start position equal to the length fails, since nothing would be left: sample 1000 of
        // 1000 is refused, whereas sample 400 leaves 600.
        EXPECT_EQ(c.piece.determineLength(), c.result) << c.what;
        // Compared after failures as well: a piece whose length could not be found keeps its 0.
        EXPECT_EQ(c.piece.length(), c.length) << c.what;
        if (!c.message.empty()) {
            EXPECT_TRUE(log.contains(c.message, logERR)) << c.what << "\n" << log.dump();
        }
    }
    // The type follows from the file name alone, even for a data track. Code that wants to skip a
    // WAVE header therefore has to look at the mode too.
    EXPECT_EQ(TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 0, 0).fileType(),
        TrackData::FILE_WAVE);
}

// check is given the number of the track, which appears in its messages, and returns 0 or 2. The
// cases come in pairs around the limit: 500 + 500 samples just fit a file of 1000 and 500 + 501 do
// not; 904 + 4096 bytes just fit 5000, and from offset 905 only 4095 are left.
TEST(TrackData, CheckBeforeWriting)
{
    TempDir dir;
    std::string raw = dir.write("a.raw", std::string(4000, 'x'));
    std::string wav = dir.write("a.wav", riff(fmt() + chunk("data", pcm(100))));
    std::string mono = dir.write("m.wav", riff(fmt(1, 1) + chunk("data", pcm(100))));
    std::string iso = dir.write("d.iso", std::string(5000, 'd'));
    // Its 400 bytes are the true length of the data, so only the sub-channel mode can be the
    // reason for refusing it.
    TrackData wavSub = TrackData(TrackData::AUDIO, TrackData::SUBCHAN_RW, wav.c_str(), 0, 400);
    struct Case {
        const char* what;
        TrackData piece;
        std::string message; // empty: passes
    } cases[] = {
        { "raw audio in full", TrackData(raw.c_str(), 0, 500, 500), "" },
        { "raw audio too long", TrackData(raw.c_str(), 0, 500, 501),
            "Track 2: Requested length (500 + 501 samples) exceeds length of audio file \"" + raw
                + "\" (1000 samples at offset 0)." },
        { "audio length 0", TrackData(raw.c_str(), 0, 0, 0),
            "Track 2: Requested length for audio file \"" + raw + "\" is 0." },
        { "unacceptable wave", TrackData(mono.c_str(), 0, 0, 10),
            "Track 2: " + mono + ": Unacceptable WAVE file." },
        { "wave with sub-channel", wavSub, "Track 2: WAVE audio files cannot contain sub-channel data." },
        { "byte-addressed audio too long",
            TrackData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, wav.c_str(), 0, 404),
            "Track 2: Requested length (404 bytes) exceeds length of file \"" + wav
                + "\" (400 bytes at offset 0)." },
        { "data in full", TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 904, 4096), "" },
        { "data too long", TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 905, 4096),
            "Track 2: Requested length (4096 bytes) exceeds length of file \"" + iso
                + "\" (4095 bytes at offset 905)." },
        { "data length 0", TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 0, 0),
            "Track 2: Requested length for data file \"" + iso + "\" is 0." },
        { "data offset", TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 6000, 1),
            "Track 2: Invalid offset 6000 for data file \"" + iso + "\"." },
        { "missing audio", TrackData("/nonexistent/a.raw", 0, 0, 1),
            "Track 2: Cannot open audio file \"/nonexistent/a.raw\": " },
        { "standard input", TrackData("-", 0, 0, 1000), "" },
        { "silence", TrackData(uint64_t(5)), "" },
        { "missing fifo", TrackData::fifo(TrackData::MODE1, TrackData::SUBCHAN_NONE, "/nonexistent/p", 2048),
            "Track 2: Cannot access FIFO \"/nonexistent/p\": " },
        { "fifo path that exists",
            TrackData::fifo(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 2048), "" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Standard input and FIFOs have no length that could be compared, so they pass with the
        // length they claim. For a FIFO the path only has to exist; the case with an ordinary file
        // shows that its kind is not looked at.
        EXPECT_EQ(c.piece.check(2), c.message.empty() ? 0 : 2) << c.what << "\n" << log.dump();
        if (!c.message.empty()) {
            EXPECT_TRUE(log.contains(c.message, logERR)) << c.what << "\n" << log.dump();
        }
    }
}

// A toc naming a device or a named pipe as a data file: opened, but without a size. The reason
// given is the one the size query failed with, never the "Success" of a later call.
TEST(TrackData, FilesWithoutASizeAreRefusedWithTheirReason)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    // Nothing ever writes to this pipe. Opening it for reading in the usual blocking way would
    // wait for a writer and hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // ESPIPE is the error of a seek on something that cannot seek. Its text is taken from the
    // system, so the test does not depend on the wording.
    const std::string illegalSeek = std::strerror(ESPIPE);
    for (const std::string& file : { std::string("/dev/zero"), fifo }) {
        SCOPED_TRACE(file);
        // The DATAFILE line names no length, so the toc can be read only if the size of the file
        // can be found.
        const std::string toc = dir.write("disc.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"" + file + "\"\n");
        LogCapture log;
        // The unique_ptr frees the toc if one is returned after all.
        EXPECT_EQ(std::unique_ptr<Toc>(Toc::read(toc.c_str())), nullptr);
        EXPECT_TRUE(log.contains("Cannot open data file \"" + file + "\": " + illegalSeek, logERR))
            << log.dump();

        // Cleared so that the next check sees only the messages of its own call.
        log.lines.clear();
        EXPECT_EQ(TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, file.c_str(), 0, 2048).check(3), 2);
        EXPECT_TRUE(log.contains("Track 3: Cannot open data file \"" + file + "\": " + illegalSeek, logERR))
            << log.dump();
        log.lines.clear();
        EXPECT_EQ(TrackData(file.c_str(), 0, 0, 0).determineLength(), 1);
        EXPECT_TRUE(
            log.contains("Cannot determine length of audio file \"" + file + "\": " + illegalSeek, logERR))
            << log.dump();
        EXPECT_FALSE(log.contains("Success")) << log.dump();
    }
}

TEST(TrackData, KindsNamesAndSizes)
{
    // The name "-" stands for standard input, and the piece then reports a name fit for messages.
    TrackData in("-", 0, 0, 10);
    EXPECT_EQ(in.kind(), TrackData::PIECE_STDIN);
    EXPECT_STREQ(in.fileName(), "STDIN");
    EXPECT_EQ(in.fileType(), TrackData::FILE_RAW);
    // There is no such file: kind and type come from the name and need no access. Upper and lower
    // case do not matter.
    TrackData wav("x.Wav", 0, 0, 10);
    EXPECT_EQ(wav.kind(), TrackData::PIECE_FILE);
    EXPECT_EQ(wav.fileType(), TrackData::FILE_WAVE);
    // Only the end of the name counts, and it needs the dot: "a.wav.raw" and "wav" are both raw.
    EXPECT_EQ(TrackData::fileTypeOf("a.wav.raw"), TrackData::FILE_RAW);
    EXPECT_EQ(TrackData::fileTypeOf("wav"), TrackData::FILE_RAW);
    TrackData silence(uint64_t(10));
    // Silence has no file, so callers must be ready for a null name.
    EXPECT_EQ(silence.fileName(), nullptr);
    EXPECT_TRUE(silence.sampleAddressed());
    TrackData fifo = TrackData::fifo(TrackData::MODE2, TrackData::SUBCHAN_RW, "/p", 10);
    EXPECT_EQ(fifo.kind(), TrackData::PIECE_FIFO);
    EXPECT_FALSE(fifo.sampleAddressed());

    struct Size {
        int mode, sub, size;
    } sizes[] = {
        { TrackData::MODE2_FORM2, TrackData::SUBCHAN_RW_RAW, 2420 },
        { TrackData::MODE1, TrackData::SUBCHAN_NONE, 2048 },
        { TrackData::AUDIO, TrackData::SUBCHAN_RW, 2448 },
        { TrackData::MODE0, TrackData::SUBCHAN_NONE, 2336 },
        { TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, 2048 },
        { TrackData::MODE2_RAW, TrackData::SUBCHAN_NONE, 2352 },
        { 9, TrackData::SUBCHAN_RW, 96 },
        { 9, TrackData::SUBCHAN_NONE, 0 },
    };
    // The size is that of the mode plus 96 for either kind of sub-channel data, as in 2324 + 96 =
    // 2420. An unknown mode adds 0, which leaves 96 or nothing.
    for (const Size& s : sizes)
        EXPECT_EQ(TrackData::blockSize(s.mode, s.sub), s.size) << s.mode << "/" << s.sub;
}

} // namespace

namespace
{

// Lengths are kept in 32 bits, so a larger file has to be refused and not cut down.
TEST(TrackData, RefusesDataFilesOver4GiB)
{
    TempDir dir;
    std::string big = dir.write("big.iso", "");
    // The size is chosen so that its lower 32 bits are 2048, exactly one mode 1 block. A truncated
    // length would look quite valid. The file takes hardly any disk space because nothing is
    // written to it.
    std::filesystem::resize_file(big, (uint64_t(1) << 32) + 2048); // sparse
    TrackData piece(TrackData::MODE1, TrackData::SUBCHAN_NONE, big.c_str(), 0, 0);
    LogCapture log;
    EXPECT_EQ(piece.determineLength(), 2);
    EXPECT_EQ(piece.length(), 0u) << "never truncated to 32 bits";
    EXPECT_TRUE(log.contains("Data file \"" + big + "\" is larger than 4 GiB.", logERR));
    // With a length that is neither 0 nor too long for the file, the size of the file is the only
    // reason left for check to refuse the piece.
    piece.setLength(2048);
    EXPECT_EQ(piece.check(1), 2);
    EXPECT_TRUE(log.contains("Track 1: Data file \"" + big + "\" is larger than 4 GiB.", logERR));
}

} // namespace
