// Fuzz target: the WAVE header test and the samples a track reads from such a file.
#include "engine/core/fuzz/QuietLog.h"
#include "engine/disc/TrackData.h"
#include "engine/disc/TrackDataReader.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    const char* path = InputFile::write(data, size, ".wav");
    if (!path)
        return 0;
    uint64_t header = 0, samples = 0;
    if (TrackData::waveLength(path, 0, &header, &samples) != 0)
        return 0;
    uint64_t counted = 0;
    TrackData::audioDataLength(path, 0, &counted);
    // Read what the header promises, as a track would (at most a few blocks).
    TrackData piece(path, 0, 0, samples < 588 * 4 ? samples : 588 * 4);
    TrackDataReader reader(&piece);
    if (reader.openData() == 0) {
        std::vector<uint8_t> buffer(588 * 4 * 4);
        reader.readData(buffer.data(), int64_t(piece.length()));
        reader.closeData();
    }
    return 0;
}
