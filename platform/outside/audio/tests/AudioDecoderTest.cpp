/*
 * Checks the whole decoder on files from AUDIO_MADE_DIR, many of them against reference decodes
 * stored beside them as raw 16-bit samples. decodeAll drains a decoder in fixed-size reads,
 * readReference loads the expected samples, and compare gives the largest and the rms difference
 * over the common length, so lengths are checked apart from it. Further tests cover refused files,
 * another output rate, and files that are damaged, cut, shrunk or swapped while open; those that
 * change a file work on copies in a temporary directory.
 */
#include "platform/outside/audio/AudioDecoder.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace audio;

namespace
{

std::string made(const std::string& name)
{
    return std::string(AUDIO_MADE_DIR) + "/" + name;
}

// Loads raw 16-bit samples in the machine's byte order. A file that cannot be opened gives an
// empty vector without an error, so a lost reference shows up as a length or equality failure in
// the caller; an odd last byte is dropped.
std::vector<int16_t> readReference(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Decodes the whole file at 44.1 kHz in reads of an awkward size.
std::vector<int16_t> decodeAll(AudioDecoder& decoder, size_t chunk = 1000)
{
    std::vector<int16_t> all;
    std::vector<int16_t> buffer(2 * chunk);
    for (;;) {
        int64_t n = decoder.read(buffer.data(), chunk);
        if (n <= 0) {
            // Only 0 is a proper end. A failure is recorded without stopping the test, and the
            // samples decoded so far are still returned.
            EXPECT_EQ(n, 0) << decoder.error().message;
            break;
        }
        all.insert(all.end(), buffer.begin(), buffer.begin() + 2 * n);
    }
    return all;
}

struct Difference {
    int max = 0;
    double rms = 0;
};

// Looks only at the samples both vectors have: surplus ones are ignored, and an empty input gives
// a difference of 0, so a match here says nothing about length.
Difference compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    Difference d;
    size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int diff = std::abs(int(a[i]) - int(b[i]));
        d.max = std::max(d.max, diff);
        sum += double(diff) * diff;
    }
    d.rms = n ? std::sqrt(sum / double(n)) : 0;
    return d;
}

struct PeerCase {
    const char* file;
    int maxDifference; // largest sample difference from ffmpeg's decode
    bool passesThrough;
};

} // namespace

TEST(AudioDecoder, AgreesWithFfmpegOnEverySampleTypeRateAndLayout)
{
    // Mono and stereo WAVE files at 44.1 kHz must match exactly; a rate change, a channel fold or
    // MP3 decoding may differ by 1 or 2 steps. Only the 16-bit stereo WAVE files already at 44.1
    // kHz are passed through.
    const PeerCase cases[] = {
        { "s16_44k_stereo.wav", 0, true },
        { "u8_44k_stereo.wav", 0, false },
        { "s16_44k_mono.wav", 0, false },
        { "s24_44k_stereo.wav", 0, false },
        { "ext_s24_44k_stereo.wav", 0, false },
        { "s32_44k_stereo.wav", 0, false },
        { "f32_44k_mono.wav", 0, false },
        { "f64_48k_stereo.wav", 1, false },
        { "s16_22k_mono.wav", 1, false },
        { "s16_48k_3ch.wav", 2, false },
        { "ext_s16_44k_51.wav", 1, false },
        { "streamed0_44k_stereo.wav", 0, true },
        { "cbr_44k_stereo.mp3", 1, false },
        { "vbr_44k_stereo.mp3", 1, false },
        { "id3_44k_stereo.mp3", 1, false },
        { "cbr_48k_stereo.mp3", 1, false },
        { "notag_44k_stereo.mp3", 1, false },
        { "mpeg2_22k_mono.mp3", 1, false },
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.file);
        AudioError error;
        auto decoder = AudioDecoder::openFile(made(c.file), kCdSampleRate, &error);
        ASSERT_TRUE(decoder) << error.message;
        // Drops the four characters of the extension: s16_44k_stereo.wav is checked against
        // s16_44k_stereo.ref, so a .wav and an .mp3 of the same stem would share one reference.
        std::string stem(c.file, std::strlen(c.file) - 4);
        std::vector<int16_t> reference = readReference(made(stem + ".ref"));
        std::vector<int16_t> ours = decodeAll(*decoder);
        EXPECT_EQ(ours.size(), 2 * decoder->outputFrames());
        EXPECT_EQ(ours.size(), reference.size());
        Difference d = compare(ours, reference);
        EXPECT_LE(d.max, c.maxDifference) << "rms " << d.rms;
        EXPECT_EQ(decoder->passesThrough(), c.passesThrough);
    }
}

