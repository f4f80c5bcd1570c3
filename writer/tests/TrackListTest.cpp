/*
 * Checks the two stages of an audio disc: a list that accepts files and computes their sector
 * layout, and a preparation step that decodes the listed tracks to raw files in a temporary
 * folder. Input comes from ready-made audio files and from WAVE ramps written on the spot, whose
 * samples can be predicted from the frame number. The preparation tests take their tracks from a
 * filled list, because a track carries the stamp and frame count of its file as added. Raw output
 * is read as big-endian samples and compared with little-endian references.
 */
#include "writer/tracks/TrackList.h"
#include "writer/tracks/AudioPreparation.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

using namespace writer;
namespace fs = std::filesystem;

namespace
{

std::string made(const std::string& name)
{
    return std::string(AUDIO_MADE_DIR) + "/" + name;
}

// A 16-bit stereo 44.1 kHz WAVE file of `frames` frames of a ramp.
std::string writeWave(const testing_support::TempDir& dir, const std::string& name, uint32_t frames)
{
    std::string s;
    // Left holds the low 16 bits of the frame number, right their complement, low byte first.
    // Frame 1000 (0x03E8) becomes E8 03 17 FC. The ramp wraps after 65536 frames.
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t v : { i & 0xFFFF, ~i & 0xFFFF }) {
            s += char(v & 0xFF);
            s += char(v >> 8);
        }
    return writer_test::writeWaveSamples(dir, name, s);
}

// Decodes the byte order of the raw track files. The bytes go through uint8_t so that a negative
// char does not spread its sign into the high byte; an odd last byte is dropped.
std::vector<int16_t> bigEndianSamples(const std::string& bytes)
{
    std::vector<int16_t> v(bytes.size() / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) << 8 | uint8_t(bytes[2 * i + 1])));
    return v;
}

std::vector<int16_t> littleEndianSamples(const std::string& bytes)
{
    std::vector<int16_t> v(bytes.size() / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return v;
}

} // namespace

TEST(TrackList, TracksAreInsertedAndRemovedByOneBasedPosition)
{
    testing_support::TempDir dir;
    std::string a = writeWave(dir, "a.wav", 198450); // 4.5 s: 337.5 sectors
    std::string b = made("s16_44k_stereo.wav"); // 3 s: padded to 4 s
    std::string c = made("cbr_48k_stereo.mp3");
    TrackList list;
    // An insert position may run from 1 to count + 1, so an empty list takes 1 and refuses both 0
    // and 2.
    EXPECT_FALSE(list.insert(a, 0));
    EXPECT_FALSE(list.insert(a, 2));
    EXPECT_TRUE(list.insert(a, 1));
    EXPECT_TRUE(list.insert(b, 2));
    // Inserting at 1 moves the others back: the order is now c, a, b.
    EXPECT_TRUE(list.insert(c, 1));
    ASSERT_EQ(list.count(), 3);
    std::vector<TrackListing> listing = list.listing();
    EXPECT_EQ(listing[0].path, c);
    EXPECT_EQ(listing[1].path, a);
    EXPECT_EQ(listing[2].path, b);
    // A partial sector is rounded up: 198450 / 588 = 337.5 gives 338. The two shorter tracks get
    // the minimum of 300 sectors, 4 s at 75 sectors a second.
    EXPECT_EQ(listing[1].sectors, 338u);
    EXPECT_EQ(listing[2].sectors, 300u);
    EXPECT_EQ(listing[0].sectors, 300u);
    // A start is the sum of the lengths before it: 300 for the second track, 300 + 338 = 638 for
    // the third.
    EXPECT_EQ(listing[1].startSector, 300u);
    EXPECT_EQ(listing[2].startSector, 638u);
    EXPECT_EQ(listing[2].index, 3);
    EXPECT_EQ(listing[1].fileSize, fs::file_size(a));
    EXPECT_EQ(list.totalSectors(), 938u);
    EXPECT_EQ(list.tracks()[1].frames, 198450u);
    EXPECT_EQ(list.tracks()[0].format, audio::AudioFormat::Mp3);

    EXPECT_FALSE(list.remove(0));
    // With three tracks, 4 is a valid insert position but not a valid one to remove.
    EXPECT_FALSE(list.remove(4));
    EXPECT_TRUE(list.remove(1));
    EXPECT_EQ(list.listing()[0].path, a);
    EXPECT_EQ(list.totalSectors(), 638u);
}

