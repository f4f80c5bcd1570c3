// Audio discs written by the control on a simulated recorder: the samples on the disc against
// the WAVE files' own, the events of the write, and the ends of a preparation.
#include "WriterBurn.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include "platform/aspi/sim/CueExport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace writer;
using namespace writer_test;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace
{

// The sample bytes of a 16-bit stereo 44.1 kHz WAVE file of `frames` frames.
std::string waveSamples(uint32_t frames, unsigned seed)
{
    return content(size_t(frames) * 4, seed);
}

// The disc's audio from `lba` on, `bytes` long.
std::string discAudio(aspi::sim::SimDevice& drive, int lba, size_t bytes)
{
    std::string out;
    for (int block = lba; out.size() < bytes; ++block) {
        const std::vector<uint8_t> b = testing_support::storedBlock(drive, block);
        out.append(reinterpret_cast<const char*>(b.data()), 2352);
    }
    out.resize(bytes);
    return out;
}

// A fixture made by the audio decoder's fixture script (its x.ref is ffmpeg's decode of x).
std::string made(const std::string& name)
{
    return std::string(AUDIO_MADE_DIR) + "/" + name;
}

// The largest difference between two runs of 16-bit little-endian samples.
int worstDifference(const std::string& a, const std::string& b)
{
    int worst = 0;
    for (size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
        const int x = int16_t(uint16_t(uint8_t(a[i]) | uint8_t(a[i + 1]) << 8));
        const int y = int16_t(uint16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8));
        worst = std::max(worst, std::abs(x - y));
    }
    return worst;
}

} // namespace

TEST(AudioBurn, Mp3TracksOnTheDiscMatchFfmpegsDecode)
{
    TempDir dir;
    WriterBurn burn;
    burn.control->SetWriteMode(0);
    // At the disc's rate, and resampled from 48 kHz.
    const std::vector<std::string> names { "cbr_44k_stereo", "cbr_48k_stereo" };
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(burn.control->InsertTrack(made(names[i] + ".mp3").c_str(), SHORT(i + 1)), TRUE);
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    ASSERT_EQ(burn.sink.events.back().id, WriterEventId::WriteComplete);

    const aspi::sim::Disc disc = burn.drive().disc();
    ASSERT_EQ(disc.tracks.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string ref = TempDir::read(made(names[i] + ".ref"));
        ASSERT_GT(ref.size(), 44100u * 4 * 2);
        const std::string ours = discAudio(burn.drive(), int(disc.tracks[i].start), ref.size());
        EXPECT_LE(worstDifference(ours, ref), 1);
    }

    // cd-info reads the disc's export as an audio CD of two tracks.
    const std::string cue = dir.file("disc.cue"), bin = dir.file("disc.bin");
    std::string error;
    ASSERT_TRUE(aspi::sim::exportCueBin(burn.drive().image(), cue, bin, error)) << error;
    bool ok = false;
    const std::string info = capture(
        { "cd-info", "--no-header", "--no-device-info", "--no-disc-mode", "--no-cddb", "--cue-file", cue },
        &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_NE(info.find("CD-ROM Track List (1 - 2)"), std::string::npos) << info;
    for (size_t i = 0; i < names.size(); ++i) {
        char row[32];
        std::snprintf(row, sizeof row, "%06d audio", int(disc.tracks[i].start));
        EXPECT_NE(info.find(row), std::string::npos) << row << "\n" << info;
    }
}

TEST(AudioBurn, WaveTracksReachTheDiscBitExactAndBackToBack)
{
    TempDir dir;
    WriterBurn burn;
    const std::string one = waveSamples(5 * 44100 + 300, 1), two = waveSamples(44100, 2); // 1 s: padded
    burn.control->SetWriteMode(0);
    ASSERT_EQ(burn.control->InsertTrack(writeWaveSamples(dir, "one.wav", one).c_str(), 1), TRUE);
    ASSERT_EQ(burn.control->InsertTrack(writeWaveSamples(dir, "two.wav", two).c_str(), 2), TRUE);
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(withoutProgress(burn.sink.events),
        (std::vector<int> { kPreparing, kTrackStart, kClosingTrack, kTrackStart, kClosingTrack,
            kClosingSession, kComplete }));

    const aspi::sim::Disc disc = burn.drive().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[0].start, 0);
    const int oneSectors = (5 * 44100 + 300 + 587) / 588;
    EXPECT_EQ(disc.tracks[1].start, oneSectors); // no gap between the tracks
    EXPECT_EQ(discAudio(burn.drive(), 0, one.size()), one);
    EXPECT_EQ(discAudio(burn.drive(), oneSectors, two.size()), two);
    // Padding is silence.
    EXPECT_EQ(discAudio(burn.drive(), oneSectors, 4 * 44100 * 4).substr(two.size()),
        std::string(3 * 44100 * 4, '\0'));
}