TEST(AudioDecoder, Mp3AtTheDiscRateIsMpg123sOwnSixteenBitDecode)
{
    // Straight to 16 bits, gapless: the same samples as `mpg123 -s`, also for the file whose
    // encoder left no gapless tag and the one behind an ID3v2 tag.
    for (const char* stem :
        { "cbr_44k_stereo", "vbr_44k_stereo", "notag_44k_stereo", "id3_44k_stereo", "long_44k_stereo" }) {
        SCOPED_TRACE(stem);
        AudioError error;
        auto decoder = AudioDecoder::openFile(made(std::string(stem) + ".mp3"), kCdSampleRate, &error);
        ASSERT_TRUE(decoder) << error.message;
        EXPECT_FALSE(decoder->source().damagedFrames);
        EXPECT_FALSE(decoder->source().cutShort);
        const std::vector<int16_t> ours = decodeAll(*decoder, 1000);
        // No tolerance here. EXPECT_TRUE on the comparison keeps a failure from printing the long
        // sample vectors.
        EXPECT_TRUE(ours == readReference(made(std::string(stem) + ".m123")));
    }
}

TEST(AudioDecoder, DamagedAndCutMp3sDecodeWhatIsLeftWithoutTheEncoderDelay)
{
    const std::vector<int16_t> intact = readReference(made("long_44k_stereo.ref")); // ffmpeg
    const size_t second = 2 * 44100;
    const size_t frame = 2 * 1152;

    // 3,000 bytes overwritten at 15 s: the frames there are lost, the rest is decoded. Before
    // the damage the samples are the intact file's, from the first one (no encoder delay left
    // in); after it they are the intact file's whole frames later, to the last one (the padding
    // cut); ffmpeg's decode of the damaged file has about the same length.
    AudioError error;
    auto damaged = AudioDecoder::openFile(made("damaged_44k_stereo.mp3"), kCdSampleRate, &error);
    ASSERT_TRUE(damaged) << error.message;
    EXPECT_TRUE(damaged->source().damagedFrames);
    EXPECT_FALSE(damaged->source().cutShort);
    const std::vector<int16_t> ours = decodeAll(*damaged);
    ASSERT_EQ(ours.size(), 2 * damaged->outputFrames());
    // Without this, the unsigned subtraction below could wrap to a huge count.
    ASSERT_LT(ours.size(), intact.size());
    const size_t lost = intact.size() - ours.size();
    EXPECT_EQ(lost % frame, 0u) << lost / 2 << " samples";
    EXPECT_LE(lost / frame, 10u);
    // Stops at 14 s, ahead of the damage at 15 s; compare then ignores the rest of the intact
    // samples.
    const std::vector<int16_t> head(ours.begin(), ours.begin() + 14 * second);
    EXPECT_LE(compare(head, intact).max, 1);
    // Counted back from the end, since the lost frames shift everything after the damage by a
    // whole number of frames.
    const std::vector<int16_t> tail(ours.end() - 14 * second, ours.end());
    const std::vector<int16_t> intactTail(intact.end() - 14 * second, intact.end());
    EXPECT_LE(compare(tail, intactTail).max, 1);
    const std::vector<int16_t> peer = readReference(made("damaged_44k_stereo.ref"));
    EXPECT_LE(std::abs(double(ours.size()) - double(peer.size())), double(3 * frame));

    // The first half of the file: what it holds, as ffmpeg decodes it (its cut last frame too).
    auto half = AudioDecoder::openFile(made("half_44k_stereo.mp3"), kCdSampleRate, &error);
    ASSERT_TRUE(half) << error.message;
    EXPECT_FALSE(half->source().damagedFrames);
    EXPECT_TRUE(half->source().cutShort);
    const std::vector<int16_t> halfOurs = decodeAll(*half);
    const std::vector<int16_t> halfPeer = readReference(made("half_44k_stereo.ref"));
    EXPECT_EQ(halfOurs.size(), halfPeer.size());
    EXPECT_LE(compare(halfOurs, halfPeer).max, 1);
}

