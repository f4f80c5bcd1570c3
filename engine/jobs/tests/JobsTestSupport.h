#pragma once
// Shared pieces of the job tests: a small disc image (a raw audio file and a Mode 1 data
// file named by a toc file) and an engine object used from the test's own thread.
#include "engine/disc/Toc.h"
#include "engine/jobs/CdrEngine.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"
#include "testing/drive/FakeAspi.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace jobs_test
{

// Bytes of a pattern that differs from block to block and from file to file.
inline std::string pattern(size_t bytes, unsigned seed)
{
    std::string out(bytes, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 16);
    }
    return out;
}

// The 16-bit values of every 4-byte sample with their bytes exchanged.
inline std::string swapped(std::string bytes)
{
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// A toc file over an audio track of `audioBlocks` blocks and, when `dataBlocks` is not 0, a
// Mode 1 track of that many blocks.
class SmallImage
{
public:
    SmallImage(int audioBlocks, int dataBlocks)
    {
        audio = pattern(size_t(audioBlocks) * 2352, 1);
        data = pattern(size_t(dataBlocks) * 2048, 2);
        audioPath = dir.write("audio.raw", audio);
        std::string toc = dataBlocks ? "CD_ROM\n" : "CD_DA\n";
        toc += "TRACK AUDIO\nFILE \"audio.raw\" 0 " + std::to_string(audioBlocks * 588) + "\n";
        if (dataBlocks) {
            dataPath = dir.write("data.bin", data);
            toc += "TRACK MODE1\nDATAFILE \"data.bin\" " + std::to_string(dataBlocks * 2048) + "\n";
        }
        tocPath = dir.write("image.toc", toc);
    }

    std::unique_ptr<Toc> read() const { return std::unique_ptr<Toc>(Toc::read(tocPath.c_str())); }

    // Cuts a file down to `bytes` (after the toc was read: the image changed under the job).
    static void truncate(const std::string& path, size_t bytes) { std::filesystem::resize_file(path, bytes); }

    testing_support::TempDir dir;
    std::string audio;
    std::string data;
    std::string audioPath;
    std::string dataPath;
    std::string tocPath;
};

// An engine object on the test's thread; its reports go to `log`.
class TestEngine
{
public:
    TestEngine()
        : aspi(1)
    {
        aspi.addDevice(0, 0, 0, 5, "CDSUITE", "SIM CD-RW", "1.00");
        engine = std::make_unique<cdrEngine>(nullptr, nullptr, 0, 2);
        log.clear(); // what loading the SCSI layer said
    }

    FakeAspi aspi;
    testing_support::LogCapture log;
    std::unique_ptr<cdrEngine> engine;
};

inline std::vector<const testing_support::LogLine*> linesWith(
    const testing_support::LogCapture& log, const std::string& fragment)
{
    std::vector<const testing_support::LogLine*> out;
    for (const auto& l : log.lines)
        if (l.text.find(fragment) != std::string::npos)
            out.push_back(&l);
    return out;
}

} // namespace jobs_test