TEST(TrackList, OnlyRegularAudioFilesAreTakenAndNoHundredthTrack)
{
    testing_support::TempDir dir;
    // A plain blocking open of a pipe without a writer would hang, so the insert has to refuse it
    // without waiting.
    ASSERT_EQ(mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.mp3"));
    std::string text = dir.write("text.wav", "not audio");
    TrackList list;
    struct Case {
        std::string path;
        audio::AudioFailure kind;
    } cases[] = {
        { dir.file("missing.mp3"), audio::AudioFailure::Open },
        { dir.file("pipe.wav"), audio::AudioFailure::Open },
        { dir.file("folder.mp3"), audio::AudioFailure::Open },
        { "/dev/zero", audio::AudioFailure::Format },
        { text, audio::AudioFailure::Format },
        { made("s16_44k_stereo.ref"), audio::AudioFailure::Format },
    };
    for (const Case& c : cases) {
        audio::AudioError error;
        EXPECT_FALSE(list.insert(c.path, 1, &error)) << c.path;
        EXPECT_EQ(error.kind, c.kind) << c.path;
    }
    EXPECT_EQ(list.count(), 0);

    // 100 frames are less than one sector, yet the track counts as 300, which the total below
    // relies on.
    std::string small = writeWave(dir, "small.wav", 100);
    for (int i = 0; i < kMaxTracks; ++i)
        ASSERT_TRUE(list.insert(small, i + 1));
    EXPECT_FALSE(list.insert(small, 1));
    EXPECT_EQ(list.count(), kMaxTracks);
    EXPECT_EQ(list.totalSectors(), uint64_t(kMaxTracks) * 300u);
}

TEST(AudioPreparation, TracksBecomePaddedRawAudioThatMatchesFfmpeg)
{
    testing_support::TempDir dir;
    std::string ramp = writeWave(dir, "ramp.wav", 198450);
    TrackList list;
    ASSERT_TRUE(list.insert(made("s16_44k_stereo.wav"), 1));
    ASSERT_TRUE(list.insert(made("cbr_48k_stereo.mp3"), 2));
    ASSERT_TRUE(list.insert(ramp, 3));
    std::string folder;
    {
        AudioPreparation preparation(list.tracks(), dir.path().string());
        ASSERT_EQ(preparation.run(), PrepareResult::Done) << preparation.failure().message;
        // Copied out because the check after the scope needs the path when the preparation is
        // gone.
        folder = preparation.folder();
        struct stat st {
        };
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(preparation.prepared().size(), 3u);

        const char* refs[] = { "s16_44k_stereo.ref", "cbr_48k_stereo.ref" };
        // Largest allowed difference per sample: the WAVE file must match exactly, the MP3 may be
        // off by one step.
        const int tolerance[] = { 0, 1 };
        for (int t = 0; t < 2; ++t) {
            const PreparedTrack& p = preparation.prepared()[size_t(t)];
            EXPECT_EQ(p.frames, kMinTrackFrames);
            std::string raw = testing_support::TempDir::read(p.rawPath);
            ASSERT_EQ(raw.size(), p.frames * 4);
            std::vector<int16_t> ours = bigEndianSamples(raw);
            std::vector<int16_t> ref = littleEndianSamples(testing_support::TempDir::read(made(refs[t])));
            // The reference has no padding. It must be shorter, both to keep the comparison inside
            // our samples and to leave a tail to test for silence.
            ASSERT_LT(ref.size(), ours.size());
            int worst = 0;
            for (size_t i = 0; i < ref.size(); ++i)
                worst = std::max(worst, std::abs(ours[i] - ref[i]));
            EXPECT_LE(worst, tolerance[t]) << refs[t];
            EXPECT_TRUE(std::all_of(
                ours.begin() + ptrdiff_t(ref.size()), ours.end(), [](int16_t v) { return v == 0; }));
        }
        const PreparedTrack& r = preparation.prepared()[2];
        // 198450 frames are padded to 198744, so the last 294 are silence.
        EXPECT_EQ(r.frames, 338u * 588u);
        std::vector<int16_t> ours = bigEndianSamples(testing_support::TempDir::read(r.rawPath));
        // Samples are interleaved: frame n has its left sample at 2 * n and its right one at 2 * n
        // + 1. Frame 198450 is the first one of padding.
        EXPECT_EQ(ours[2 * 1000], 1000);
        EXPECT_EQ(ours[2 * 1000 + 1], int16_t(~1000));
        EXPECT_EQ(ours[2 * 198450], 0);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(AudioPreparation, EveryWayOutRemovesTheFilesAndTellsTheFailure)
{
    testing_support::TempDir dir;
    std::string gone = writeWave(dir, "gone.wav", 50000);
    std::string changed = writeWave(dir, "changed.wav", 50000);
    std::string good = writeWave(dir, "good.wav", 50000);
    TrackList list;
    for (const std::string& p : { good, gone, changed })
        ASSERT_TRUE(list.insert(p, list.count() + 1));
    std::vector<Track> tracks = list.tracks();

    // Runs one preparation to its end and checks that its folder is gone afterwards. The kind and
    // file are compared just for a Failed result, so the cancelled case passes placeholders.
    auto runOn = [&](std::vector<Track> subset, PrepareResult expected, PrepareFailure::Kind kind,
                     const std::string& file, bool stop) {
        std::string folder;
        {
            AudioPreparation preparation(std::move(subset), dir.path().string());
            // Cancelling before run() must hold: start() does not clear the flag and returns
            // Cancelled before it makes a feed.
            if (stop)
                preparation.cancel();
            EXPECT_EQ(preparation.run(), expected) << file;
            folder = preparation.folder();
            if (expected == PrepareResult::Failed) {
                EXPECT_EQ(preparation.failure().kind, kind) << preparation.failure().message;
                EXPECT_EQ(preparation.failure().file, file);
            }
        }
        EXPECT_TRUE(folder.empty() || !fs::exists(folder));
    };
    // The tracks were copied while the files were intact, so the preparation meets a file that no
    // longer fits its stamp.
    fs::remove(gone);
    runOn({ tracks[0], tracks[1] }, PrepareResult::Failed, PrepareFailure::Opening, gone, false);
    // No longer the file added: a reading failure, as for the data disc's files.
    fs::resize_file(changed, 1000);
    runOn({ tracks[2] }, PrepareResult::Failed, PrepareFailure::Reading, changed, false);
    runOn({ tracks[0] }, PrepareResult::Cancelled, PrepareFailure::Decoding, "", true);

    // Temporary space running out.
    {
        // The padded track needs 300 * 588 * 4 = 705600 bytes, so the limit is hit partway through
        // the raw file.
        outside_test::FileSizeLimit limit(100000);
        AudioPreparation preparation({ tracks[0] }, dir.path().string());
        EXPECT_EQ(preparation.run(), PrepareResult::Failed);
        EXPECT_EQ(preparation.failure().kind, PrepareFailure::Writing);
        EXPECT_EQ(preparation.failure().file, preparation.folder() + "track01.raw");
    }

    // The folder cannot be made under a missing parent, so this failure comes from start(), before
    // any decoder runs.
    AudioPreparation nowhere({ tracks[0] }, dir.file("missing"));
    EXPECT_EQ(nowhere.run(), PrepareResult::Failed);
    EXPECT_EQ(nowhere.failure().kind, PrepareFailure::Writing);
    // Nothing is left behind in the parent folder.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.is_regular_file()) << e.path();
}