TEST(AudioDecoder, OtherOutputRatesKeepTheLengthExact)
{
    // The player asks for its sink's rate.
    AudioError error;
    auto decoder = AudioDecoder::openFile(made("s16_44k_stereo.wav"), 48000, &error);
    ASSERT_TRUE(decoder) << error.message;
    const uint64_t frames = decoder->source().frames;
    // Rounded to the nearest frame by adding half the divisor: 6 input frames would be 6.53 at 48
    // kHz, and (288000 + 22050) / 44100 gives 7.
    EXPECT_EQ(decoder->outputFrames(), (frames * 48000 + 22050) / 44100);
    EXPECT_FALSE(decoder->passesThrough());
    EXPECT_EQ(decodeAll(*decoder, 777).size(), 2 * decoder->outputFrames());
}

TEST(AudioDecoder, FilesThatAreNoAudioAreRefusedWithTheirReason)
{
    testing_support::TempDir dir;
    std::string text = dir.write("notes.wav", "this is not a wave file, just some text\n");
    std::string empty = dir.write("empty.mp3", "");
    std::string noise = dir.write("noise.mp3", std::string(3000, '\0'));
    std::string other = dir.write("song.ogg", "OggS");
    std::string upper = dir.file("COPY.WAV");
    std::filesystem::copy_file(made("s16_44k_stereo.wav"), upper);
    // Only the missing file is an Open failure here; the directory and /dev/zero, given without a
    // known extension, count as Format, while folder.wav and pipe.mp3 further down are expected to
    // fail with Open.
    struct Case {
        std::string path;
        AudioFailure kind;
    } cases[] = {
        { dir.file("missing.wav"), AudioFailure::Open },
        { dir.path().string() + "/", AudioFailure::Format },
        { "/dev/zero", AudioFailure::Format },
        { other, AudioFailure::Format },
        { text, AudioFailure::Format },
        { empty, AudioFailure::Format },
        { noise, AudioFailure::Format },
    };
    for (const Case& c : cases) {
        AudioError error;
        EXPECT_FALSE(AudioDecoder::openFile(c.path, kCdSampleRate, &error)) << c.path;
        EXPECT_EQ(error.kind, c.kind) << c.path << ": " << error.message;
        EXPECT_FALSE(error.message.empty());
        // These files are not expected to be recognised as the other format, so no hint may
        // appear; the misnamed ones below must give one.
        EXPECT_EQ(error.hint, "") << c.path;
    }
    // Named as the other kind: refused, with what the file is.
    const struct {
        const char* file;
        const char* hint;
    } misnamed[] = {
        { "mp3_named.wav", "the file is an MP3" },
        { "id3_mp3_named.wav", "the file is an MP3" },
        { "wav_named.mp3", "the file is a WAVE file" },
    };
    for (const auto& m : misnamed) {
        AudioError error;
        EXPECT_FALSE(AudioDecoder::openFile(made(m.file), kCdSampleRate, &error)) << m.file;
        EXPECT_EQ(error.kind, AudioFailure::Format) << m.file;
        EXPECT_EQ(error.hint, m.hint) << m.file << ": " << error.message;
    }
    // Special files are refused without blocking, whatever their name.
    std::filesystem::create_directory(dir.file("folder.wav"));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // decoder that opened it that way would hang the test.
    std::string fifo = dir.file("pipe.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : { dir.file("folder.wav"), fifo, std::string("/dev/null.wav") }) {
        AudioError error;
        EXPECT_FALSE(AudioDecoder::openFile(path, kCdSampleRate, &error)) << path;
        EXPECT_EQ(error.kind, AudioFailure::Open) << path;
    }
    // Extensions in capitals are the same formats.
    AudioError error;
    EXPECT_TRUE(AudioDecoder::openFile(upper, kCdSampleRate, &error)) << error.message;
}

