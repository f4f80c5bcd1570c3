// The track readers' costs: MP3 information of a 10 MB file (with the bytes it reads, from
// /proc/self/io), the same for a file without any frame sync, and a 1000-entry PLS playlist.
#include "labelapp/tracks/Mp3Info.h"
#include "labelapp/tracks/Playlist.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace
{

namespace fs = std::filesystem;

// Bytes this process has read through read() and friends so far.
long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

class Files
{
public:
    Files()
    {
        folder_ = fs::temp_directory_path() / ("tracks-bench-" + std::to_string(std::random_device {}()));
        fs::create_directories(folder_);
        // 10 MB of 128 kbit/s, 44.1 kHz frames (417 bytes, header and silence), then a tag.
        std::string mp3;
        const char header[4] = { char(0xFF), char(0xFB), char(0x90), char(0x64) };
        while (mp3.size() < 10'000'000) {
            mp3.append(header, 4);
            mp3.append(413, '\0');
        }
        mp3 += "TAG" + std::string(125, 'x');
        write("frames.mp3", mp3);
        write("noise.mp3", std::string(10'000'000, '\x55'));
        std::string pls = "[playlist]\n";
        for (int i = 1; i <= 1000; ++i)
            pls += "File" + std::to_string(i) + "=Artist " + std::to_string(i) + "\\Album\\"
                + std::to_string(i) + " - A title of some length.mp3\nTitle" + std::to_string(i)
                + "=A title of some length\nLength" + std::to_string(i) + "=" + std::to_string(180 + i)
                + "\n";
        pls += "NumberOfEntries=1000\nVersion=2\n";
        write("list.pls", pls);
    }
    ~Files() { fs::remove_all(folder_); }
    std::string path(const char* name) const { return (folder_ / name).string(); }

private:
    void write(const char* name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    fs::path folder_;
};

const Files& files()
{
    static Files f;
    return f;
}

void mp3Info(benchmark::State& state, const char* name)
{
    const CString path(files().path(name));
    const long long before = bytesRead();
    for (auto _ : state) {
        CMp3Info info(path);
        benchmark::DoNotOptimize(info.m_nDuration);
    }
    state.counters["bytes_read"] = double(bytesRead() - before) / double(state.iterations());
}

void BM_Mp3Info10MB(benchmark::State& state)
{
    mp3Info(state, "frames.mp3");
}
BENCHMARK(BM_Mp3Info10MB);

// No sync word: the search gives up after 10001 positions.
void BM_Mp3InfoNoSync10MB(benchmark::State& state)
{
    mp3Info(state, "noise.mp3");
}
BENCHMARK(BM_Mp3InfoNoSync10MB);

void BM_Pls1000Entries(benchmark::State& state)
{
    const CString path(files().path("list.pls"));
    for (auto _ : state) {
        CPlaylist list;
        list.ReadPls(path);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.counters["entries"] = 1000;
}
BENCHMARK(BM_Pls1000Entries);

} // namespace
