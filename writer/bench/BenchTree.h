/*
 * Writes the benchmarks' input files to disk with contents and sizes computed from fixed seeds and
 * counters, so each run gets the same tree. The mixed tree gives each file its own seed and
 * generates its bytes in blocks; the tree of small files cuts its contents from one shared buffer,
 * which spares generating bytes for each of them.
 */
#pragma once
// The trees the writer's benchmarks build their layouts from: 600 MB of mixed files, and
// 200,000 small files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace writer_bench
{

inline void writeFile(const std::filesystem::path& path, size_t size, unsigned seed)
{
    std::vector<uint32_t> block(65536 / 4);
    std::ofstream out(path, std::ios::binary);
    while (size > 0) {
        // The generator runs on from block to block, so a long file does not repeat its first 64
        // KiB; unsigned overflow simply wraps.
        for (uint32_t& v : block)
            v = seed = seed * 1664525u + 1013904223u;
        size_t n = std::min(size, block.size() * 4);
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
        size -= n;
    }
}

// 600 MB: 5 files of 60 MB, 250 of 1 MB in 10 folders, 2500 of 2 to 40 KB in 50 folders.
inline void makeTree(const std::filesystem::path& root)
{
    unsigned seed = 1;
    std::filesystem::create_directories(root / "video");
    for (int i = 0; i < 5; ++i)
        writeFile(root / "video" / ("movie" + std::to_string(i) + ".mpg"), 60u << 20, seed++);
    for (int d = 0; d < 10; ++d) {
        std::filesystem::path dir = root / "music" / ("album " + std::to_string(d));
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 25; ++i)
            writeFile(dir / ("track " + std::to_string(i) + ".mp3"), 1u << 20, seed++);
    }
    for (int d = 0; d < 50; ++d) {
        std::filesystem::path dir
            = root / "docs" / ("folder" + std::to_string(d / 10)) / ("sub" + std::to_string(d));
        std::filesystem::create_directories(dir);
        // Sizes depend on i alone, so each folder holds the same mix: note0 has 2048 bytes, note1
        // 9967, and none exceeds 40047.
        for (int i = 0; i < 50; ++i)
            writeFile(dir / ("note" + std::to_string(i) + ".txt"), 2048 + size_t((i * 7919) % 38000), seed++);
    }
}

// 200,000 files of 0 to 2 KB (about 200 MB), 100 to a folder, in 2,000 folders under 20.
inline void makeManyFilesTree(const std::filesystem::path& root)
{
    std::vector<char> bytes(4096);
    unsigned seed = 7;
    for (char& c : bytes)
        c = char('a' + (seed = seed * 1664525u + 1013904223u) % 26);
    size_t k = 0;
    for (int top = 0; top < 20; ++top)
        for (int d = 0; d < 100; ++d) {
            const std::filesystem::path dir
                = root / ("top" + std::to_string(top)) / ("folder" + std::to_string(d));
            std::filesystem::create_directories(dir);
            for (int i = 0; i < 100; ++i, ++k) {
                std::ofstream out(dir / ("file" + std::to_string(i) + ".txt"), std::ios::binary);
                // Offset and length are each at most 2047, so the slice ends within the 4096
                // bytes. k runs on across folders: file 0 is empty, file 1 takes 1775 bytes from
                // offset 1.
                out.write(bytes.data() + k % 2048, std::streamsize((k * 7919) % 2048));
            }
        }
}

} // namespace writer_bench
