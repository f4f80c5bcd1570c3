// Fuzz target: the audio-CD burner's M3U and PLS reading.
#include "audiocd/Playlist.h"
#include "platform/mfc/afxcoll.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool pls : { false, true }) {
        CStringArray entries;
        int skipped = 0;
        ReadPlaylistText(reinterpret_cast<const char*>(data), size, pls, entries, &skipped);
        // Every entry names an MP3 or WAVE file.
        for (int i = 0; i < entries.GetSize(); ++i)
            if (!IsAudioFileName(entries[i]))
                std::abort();
        if (skipped < 0)
            std::abort();
    }
    return 0;
}