TEST(AudioBurn, PreparationEndsCancelledOrFailed)
{
    TempDir dir;
    WriterBurn burn;
    burn.control->SetWriteMode(0);
    const std::string wave = writeWaveSamples(dir, "long.wav", waveSamples(60 * 44100, 3));
    ASSERT_EQ(burn.control->InsertTrack(wave.c_str(), 1), TRUE);

    // Abort while preparing.
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    EXPECT_EQ(burn.control->AbortWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(ids(burn.sink.events), (std::vector<int> { kPreparing, kCancelled }));

    // A source that changed since it was added.
    burn.sink.events.clear();
    writeWaveSamples(dir, "long.wav", waveSamples(50 * 44100, 3));
    ASSERT_EQ(burn.control->StartWrite(), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    EXPECT_EQ(ids(burn.sink.events), (std::vector<int> { kPreparing, kFileError, kError }));
    EXPECT_EQ(burn.sink.events[1].file, wave);
    EXPECT_EQ(burn.drive().disc().tracks.size(), 0u);
}

TEST(AudioBurn, ATrackFailingWhileTheDiscIsWrittenEndsTheWriteWithItsFileError)
{
    // The write job reads the first track (4 s) while the second is decoded, whose temporary file
    // outgrows the limit before the ring (10 s) is full, so the drive is never written to and
    // never fails itself.
    TempDir dir;
    WriterBurn burn;
    burn.control->SetWriteMode(0);
    ASSERT_EQ(burn.control->InsertTrack(writeWaveSamples(dir, "short.wav", waveSamples(44100, 5)).c_str(), 1),
        TRUE);
    ASSERT_EQ(
        burn.control->InsertTrack(writeWaveSamples(dir, "long.wav", waveSamples(20 * 44100, 6)).c_str(), 2),
        TRUE);
    {
        outside_test::FileSizeLimit limit(900000);
        ASSERT_EQ(burn.control->StartWrite(), TRUE);
        ASSERT_TRUE(burn.waitEnd());
    }
    const std::vector<WriterEvent>& events = burn.sink.events;
    ASSERT_GE(events.size(), 3u);
    const WriterEvent& file = events[events.size() - 2];
    EXPECT_EQ(file.id, WriterEventId::FileError);
    EXPECT_EQ(file.first, 2); // writing
    EXPECT_EQ(fs::path(file.file).filename(), "track02.raw");
    EXPECT_EQ(events.back().id, WriterEventId::WriteError);
    EXPECT_EQ(events.back().second, 1000);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                  [](const WriterEvent& e) { return e.id == WriterEventId::FileError; }),
        1);
}

TEST(AudioBurn, TheControlGoesWhilePreparingOrWriting)
{
    TempDir dir;
    const std::string wave = writeWaveSamples(dir, "long.wav", waveSamples(30 * 44100, 4));
    for (const WriterEventId at : { WriterEventId::WritePreparing, WriterEventId::WriteProgress }) {
        WriterBurn burn;
        burn.control->SetWriteMode(0);
        ASSERT_EQ(burn.control->InsertTrack(wave.c_str(), 1), TRUE);
        ASSERT_EQ(burn.control->StartWrite(), TRUE);
        ASSERT_TRUE(pumpUntil([&] { return !burn.sink.events.empty() && burn.sink.events.back().id == at; }));
        const size_t seen = burn.sink.events.size();
        burn.control.reset();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        EXPECT_EQ(burn.sink.events.size(), seen);
    }
}

TEST(AudioBurn, AnAlbumTitleIsWrittenAsCdText)
{
    // The TITLE texts of the lead-in's CD-TEXT packs: the disc's, then each track's.
    auto titles = [](const aspi::sim::Disc& disc) {
        std::string text;
        const auto& packs = disc.sessions.at(0).cdText;
        for (size_t p = 0; p + 18 <= packs.size(); p += 18)
            if (packs[p] == 0x80)
                text.append(reinterpret_cast<const char*>(&packs[p + 4]), 12);
        std::vector<std::string> out;
        for (size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos && end > start;
             start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    };
    struct Case {
        const char* name;
        std::string album;
        std::vector<std::string> titles;
    };
    for (const Case& c : { Case { "none", "", {} },
             Case { "album", "Best of \xE2\x98\x85 \xC3\x84rger",
                 { "Best of ? \xC4rger", "\xDCnder", "two" } } }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriterBurn burn;
        burn.control->SetWriteMode(0);
        burn.control->SetTextOption16(c.album);
        ASSERT_EQ(burn.control->InsertTrack(
                      writeWaveSamples(dir, "\xC3\x9Cnder.wav", waveSamples(44100, 1)).c_str(), 1),
            TRUE);
        ASSERT_EQ(
            burn.control->InsertTrack(writeWaveSamples(dir, "two.wav", waveSamples(44100, 2)).c_str(), 2),
            TRUE);
        ASSERT_EQ(burn.control->StartWrite(), TRUE);
        ASSERT_TRUE(burn.waitEnd());
        EXPECT_EQ(burn.sink.events.back().id, WriterEventId::WriteComplete);
        EXPECT_EQ(titles(burn.drive().disc()), c.titles);
    }
}
