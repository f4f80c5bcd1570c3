// The decoder's speed: an hour of MP3 decoded to CD audio and written to a file, against
// `mpg123 -w` on the same files (plus sox's high-quality rate change where the file is not
// at 44.1 kHz). Half the hour is at 44.1 kHz, half at 48 kHz.
#include "platform/outside/ChildProcess.h"
#include "platform/outside/audio/AudioDecoder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr int kRepeats = 5; // 5 x 6 minutes per rate
int failures = 0;

double seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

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

void report(const char* what, double ours, double reference, double goal)
{
    double ratio = ours / reference;
    bool met = ratio <= goal;
    if (!met)
        ++failures;
    printf("%-44s ours %7.2f s  reference %7.2f s  ratio %5.2f  goal <= %.2f  %s\n", what, ours, reference,
        ratio, goal, met ? "met" : "NOT MET");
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

    double ours44 = 0, ours48 = 0, ref44 = 0, ref48 = 0;
    for (int i = 0; i < kRepeats; ++i) {
        ours44 += seconds([&] { decodeToFile(path("a.mp3"), path("ours.raw")); });
        ref44 += seconds([&] { run({ "mpg123", "-q", "-w", path("ref.wav"), path("a.mp3") }); });
        ours48 += seconds([&] { decodeToFile(path("b.mp3"), path("ours.raw")); });
        ref48 += seconds([&] {
            run({ "mpg123", "-q", "-w", path("ref.wav"), path("b.mp3") });
            run({ "sox", path("ref.wav"), path("ref44.wav"), "rate", "-h", "44100" });
        });
    }
    report("30 min of 44.1 kHz MP3 to CD audio", ours44, ref44, 1.3);
    report("30 min of 48 kHz MP3 to CD audio (resampled)", ours48, ref48, 1.3);
    std::filesystem::remove_all(dir);
    return failures ? 1 : 0;
}
