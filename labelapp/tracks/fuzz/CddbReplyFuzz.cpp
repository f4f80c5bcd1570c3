// Fuzz target: what a CDDB server or proxy sends. The first byte picks the command (even:
// query, odd: read); the rest arrives in pieces of 1 to 64 bytes (picked by the first byte
// too) and the server closes. The bytes are also read as an xmcd record directly.
#include "labelapp/tracks/CddbClient.h"
#include "labelapp/tracks/tests/ScriptedSocket.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t piece = 1 + (data[0] >> 2) % 64;
    std::vector<cddb_script::Piece> pieces;
    for (size_t at = 0; at < reply.size(); at += piece)
        pieces.push_back({ 0, reply.substr(at, piece) });

    cddb_script::ScriptedClient client;
    client.connect = [&] { return std::make_unique<cddb_script::ScriptedSocket>(pieces, true); };
    CCddbSite site;
    site.m_strHost = "cddb.example.org";
    CCddbDiscInfo info;
    if (data[0] % 2 == 0) {
        CCddbToc toc;
        toc.Add(CCddbMsf(0, 2, 0));
        toc.Add(CCddbMsf(3, 10, 20));
        CCddbMatchArray matches;
        if (client.Query(site, 0x0c016602, toc, matches) != !matches.IsEmpty())
            __builtin_trap();
        for (INT_PTR i = 0; i < matches.GetSize(); ++i)
            if (matches[i].m_strCategory.SpanIncluding("abcdefghijklmnopqrstuvwxyz")
                != matches[i].m_strCategory)
                __builtin_trap();
    } else {
        client.Read(site, "rock", 0x0c016602, info);
    }
    client.ParseXmcd(CString(reply), info);
    if (info.m_titles.GetSize() > 99 || info.m_extt.GetSize() > 99)
        __builtin_trap();
    return 0;
}