TEST(AudioDecoder, AFileThatShrinksWhileDecodedFailsInsteadOfGivingSilence)
{
    testing_support::TempDir dir;
    for (const char* name : { "s16_44k_stereo.wav", "cbr_44k_stereo.mp3", "s16_22k_mono.wav" }) {
        SCOPED_TRACE(name);
        std::string copy = dir.file(name);
        std::filesystem::copy_file(made(name), copy, std::filesystem::copy_options::overwrite_existing);
        AudioError error;
        auto decoder = AudioDecoder::openFile(copy, kCdSampleRate, &error);
        ASSERT_TRUE(decoder) << error.message;
        // The decoder was opened on the full file, so half of the data behind its announced length
        // is now gone.
        std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 2);
        std::vector<int16_t> buffer(2 * 4096);
        int64_t n;
        uint64_t total = 0;
        while ((n = decoder->read(buffer.data(), 4096)) > 0)
            total += uint64_t(n);
        EXPECT_EQ(n, -1);
        EXPECT_LT(total, decoder->outputFrames());
        EXPECT_EQ(decoder->error().kind, AudioFailure::Decode) << decoder->error().message;
        // The failure has to stick: reading again must not resume or turn into a plain end.
        EXPECT_EQ(decoder->read(buffer.data(), 4096), -1);
    }
}

TEST(AudioDecoder, AFileWrittenOverOrReplacedWhileReadIsNoLongerTheOneOpened)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("song.mp3");
    std::filesystem::copy_file(made("cbr_44k_stereo.mp3"), path);
    // Kept so that the overwritten file can get its old time back; size and modification time
    // alone then cannot reveal the change.
    const auto modified = std::filesystem::last_write_time(path);
    std::vector<int16_t> buffer(2 * 4096);

    // Written over in place with bytes of the same size, its time set back.
    AudioError error;
    auto decoder = AudioDecoder::openFile(path, kCdSampleRate, &error);
    ASSERT_TRUE(decoder) << error.message;
    ASSERT_GT(decoder->read(buffer.data(), 4096), 0);
    std::string why;
    EXPECT_TRUE(decoder->sameFileAsOpened(&why)) << why;
    {
        // Opening with in and out together keeps the content, where out alone would truncate the
        // file. The block closes the stream, so its data is written before the old time is
        // restored.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(20000);
        file.write(std::string(3000, 'x').data(), 3000);
    }
    std::filesystem::last_write_time(path, modified);
    EXPECT_FALSE(decoder->sameFileAsOpened(&why));
    EXPECT_NE(why.find(path), std::string::npos) << why;

    // Another file put in its place under its name.
    decoder = AudioDecoder::openFile(path, kCdSampleRate, &error);
    ASSERT_TRUE(decoder) << error.message;
    EXPECT_TRUE(decoder->sameFileAsOpened(&why)) << why;
    std::filesystem::copy_file(path, dir.file("other.mp3"));
    // The copy has the same bytes, so comparing contents could not tell that another file now
    // stands under this name.
    std::filesystem::rename(dir.file("other.mp3"), path);
    EXPECT_FALSE(decoder->sameFileAsOpened(&why));
    EXPECT_NE(why.find(path), std::string::npos) << why;
}

TEST(AudioDecoder, CutFilesDecodeWhatTheyHold)
{
    for (const char* name : { "cut_44k_stereo.wav", "cut_44k_stereo.mp3" }) {
        AudioError error;
        auto decoder = AudioDecoder::openFile(made(name), kCdSampleRate, &error);
        ASSERT_TRUE(decoder) << name << ": " << error.message;
        // Rules out an empty decode, for which the length check below would hold trivially.
        EXPECT_GT(decoder->outputFrames(), 0u);
        // The announced length must be what the cut file holds, not what was there before the cut;
        // for the WAVE file parseWavHeader limits it to the bytes present.
        EXPECT_EQ(decodeAll(*decoder).size(), 2 * decoder->outputFrames()) << name;
    }
}
