// Fuzz target: the audio-CD burner's M3U and PLS reading.
#include "audiocd/Playlist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool pls : { false, true }) {
        CStringArray entries;
        ReadPlaylistText(reinterpret_cast<const char*>(data), size, pls, entries);
        // An M3U entry is a whole line with ".mp3" (a PLS entry is cut after its "=").
        for (int i = 0; !pls && i < entries.GetSize(); ++i)
            if (!std::strstr(entries[i], ".mp3"))
                std::abort();
    }
    return 0;
}
