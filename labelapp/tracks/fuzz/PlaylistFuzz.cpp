// Fuzz target: the playlist readers. The first byte picks PLS (even) or M3U (odd); the rest is
// the playlist.
#include "labelapp/tracks/Playlist.h"

#include "platform/mfc/afxfile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CPlaylist list;
    if (data[0] % 2 == 0)
        list.ReadPls(file, "/music/lists/list.pls");
    else
        list.ReadM3u(file, "C:\\music\\list.m3u");
    for (int i = 0; i < list.GetCount(); ++i) {
        const CPlaylistEntry& e = list.GetEntry(i);
        // Paths and titles keep 259 bytes (a title read as Latin-1 takes up to two per byte);
        // times are never negative.
        if (e.m_strPath.GetLength() > CPlaylist::kMaxText || e.m_strPath.IsEmpty()
            || e.m_strTitle.GetLength() > 2 * CPlaylist::kMaxText || e.m_strPath.Find('\n') >= 0
            || e.m_strTime.Find('-') >= 0)
            __builtin_trap();
    }
    return 0;
}
