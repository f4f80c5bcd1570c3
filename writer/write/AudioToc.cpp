/*
 * Describes the audio disc to the engine: a streamed piece for each prepared track, then the
 * optional text. The table takes its sources from the preparation, which must have been started
 * before. Titles pass through latin1() on their way into the text items.
 */
#include "writer/write/AudioToc.h"

namespace writer
{

namespace
{

constexpr int kEnglish = 0x09;

void addText(Toc& toc, int track, const std::string& title)
{
    toc.addCdTextItem(track, new CdTextItem(CdTextItem::TITLE, 0, latin1(title).c_str()));
    toc.addCdTextItem(track, new CdTextItem(CdTextItem::PERFORMER, 0, ""));
}

} // namespace

std::string trackTitle(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes, so "a.b.mp3" gives "a.b"; a name whose only dot comes first,
    // such as ".mp3", stays whole.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string latin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = (unsigned char)utf8[i++];
        if (c < 0x80) {
            out += c >= 0x20 ? char(c) : '?';
            continue;
        }
        unsigned code = 0;
        // Only two-byte sequences can reach 0xFF: 0xC3 0xA9 gives 0xE9. Longer ones leave the code
        // at 0.
        if ((c & 0xE0) == 0xC0 && i < utf8.size() && ((unsigned char)utf8[i] & 0xC0) == 0x80)
            code = ((c & 0x1Fu) << 6) | ((unsigned char)utf8[i] & 0x3Fu);
        while (i < utf8.size() && ((unsigned char)utf8[i] & 0xC0) == 0x80)
            ++i; // the rest of the character
        // One "?" stands for a whole character. Codes below 0x80 are refused too, as they come
        // from overlong or broken sequences.
        out += code >= 0x80 && code <= 0xFF ? char(code) : '?';
    }
    return out;
}

void buildAudioToc(
    const AudioPreparation& preparation, const AudioText& text, Toc& toc, std::vector<long>& trackBlocks)
{
    toc.setDiscType(Toc::CD_DA);
    trackBlocks.clear();
    const std::vector<PreparedTrack>& tracks = preparation.prepared();
    for (size_t i = 0; i < tracks.size(); ++i) {
        ::Track track(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        track.appendPiece(TrackData::streamed(
            TrackData::AUDIO, TrackData::SUBCHAN_NONE, preparation.source(i), tracks[i].frames));
        toc.appendTrack(&track);
        trackBlocks.push_back(long(tracks[i].frames / kFramesPerSector));
    }
    // Without an album title the track titles are dropped as well.
    if (text.album.empty())
        return;
    toc.setCdTextLanguage(0, kEnglish);
    addText(toc, 0, text.album);
    // Item number 0 is the disc, so tracks count from 1. A missing title becomes an empty one.
    for (size_t i = 0; i < tracks.size(); ++i)
        addText(toc, int(i + 1), i < text.titles.size() ? text.titles[i] : std::string());
}

} // namespace writer
