#pragma once
// The 600 MB tree of mixed files the writer's benchmarks build their layouts from.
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
        for (int i = 0; i < 50; ++i)
            writeFile(dir / ("note" + std::to_string(i) + ".txt"), 2048 + size_t((i * 7919) % 38000), seed++);
    }
}

} // namespace writer_bench
