// The decoder's speed: an hour of MP3 decoded to CD audio and written to a file, against one
// peer program doing the same from the same file: `mpg123 -w` for the 44.1 kHz half, one
// ffmpeg run with the soxr resampler for the 48 kHz half (decode and rate change in one
// process, as ours). Before a figure is printed the outputs are compared: the same length
// within one MP3 frame, and the same loudness second by second within 0.5 dB. The figures run
// the two sides alternately in CPU time (testing/bench/RatioFigure.h), 6 minutes a run.
#include "platform/outside/ChildProcess.h"
#include "platform/outside/audio/AudioDecoder.h"
#include "testing/bench/RatioFigure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

void run(const std::vector<std::string>& argv)
{
    if (!outside::RunChild(argv).succeeded()) {
        fprintf(stderr, "failed: %s\n", argv[0].c_str());
        std::exit(2);
    }
}

void decodeToFile(const std::string& mp3, const std::string& raw)
{
    audio::AudioError error;
    auto decoder = audio::AudioDecoder::openFile(mp3, audio::kCdSampleRate, &error);
    if (!decoder) {
        fprintf(stderr, "%s: %s\n", mp3.c_str(), error.message.c_str());
        std::exit(2);
    }
    FILE* out = std::fopen(raw.c_str(), "wb");
    std::vector<int16_t> buffer(2 * 8192);
    int64_t n;
    while ((n = decoder->read(buffer.data(), 8192)) > 0)
        std::fwrite(buffer.data(), 4, size_t(n), out);
    std::fclose(out);
    if (n < 0) {
        fprintf(stderr, "%s: %s\n", mp3.c_str(), decoder->error().message.c_str());
        std::exit(2);
    }
}

// 16-bit stereo samples of a raw file, or of a WAV file after its 44-byte header.
std::vector<int16_t> samplesOf(const std::string& path, size_t skip)
{
    std::vector<int16_t> samples;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, long(skip), SEEK_SET);
        int16_t block[8192];
        size_t n;
        while ((n = std::fread(block, 2, 8192, f)) > 0)
            samples.insert(samples.end(), block, block + n);
        std::fclose(f);
    }
    return samples;
}

// The outputs match: lengths within one frame, loudness per second within 0.5 dB.
bool sameAudio(const char* what, const std::vector<int16_t>& ours, const std::vector<int16_t>& peer)
{
    const size_t second = 2 * 44100;
    const double lengthGap = std::fabs(double(ours.size()) - double(peer.size())) / 2;
    if (lengthGap > 1152 || ours.size() < second) {
        printf("%-44s lengths differ: %zu and %zu samples\n", what, ours.size() / 2, peer.size() / 2);
        return false;
    }
    for (size_t at = 0; at + second <= std::min(ours.size(), peer.size()); at += second) {
        double a = 0, b = 0;
        for (size_t i = at; i < at + second; ++i) {
            a += double(ours[i]) * ours[i];
            b += double(peer[i]) * peer[i];
        }
        const double db = 10 * std::log10((a + 1) / (b + 1));
        if (std::fabs(db) > 0.5) {
            printf("%-44s second %zu differs by %.2f dB\n", what, at / second, db);
            return false;
        }
    }
    return true;
}

} // namespace

int main()
{
    auto dir = std::filesystem::temp_directory_path() / ("audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = [&](const char* name) { return (dir / name).string(); };
    run({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path("a.wav"), "synth", "360", "sine", "220-880",
        "pinknoise", "gain", "-6" });
    run({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", path("b.wav"), "synth", "360", "sine", "330-990",
        "pinknoise", "gain", "-6" });
    run({ "lame", "--quiet", "-b", "192", path("a.wav"), path("a.mp3") });
    run({ "lame", "--quiet", "-V", "2", path("b.wav"), path("b.mp3") });

    auto ours44 = [&] { decodeToFile(path("a.mp3"), path("ours44.raw")); };
    auto ref44 = [&] { run({ "mpg123", "-q", "-w", path("ref44.wav"), path("a.mp3") }); };
    auto ours48 = [&] { decodeToFile(path("b.mp3"), path("ours48.raw")); };
    auto ref48 = [&] {
        run({ "ffmpeg", "-v", "error", "-y", "-i", path("b.mp3"), "-af", "aresample=resampler=soxr", "-ar",
            "44100", "-f", "s16le", path("ref48.raw") });
    };
    ours44();
    ref44();
    ours48();
    ref48();
    const bool same = sameAudio("44.1 kHz output against mpg123", samplesOf(path("ours44.raw"), 0),
                          samplesOf(path("ref44.wav"), 44))
        && sameAudio("48 kHz output against ffmpeg", samplesOf(path("ours48.raw"), 0),
            samplesOf(path("ref48.raw"), 0));
    if (!same) {
        std::filesystem::remove_all(dir);
        return 1;
    }
    using bench_support::side;
    bench_support::compare(
        { "decode", "6 min of 44.1 kHz MP3 to CD audio / mpg123", bench_support::Clock::Cpu, 1.3 },
        side("ours", ours44), side("mpg123", ref44));
    bench_support::compare(
        { "decode", "6 min of 48 kHz MP3 to CD audio / ffmpeg+soxr", bench_support::Clock::Cpu, 1.3 },
        side("ours", ours48), side("ffmpeg", ref48));
    std::filesystem::remove_all(dir);
    return bench_support::exitStatus();
}
