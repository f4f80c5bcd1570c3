/*
 * Keeps the layout of a simulated disc, answers questions about it and turns it into text and
 * back. Ranges are half-open: a first block, then the first block after. serialize writes a line
 * for each session and track, and parse reads the lines back with the small text helpers, then
 * checks the whole layout before handing it over. The lookups test nothing themselves, so a Disc
 * built by other code must keep the order that parse enforces.
 */
#include "platform/aspi/sim/Disc.h"

#include "platform/aspi/sim/Codec.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace aspi::sim
{

namespace
{

std::string msfText(int lba)
{
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", m, s, f);
    return text;
}

// The extra %c catches trailing text: "97:26:66x" gives four conversions instead of three and is
// refused. lba is set only on success.
bool parseMsf(const std::string& text, int& lba)
{
    int m, s, f;
    char tail;
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &m, &s, &f, &tail) != 3 || m < 0 || m > 99 || s < 0 || s > 59
        || f < 0 || f > 74)
        return false;
    lba = msfToLba(m, s, f);
    return true;
}

// Base 0 makes strtol read decimal, 0x hexadecimal and, after a leading 0, octal, so "010" is 8. A
// number with other text behind it is refused, and value is left alone on failure.
bool parseInt(const std::string& text, int& value, int low, int high)
{
    // strtol would read an empty text as 0 with nothing left over, which could pass the range
    // test.
    if (text.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (*end || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool digits(const std::string& s, size_t n)
{
    if (s.size() != n)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isrcValid(const std::string& s)
{
    if (s.size() != 12)
        return false;
    for (size_t i = 0; i < 12; ++i) {
        char c = s[i];
        bool digit = c >= '0' && c <= '9', upper = c >= 'A' && c <= 'Z';
        if (i < 5 ? !(digit || upper) : !digit)
            return false;
    }
    return true;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

// Reads only what hex writes: "1f" is 31, but "1F" is refused. An empty text succeeds and gives no
// bytes.
bool unhex(const std::string& s, std::vector<uint8_t>& out)
{
    if (s.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        auto v = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        int hi = v(s[i]), lo = v(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

// key=value words after the first two words of a line.
std::map<std::string, std::string> fields(std::istringstream& in)
{
    std::map<std::string, std::string> f;
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        if (eq != std::string::npos)
            f[word.substr(0, eq)] = word.substr(eq + 1);
        else
            f[word] = "";
    }
    return f;
}

} // namespace

// A spoilt last session keeps the disc at 1 even when closed is set. The blank test must come
// before sessions.back(), which needs at least one session.
int Disc::status() const
{
    if (media == Media::Rom)
        return 2;
    if (blank())
        return 0;
    return closed && sessions.back().complete ? 2 : 1;
}

bool Disc::appendable() const
{
    if (media == Media::Rom)
        return false;
    return blank() || (!closed && sessions.back().complete);
}

int Disc::nextLeadIn() const
{
    return blank() ? atip.leadInStart : sessions.back().leadOut + sessions.back().leadOutLength;
}

// A blank disc begins with the 150 blocks before LBA 0. A later session first gets a lead-in of
// 4500 blocks, one minute at 75 a second: a lead-out at 10000 with length 6750 puts the lead-in at
// 16750 and the program start at 21250.
int Disc::nextProgramStart() const
{
    return blank() ? -150 : nextLeadIn() + 4500;
}

const Track* Disc::trackAt(int lba) const
{
    for (const Track& t : tracks)
        if (lba >= t.pregap && lba < t.end)
            return &t;
    return nullptr;
}

const Session* Disc::session(int number) const
{
    for (const Session& s : sessions)
        if (s.number == number)
            return &s;
    return nullptr;
}

int Disc::lastReadable() const
{
    return tracks.empty() ? -1 : tracks.back().end - 1;
}

// The keys here must match those in parse. Optional values are left out when empty, because parse
// refuses an empty mcn or isrc, and a missing atip-a1 line is what records that speedsValid is
// false.
std::string Disc::serialize() const
{
    std::ostringstream out;
    out << "media " << (media == Media::CdRw ? "cdrw" : media == Media::Rom ? "rom" : "cdr") << "\n";
    out << "atip-lead-in " << msfText(atip.leadInStart) << "\n";
    out << "atip-lead-out " << msfText(atip.lastLeadOut) << "\n";
    if (atip.speedsValid)
        out << "atip-a1 " << int(atip.a1) << "\n";
    out << "closed " << (closed ? 1 : 0) << "\n";
    for (const Session& s : sessions) {
        out << "session " << s.number << " lead-in=" << s.leadIn << " lead-out=" << s.leadOut
            << " lead-out-length=" << s.leadOutLength << " disc-type=" << s.discType
            << " complete=" << (s.complete ? 1 : 0);
        if (!s.mcn.empty())
            out << " mcn=" << s.mcn;
        if (!s.cdText.empty())
            out << " cd-text=" << hex(s.cdText);
        out << "\n";
    }
    for (const Track& t : tracks) {
        out << "track " << t.number << " session=" << t.session << " control=" << t.control
            << " mode=" << t.mode << " pregap=" << t.pregap << " start=" << t.start << " end=" << t.end;
        if (!t.indexes.empty()) {
            out << " indexes=";
            for (size_t i = 0; i < t.indexes.size(); ++i)
                out << (i ? "," : "") << t.indexes[i];
        }
        if (!t.isrc.empty())
            out << " isrc=" << t.isrc;
        out << "\n";
    }
    return out.str();
}

// Fills a local Disc and copies it out after the last check, so a failure leaves the caller's disc
// as it was. Session and track lines may be mixed, as the checks between them wait until the whole
// text is read.
bool Disc::parse(const std::string& text, Disc& disc, std::string& error)
{
    Disc d;
    bool haveMedia = false;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    constexpr int kLow = -460000, kHigh = 460000;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string key, value;
        in >> key;
        if (key == "media") {
            in >> value;
            if (value != "cdr" && value != "cdrw" && value != "rom")
                return fail("unknown media '" + value + "'");
            d.media = value == "cdrw" ? Media::CdRw : value == "rom" ? Media::Rom : Media::CdR;
            haveMedia = true;
        } else if (key == "atip-lead-in" || key == "atip-lead-out") {
            in >> value;
            int lba;
            if (!parseMsf(value, lba))
                return fail("bad time '" + value + "'");
            (key == "atip-lead-in" ? d.atip.leadInStart : d.atip.lastLeadOut) = lba;
        } else if (key == "atip-a1") {
            in >> value;
            int a1;
            if (!parseInt(value, a1, 0, 255))
                return fail("bad A1 value");
            d.atip.a1 = static_cast<uint8_t>(a1);
            d.atip.speedsValid = true;
        } else if (key == "closed") {
            in >> value;
            d.closed = value == "1";
        } else if (key == "session") {
            Session s;
            in >> value;
            if (!parseInt(value, s.number, 1, 99))
                return fail("bad session number");
            auto f = fields(in);
            int complete = 1;
            // Looking up a missing key yields an empty value, which parseInt refuses, so all five
            // fields are required.
            if (!parseInt(f["lead-in"], s.leadIn, kLow, kHigh)
                || !parseInt(f["lead-out"], s.leadOut, kLow, kHigh)
                || !parseInt(f["lead-out-length"], s.leadOutLength, 0, 20000)
                || !parseInt(f["disc-type"], s.discType, 0, 255) || !parseInt(f["complete"], complete, 0, 1))
                return fail("bad session fields");
            s.complete = complete;
            if (f.count("mcn") && !digits(s.mcn = f["mcn"], 13))
                return fail("bad catalog number");
            if (f.count("cd-text") && (!unhex(f["cd-text"], s.cdText) || s.cdText.size() % 18))
                return fail("bad CD-TEXT packs");
            d.sessions.push_back(s);
        } else if (key == "track") {
            Track t;
            in >> value;
            if (!parseInt(value, t.number, 1, 99))
                return fail("bad track number");
            auto f = fields(in);
            if (!parseInt(f["session"], t.session, 1, 99) || !parseInt(f["control"], t.control, 0, 15)
                || !parseInt(f["mode"], t.mode, 0, 2) || !parseInt(f["pregap"], t.pregap, kLow, kHigh)
                || !parseInt(f["start"], t.start, kLow, kHigh) || !parseInt(f["end"], t.end, kLow, kHigh))
                return fail("bad track fields");
            if (f.count("indexes")) {
                std::istringstream list(f["indexes"]);
                std::string item;
                while (std::getline(list, item, ',')) {
                    int lba;
                    if (!parseInt(item, lba, kLow, kHigh))
                        return fail("bad index");
                    t.indexes.push_back(lba);
                }
            }
            if (f.count("isrc") && !isrcValid(t.isrc = f["isrc"]))
                return fail("bad ISRC");
            d.tracks.push_back(t);
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    lineNo = 0;
    if (!haveMedia)
        return fail("no media line");
    if (d.atip.leadInStart >= -150 || d.atip.lastLeadOut <= 0)
        return fail("ATIP times out of range");
    // The recorded layout must be in order, so that every later lookup can trust it.
    int previousEnd = d.atip.leadInStart;
    for (size_t i = 0; i < d.sessions.size(); ++i) {
        const Session& s = d.sessions[i];
        // Numbers run from 1 without a hole, and a lead-in may not start before the previous
        // lead-out has ended. The first may not start before the ATIP lead-in, the address from
        // which ImageFile counts its stored blocks.
        if (s.number != int(i) + 1 || s.leadIn < previousEnd || s.leadOut < s.leadIn)
            return fail("sessions out of order");
        previousEnd = s.leadOut + s.leadOutLength;
        if (i + 1 < d.sessions.size() && !s.complete)
            return fail("a spoilt session is not the last one");
    }
    int expected = 1;
    for (const Track& t : d.tracks) {
        const Session* s = d.session(t.session);
        // Track numbers run on across sessions: if session 1 ends with track 3, session 2 begins
        // with 4. A spoilt session can hold no track.
        if (t.number != expected++ || !s || !s->complete)
            return fail("track " + std::to_string(t.number) + " out of order");
        if (t.pregap > t.start || t.start >= t.end || t.pregap < s->leadIn || t.end > s->leadOut)
            return fail("track " + std::to_string(t.number) + " outside its session");
        // Starting from t.start puts index 2 after index 1. With start 0 and end 1000, indexes
        // 300,600 pass, while 300,300 fails.
        int last = t.start;
        for (int index : t.indexes) {
            if (index <= last || index >= t.end)
                return fail("index out of order in track " + std::to_string(t.number));
            last = index;
        }
    }
    // Comparing neighbours is enough, since each track holds at least one block; it also makes
    // tracks.back() the highest track on the disc.
    for (size_t i = 1; i < d.tracks.size(); ++i)
        if (d.tracks[i].pregap < d.tracks[i - 1].end)
            return fail("tracks overlap");
    disc = d;
    return true;
}

// Lead-in times near 97 minutes stand for negative addresses: 97:26:66 is 438516 frames, less 150
// for the pre-gap and 450000 for 100 minutes, which gives -11634. An unknown kind leaves disc
// untouched, and "rom" keeps the default ATIP, which passes the range test in parse.
bool blankDisc(const std::string& kind, Disc& disc)
{
    Disc d;
    if (kind == "cdr") {
        d.atip.leadInStart = msfToLba(97, 26, 66); // CMC Magnetics
        d.atip.lastLeadOut = msfToLba(79, 59, 74);
    } else if (kind == "cdr74") {
        d.atip.leadInStart = msfToLba(97, 24, 1); // Taiyo Yuden
        d.atip.lastLeadOut = msfToLba(74, 45, 0);
    } else if (kind == "cdrw") {
        d.media = Media::CdRw;
        d.atip.leadInStart = msfToLba(97, 34, 21); // Mitsubishi Chemical
        d.atip.lastLeadOut = msfToLba(79, 59, 74);
        d.atip.speedsValid = true;
        d.atip.a1 = 0x14; // 2x - 8x
    } else if (kind == "rom") {
        d.media = Media::Rom;
        d.closed = true;
    } else {
        return false;
    }
    disc = d;
    return true;
}

// Counts the index starts at or before lba: with start 100 and indexes 300 and 500, block 299 is
// in index 1, 300 in 2 and 500 in 3. The track's end is not tested, so lba must lie in the track.
int indexAt(const Track& t, int lba)
{
    if (lba < t.start)
        return 0;
    int index = 1;
    for (int i : t.indexes)
        if (lba >= i)
            ++index;
    return index;
}

} // namespace aspi::sim
