/*
 * Turns the lines vcdxbuild prints into events, judges what its texts mean for the image and works
 * out one overall percentage. The parser makes at most one event of a line; progress events suit
 * ImagerProgress::update, while the kind and text of a log event suit JudgeImagerText. Only the
 * parser and ImagerProgress keep state between calls, so both need their input in the order it was
 * written. The XML is searched as plain text without a full parser, and input that does not match
 * gives a default value or no result, not an error.
 */
#include "platform/outside/VcdxbuildOutput.h"

#include <algorithm>
#include <charconv>

namespace outside
{

namespace
{

// The result is a view into the caller's text, so it lives no longer than that text.
std::string_view trimLeft(std::string_view s)
{
    size_t i = s.find_first_not_of(" \t");
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Value of name="..." inside a start tag, undecoded; nullopt when absent.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name)
{
    size_t from = 0;
    for (;;) {
        size_t at = tag.find(name, from);
        if (at == std::string_view::npos)
            return std::nullopt;
        from = at + name.size();
        // The name must follow white space and be followed directly by an equals sign and a double
        // quote. Looking for "id" in a tag with uid="1" id="2" therefore passes over the first
        // match and returns 2.
        bool boundary = at > 0
            && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\r' || tag[at - 1] == '\n');
        std::string_view rest = tag.substr(from);
        if (!boundary || !startsWith(rest, "=\""))
            continue;
        rest.remove_prefix(2);
        size_t end = rest.find('"');
        if (end == std::string_view::npos)
            return std::nullopt;
        return rest.substr(0, end);
    }
}

// An absent, unreadable or overflowing value gives 0. Reading stops at the first character that is
// not part of the number, so "12x" gives 12.
long long number(std::optional<std::string_view> text)
{
    long long v = 0;
    if (text)
        std::from_chars(text->data(), text->data() + text->size(), v);
    return v;
}

// Compares beginnings, so "warn" and "warning" are the same level. An unknown level counts as a
// status text.
int kindOfLevel(std::string_view level)
{
    if (startsWith(level, "debug"))
        return kImagerDebug;
    if (startsWith(level, "info"))
        return kImagerStatus;
    if (startsWith(level, "warn"))
        return kImagerWarning;
    if (startsWith(level, "err") || startsWith(level, "crit"))
        return kImagerError;
    if (startsWith(level, "assert"))
        return kImagerAssert;
    return kImagerStatus;
}

// Lines of the disc libraries' own logger, "++ WARN: text" and the like.
std::optional<VcdxbuildEvent> prefixedLine(std::string_view line)
{
    // The INFO prefix starts with three blanks, so lines must be passed here untrimmed. INFO lines
    // of this logger become debug texts, whereas a log element of level "info" becomes a status
    // text.
    static const struct {
        std::string_view prefix;
        int kind;
    } prefixes[] = {
        { "--DEBUG: ", kImagerDebug },
        { "   INFO: ", kImagerDebug },
        { "++ WARN: ", kImagerWarning },
        { "**ERROR: ", kImagerError },
        { "!ASSERT: ", kImagerAssert },
    };
    for (const auto& p : prefixes)
        if (startsWith(line, p.prefix)) {
            VcdxbuildEvent e;
            e.kind = p.kind;
            e.text = std::string(line.substr(p.prefix.size()));
            return e;
        }
    return std::nullopt;
}

VcdxbuildEvent logEvent(std::string_view element)
{
    VcdxbuildEvent e;
    // The first closing bracket ends the start tag and the last end tag ends the text. An element
    // without an end tag, as when outputLine gives up waiting for one, keeps everything after its
    // start tag.
    size_t close = element.find('>');
    std::string_view tag = element.substr(0, close);
    e.kind = kindOfLevel(attribute(tag, "level").value_or("information"));
    std::string_view body = close == std::string_view::npos ? std::string_view() : element.substr(close + 1);
    size_t end = body.rfind("</log>");
    if (end != std::string_view::npos)
        body = body.substr(0, end);
    e.text = DecodeXmlText(body);
    return e;
}

// Appends one code point as one to four UTF-8 bytes. It checks nothing itself: the caller has
// already ruled out surrogates and values above 0x10FFFF. For example 0xE9 gives 0xC0 | 3 = 0xC3,
// then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Limits what is gathered for a log element whose end tag does not come. The size is tested after
// a line is added, so the text can exceed this by part of that line.
constexpr size_t kMaxLogElement = 64 * 1024;

} // namespace

// Works in one pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and is
// not decoded a second time.
std::string DecodeXmlText(std::string_view text)
{
    static const struct {
        std::string_view name;
        char ch;
    } entities[]
        = { { "&lt;", '<' }, { "&gt;", '>' }, { "&amp;", '&' }, { "&quot;", '"' }, { "&apos;", '\'' } };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        std::string_view rest = text.substr(i);
        bool done = false;
        for (const auto& e : entities)
            if (startsWith(rest, e.name)) {
                out += e.ch;
                i += e.name.size();
                done = true;
                break;
            }
        if (done)
            continue;
        size_t semi = rest.find(';');
        // The position of the semicolon bounds the reference: at least one character must follow
        // "&#", and the longest code point needed, "&#x10FFFF;", has its semicolon at 9, which
        // leaves room for two leading zeros. In "&#233;" it is at 5, so the digits are the three
        // characters from 2.
        if (startsWith(rest, "&#") && semi != std::string_view::npos && semi > 2 && semi < 12) {
            bool hex = rest[2] == 'x' || rest[2] == 'X';
            std::string_view digits = rest.substr(hex ? 3 : 2, semi - (hex ? 3 : 2));
            unsigned long cp = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The digits must be used up completely and name a real character. Otherwise only the
            // ampersand is copied below and the rest is read on as ordinary text.
            if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && cp > 0
                && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, cp);
                i += semi + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::optional<VcdxbuildEvent> VcdxbuildOutputParser::outputLine(std::string_view line)
{
    // While an element is open, every line belongs to it, even an empty one or one that looks like
    // another element. At the size limit the text so far is delivered, and the next line is read
    // afresh.
    if (inLog_) {
        pendingLog_ += '\n';
        pendingLog_ += line;
        if (line.find("</log>") == std::string_view::npos && pendingLog_.size() < kMaxLogElement)
            return std::nullopt;
        inLog_ = false;
        VcdxbuildEvent e = logEvent(pendingLog_);
        pendingLog_.clear();
        return e;
    }
    std::string_view s = trimLeft(line);
    if (s.empty())
        return std::nullopt;
    if (startsWith(s, "<log ") || startsWith(s, "<log>")) {
        if (s.find("</log>") == std::string_view::npos) {
            inLog_ = true;
            pendingLog_ = std::string(s);
            return std::nullopt;
        }
        return logEvent(s);
    }
    // Missing numbers arrive as 0, and ImagerProgress::update takes a size of 0 as nothing done
    // yet.
    if (startsWith(s, "<progress ")) {
        VcdxbuildEvent e;
        e.type = VcdxbuildEvent::Type::Progress;
        e.kind = kImagerProgress;
        e.operation = DecodeXmlText(attribute(s, "operation").value_or(""));
        e.id = DecodeXmlText(attribute(s, "id").value_or(""));
        e.position = number(attribute(s, "position"));
        e.size = number(attribute(s, "size"));
        return e;
    }
    if (auto e = prefixedLine(line))
        return e;
    // Any other line that is not blank is passed on as a debug text, so unexpected output is still
    // reported.
    VcdxbuildEvent e;
    e.kind = kImagerDebug;
    e.text = std::string(line);
    return e;
}

std::optional<VcdxbuildEvent> VcdxbuildOutputParser::errorLine(std::string_view line)
{
    std::string_view s = trimLeft(line);
    // libxml2 follows each error with the offending source line and a caret under it;
    // the caret line alone says nothing.
    if (s.empty() || s.find_first_not_of("^ \t") == std::string_view::npos)
        return std::nullopt;
    if (auto e = prefixedLine(line))
        return e;
    VcdxbuildEvent e;
    // Only a line that says "warning" and not "error" is a warning; a line with both words, or
    // neither, counts as an error.
    e.kind = s.find("warning") != std::string_view::npos && s.find("error") == std::string_view::npos
        ? kImagerWarning
        : kImagerError;
    e.text = std::string(line);
    return e;
}

std::vector<VcdItem> VcdItems(std::string_view xml)
{
    std::vector<VcdItem> items;
    for (size_t i = 0; i < xml.size();) {
        size_t lt = xml.find('<', i);
        if (lt == std::string_view::npos)
            break;
        std::string_view rest = xml.substr(lt);
        if (startsWith(rest, "<!--")) {
            // The search starts after the four opening characters, so their dashes cannot also
            // serve as the end. An unclosed comment hides the rest of the document, and the items
            // found before it are still returned.
            size_t end = xml.find("-->", lt + 4);
            if (end == std::string_view::npos)
                break;
            i = end + 3;
            continue;
        }
        for (std::string_view name :
            { std::string_view("<sequence-item"), std::string_view("<segment-item") })
            if (startsWith(rest, name) && rest.size() > name.size()) {
                // The character after the name must end it, so a longer element name with the same
                // beginning is not taken for an item. The size test before this keeps the index
                // inside the text.
                char after = rest[name.size()];
                if (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '/'
                    || after == '>') {
                    std::string_view tag = rest.substr(0, rest.find('>'));
                    VcdItem item;
                    item.id = DecodeXmlText(attribute(tag, "id").value_or(""));
                    item.src = DecodeXmlText(attribute(tag, "src").value_or(""));
                    item.segment = name == "<segment-item";
                    items.push_back(std::move(item));
                }
            }
        // Moves on by one character only, so the next search finds the following tag whether or
        // not this one was an item.
        i = lt + 1;
    }
    return items;
}

int CountVcdItems(std::string_view xml)
{
    return static_cast<int>(VcdItems(xml).size());
}

namespace
{

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

// The number must be followed by a comma: "writing track 2, x" gives 2, while "writing track 2"
// gives 0, the value for no track.
int WrittenTrack(std::string_view text)
{
    constexpr std::string_view prefix = "writing track ";
    if (!startsWith(text, prefix))
        return 0;
    int track = 0;
    auto [end, ec] = std::from_chars(text.data() + prefix.size(), text.data() + text.size(), track);
    return ec == std::errc() && end < text.data() + text.size() && *end == ',' ? track : 0;
}

std::string UnknownVideoFormat(std::string_view text)
{
    if (WrittenTrack(text) == 0)
        return std::string();
    size_t at = text.find(" UNKNOWN (");
    if (at == std::string_view::npos)
        return std::string();
    // The format runs from the last comma before UNKNOWN to the closing bracket, which is kept. In
    // "writing track 2, a, NTSC UNKNOWN (640x480/25.00fps), b" that is "NTSC UNKNOWN
    // (640x480/25.00fps)".
    size_t from = text.rfind(", ", at);
    size_t to = text.find(')', at);
    if (from == std::string_view::npos || to == std::string_view::npos)
        return std::string();
    return std::string(text.substr(from + 2, to + 1 - (from + 2)));
}

// The first entry found in the text decides, so the specific phrases must stay above the general
// words. "invalid mpeg packet found" also contains "mpeg", and with that entry first the lost
// content would go unnoticed.
ImagerRemark JudgeImagerText(int kind, std::string_view text)
{
    // vcdxbuild's words, as libvcd writes them.
    static const struct {
        std::string_view part;
        ImagerConcern concern;
        bool aboutMovie;
    } remarks[] = {
        // The scanner drops the rest of a stream after a packet it cannot read.
        { "will be ignored", ImagerConcern::ContentLost, true },
        { "invalid mpeg packet found", ImagerConcern::ContentLost, true },
        { "stream may be truncated", ImagerConcern::ContentLost, true },
        { "(should be 44100 Hz)", ImagerConcern::NotCompliant, true },
        { "kbps (should be ", ImagerConcern::NotCompliant, true },
        { "not supported by this VCD type", ImagerConcern::NotCompliant, true },
        { "still stream id not allowed", ImagerConcern::NotCompliant, true },
        // The description's texts hold characters outside ISO 9660's sets: written as given.
        { "fails d-character constraint", ImagerConcern::Quiet, false },
        { "fails a-character constraint", ImagerConcern::Quiet, false },
        // Remarks of the MPEG scanner on the stream in hand.
        { "mpeg", ImagerConcern::None, true },
        { "MPEG", ImagerConcern::None, true },
        { "packet", ImagerConcern::None, true },
        { "stream", ImagerConcern::None, true },
        { "APS", ImagerConcern::None, true },
        { "user data", ImagerConcern::None, true },
        { "closed caption", ImagerConcern::None, true },
        { "program end marker", ImagerConcern::None, true },
    };
    ImagerRemark remark;
    if (kind == kImagerStatus) {
        if (!UnknownVideoFormat(text).empty())
            remark = { ImagerConcern::NotCompliant, true };
        return remark;
    }
    if (kind != kImagerWarning && kind != kImagerError && kind != kImagerAssert)
        return remark;
    for (const auto& r : remarks)
        if (contains(text, r.part)) {
            // Only warnings carry a concern. For errors and asserts the table merely tells whether
            // the text is about a movie.
            remark.concern = kind == kImagerWarning ? r.concern : ImagerConcern::None;
            remark.aboutMovie = r.aboutMovie;
            break;
        }
    return remark;
}

// With two items, the second one half scanned gives 50 * 1.5 / 2 = 37 after truncation; a half
// finished write gives 50 + 25 = 75. Other operations leave the percentage as it is.
int ImagerProgress::update(const VcdxbuildEvent& p)
{
    double fraction = p.size > 0
        ? std::clamp(static_cast<double>(p.position) / static_cast<double>(p.size), 0.0, 1.0)
        : 0.0;
    int next = percent_;
    if (p.operation == "scan") {
        // A new id means that the item before it is finished. The first id finishes nothing,
        // because no item was current until then.
        if (p.id != currentId_) {
            if (!currentId_.empty())
                ++itemsDone_;
            currentId_ = p.id;
        }
        // If more items turn up than were announced, the divisor grows with them, which keeps the
        // scan within its half and the divisor above zero.
        int items = std::max({ itemCount_, itemsDone_ + 1, 1 });
        next = static_cast<int>(50.0 * (itemsDone_ + fraction) / items);
    } else if (p.operation == "write") {
        next = 50 + static_cast<int>(50.0 * fraction);
    }
    // A growing divisor or a restarted position can make the new value smaller, so the highest one
    // reached so far is kept.
    percent_ = std::clamp(std::max(percent_, next), 0, 100);
    return percent_;
}

} // namespace outside
