// Fuzz target: the reply parser. The input is what a server sends: it is cut into lines as it
// arrives, then read as the client reads a reply (response line, match list or record), and the
// record is added to a toc as CD-TEXT. The first line is also read as a server list.
#include "engine/cddb/CddbProtocol.h"
#include "engine/disc/Toc.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> receiveLines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    std::string buffer;
    std::string line;
    const size_t chunk = 7;
    for (size_t at = 0; at < size; at += chunk) {
        buffer.append(reinterpret_cast<const char*>(data) + at, std::min(chunk, size - at));
        while (takeCddbLine(&buffer, false, &line))
            lines.push_back(line);
    }
    while (takeCddbLine(&buffer, true, &line))
        lines.push_back(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines = receiveLines(data, size);
    if (!lines.empty())
        for (const std::string& item : splitCddbServerList(lines[0].c_str())) {
            CddbServer server;
            parseCddbServer(item, &server);
        }

    size_t i = 0;
    while (i < lines.size() && !isCddbResponseLine(lines[i]))
        ++i;
    std::vector<CddbMatch> matches;
    if (i < lines.size()) {
        const std::string& response = lines[i++];
        CddbMatch match;
        if (response[2] == '0' && parseCddbMatch(response.substr(3), true, &match))
            matches.push_back(match);
        if (response[2] == '1') {
            for (; i < lines.size() && lines[i] != "."; ++i)
                if (parseCddbMatch(lines[i], false, &match))
                    matches.push_back(match);
            ++i;
        }
    }

    CddbRecordParser parser(3);
    for (; i < lines.size(); ++i)
        if (parser.addLine(lines[i]) == CddbRecordParser::END)
            break;
    Toc toc;
    for (int t = 0; t < 3; ++t) {
        Track track(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        track.appendPiece(TrackData(uint64_t(4500) * 588));
        toc.appendTrack(&track);
    }
    addCddbEntryToToc(&toc, parser.entry(matches.empty() ? "rock" : matches.front().category));
    toc.checkCdTextData();
    std::ostringstream out;
    toc.print(out);
    return 0;
}
