// The CDDB client's reading of replies: the match list of a query and the xmcd record.
#include "labelapp/tracks/CddbClient.h"

#include "labelapp/tracks/DisplayText.h"
#include "labelapp/tracks/TextNumbers.h"

#include <string>
#include <vector>

namespace
{

// A disc has at most 99 tracks: TTITLE0 to TTITLE98.
constexpr int kMaxTrackIndex = 98;

bool isMultiLine(int code)
{
    return code >= 210 && code <= 219;
}

// Categories are fixed lower-case words; only such a word may go into a read request.
bool isCategory(const std::string& text)
{
    return !text.empty() && text.size() <= 64
        && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

// The n of TTITLEn and EXTTn: digits only, 0 to kMaxTrackIndex; -1 otherwise.
int trackIndex(const std::string& digits)
{
    if (digits.empty())
        return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
        // Tested after each digit, so a long run of digits cannot overflow n. For "99" n goes from
        // 9 to 99 and is refused, while "007" gives 7.
        if (n > kMaxTrackIndex)
            return -1;
    }
    return n;
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool startsWith(const CString& text, const char* prefix)
{
    // rfind with position 0 compares at the start only and does not search the rest of the text.
    return text.str().rfind(prefix, 0) == 0;
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t", at);
        found.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last word this is npos, from which the next search finds nothing, and the loop
        // ends.
        at = end;
    }
    return found;
}

// Continues entry n of a title array, growing it (never shrinking) to hold n.
void appendAt(CStringArray& array, int n, const CString& value)
{
    if (array.GetSize() <= n)
        array.SetSize(n + 1);
    // Appends, because a long value is spread over several lines with the same key. Entries
    // skipped while growing stay empty.
    array[n] += value;
}

void displayTexts(CStringArray& array)
{
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        array[i] = DisplayText(array[i]);
}

BOOL refuse()
{
    // Returns FALSE as well as setting the error, so that a parser can end with "return refuse()".
    WSASetLastError(WSAEPROTONOSUPPORT);
    return FALSE;
}

} // namespace

// ParseXmcd appends to titles, offsets, genre and other fields, so whatever is not cleared here
// would run into the next record.
void CCddbDiscInfo::Reset()
{
    m_offsets.RemoveAll();
    m_nDiscLength = 0;
    m_nRevision = 0;
    m_strSubmitter.Empty();
    m_strSubmitterVersion.Empty();
    m_strSubmitterComment.Empty();
    m_dwDiscId = 0;
    m_strArtist.Empty();
    m_strTitle.Empty();
    m_titles.RemoveAll();
    m_strExtd.Empty();
    m_extt.RemoveAll();
    m_playOrder.RemoveAll();
    m_nYear = 0;
    m_strGenre.Empty();
}

BOOL CCddbMatch::Parse(const CString& line)
{
    // Takes "category id artist / title", for example "rock 0d012c02 Artist / Title". The members
    // are assigned only after every check has passed, so a refused line leaves the match as it
    // was.
    const std::string& s = line.str();
    const size_t blank = s.find(' ');
    if (blank == std::string::npos || !isCategory(s.substr(0, blank)))
        return FALSE;
    const size_t idStart = s.find_first_not_of(' ', blank);
    // A blank must follow the id; a line that ends with the id has no title and is refused below.
    const size_t idEnd = idStart == std::string::npos ? idStart : s.find(' ', idStart);
    if (idEnd == std::string::npos)
        return FALSE;
    bool hex = false;
    const DWORD id = HexPrefix(s.substr(idStart, idEnd - idStart).c_str(), &hex);
    const size_t textStart = s.find_first_not_of(' ', idEnd);
    if (!hex || textStart == std::string::npos)
        return FALSE;
    // The single match of a 200 answer arrives with the rest of the body behind it, so the text is
    // cut at the first line break. Without a break the count is huge and substr stops at the end.
    std::string text = s.substr(textStart, s.find_first_of("\r\n", textStart) - textStart);
    if (text.empty())
        return FALSE;
    // The first slash divides: "A/B/C" gives artist "A" and title "B/C". Without a slash all of it
    // is the title and the artist stays empty.
    const size_t slash = text.find('/');
    m_strCategory = s.substr(0, blank);
    m_dwDiscId = id;
    m_strArtist = slash == std::string::npos ? CString() : DisplayText(trimmed(text.substr(0, slash)));
    m_strTitle = DisplayText(slash == std::string::npos ? text : trimmed(text.substr(slash + 1)));
    return TRUE;
}

int CCddbClient::ParseCode(const CString& text)
{
    if (text.GetLength() < 3)
        return -1;
    return DecimalPrefix(text.Left(3));
}

BOOL CCddbClient::FindBody(const CString& reply, CString& body)
{
    const int at = reply.Find("\r\n\r\n");
    body = at < 0 ? CString() : reply.Mid(at + 4);
    return at >= 0;
}

BOOL CCddbClient::SkipFirstLine(const CString& text, CString& rest)
{
    const int at = text.Find('\n');
    rest = at < 0 ? CString() : text.Mid(at + 1);
    return at >= 0;
}

BOOL CCddbClient::SplitLine(const CString& text, int& pos, CString& line)
{
    const std::string& s = text.str();
    if (pos < 0 || size_t(pos) >= s.size())
        return FALSE;
    // For "ab\r\ncd" the first call finds the break at 3, returns "ab" and moves pos to 4. The
    // second returns "cd" and moves pos to 6, the end, where the third returns FALSE.
    size_t end = s.find('\n', size_t(pos));
    size_t next = end == std::string::npos ? s.size() : end + 1;
    if (end == std::string::npos)
        end = s.size();
    else if (end > size_t(pos) && s[end - 1] == '\r')
        --end;
    line = s.substr(size_t(pos), end - size_t(pos));
    pos = int(next);
    return TRUE;
}

CString CCddbClient::ParseComment(const CString& line)
{
    // Drops the first character without looking at it; ParseXmcd has already made sure that it is
    // "#".
    const std::string rest = line.IsEmpty() ? std::string() : line.str().substr(1);
    return rest.size() < 2 ? CString() : CString(trimmed(rest));
}

void CCddbClient::ReplaceAll(CString& text, LPCTSTR from, LPCTSTR to)
{
    text.Replace(from, to);
}

BOOL CCddbClient::ParseKeyValue(const CString& line, CString& key, CString& value)
{
    // The first "=" divides, so a value may contain more of them. Without one, key and value are
    // left untouched.
    const int equals = line.Find('=');
    if (equals < 0)
        return FALSE;
    key = line.Left(equals);
    value = line.Mid(equals + 1);
    ReplaceAll(value, "\\n", "\n");
    ReplaceAll(value, "\\t", "\t");
    ReplaceAll(value, "\\\\", "\\");
    return TRUE;
}

BOOL CCddbClient::ParseQueryReply(const CString& body, CCddbMatchArray& matches)
{
    // Kept for the caller to look at when parsing fails, and emptied once a match has been stored.
    m_strLastReply = body;
    matches.RemoveAll();
    const int code = ParseCode(body);
    if (isMultiLine(code)) {
        int pos = 0;
        CString line;
        // Takes the status line off, so that the loop sees only match lines.
        SplitLine(body, pos, line);
        while (SplitLine(body, pos, line)) {
            CCddbMatch match;
            // A line that does not parse is passed over; the query succeeds as long as one other
            // line does.
            if (match.Parse(line))
                matches.Add(match);
        }
        if (matches.IsEmpty())
            return FALSE;
        m_strLastReply.Empty();
        return TRUE;
    }
    if (code == 200 && body.GetLength() > 5) {
        CCddbMatch match;
        // Skips "200 ", the code and its blank, to reach the category.
        if (match.Parse(body.Mid(4))) {
            matches.Add(match);
            m_strLastReply.Empty();
            return TRUE;
        }
    } else if (code == 202) {
        // 202 is the server's normal answer for a disc it does not know, so no error code is set.
        return FALSE;
    }
    m_nLastError = 0;
    return refuse();
}

BOOL CCddbClient::ParseReadReply(const CString& body, CCddbDiscInfo& info)
{
    m_strLastReply = body;
    CString record;
    // Only an entry (210-219) is a record; any other answer is a failure, terminated or not.
    if (!isMultiLine(ParseCode(body)) || !SkipFirstLine(body, record)) {
        m_nLastError = 0;
        return refuse();
    }
    // On failure m_strLastReply still holds the body; it is emptied only after a good parse.
    if (!ParseXmcd(record, info))
        return FALSE;
    m_strLastReply.Empty();
    return TRUE;
}

BOOL CCddbClient::ParseXmcd(const CString& text, CCddbDiscInfo& info)
{
    // Clears old data before the first line is read. A record refused later leaves `info` partly
    // filled, so its content counts only when TRUE is returned.
    info.Reset();
    // Title and play order are gathered as raw text and split after the loop, since a line may
    // break anywhere in them, even inside " / ".
    std::string dtitle;
    std::string playOrder;
    bool xmcd = false, length = false, submitted = false, discId = false, hasTitle = false, inOffsets = false;
    int pos = 0;
    CString line;
    while (SplitLine(text, pos, line)) {
        if (startsWith(line, "#")) {
            const CString comment = ParseComment(line);
            if (startsWith(comment, "xmcd")) {
                xmcd = true;
            } else if (comment.Find("Track frame offsets:") >= 0) {
                // From here on, comments that match none of the other headings are read as frame
                // offsets, one to a line, until "Disc length:" ends the list.
                inOffsets = true;
            } else if (startsWith(comment, "Disc length:")) {
                inOffsets = false;
                length = true;
                info.m_nDiscLength = DecimalPrefix(comment.Mid(13));
            } else if (startsWith(comment, "Revision:")) {
                info.m_nRevision = DecimalPrefix(comment.Mid(9));
            } else if (startsWith(comment, "Submitted via:")) {
                submitted = true;
                const std::vector<std::string> parts = words(comment.Mid(14).str());
                // Client name and version are both required; a third word, when there is one,
                // becomes the comment.
                if (parts.size() < 2)
                    return refuse();
                info.m_strSubmitter = parts[0];
                info.m_strSubmitterVersion = parts[1];
                if (parts.size() > 2)
                    info.m_strSubmitterComment = parts[2];
            } else if (inOffsets && !comment.IsEmpty()) {
                info.m_offsets.Add(DWORD(DecimalPrefix(comment)));
            }
            continue;
        }
        CString key, value;
        if (!ParseKeyValue(line, key, value))
            continue;
        if (key == "DISCID") {
            // An id has eight hex digits. A shorter value leaves discId false, and the record is
            // refused at the end.
            if (value.GetLength() > 7) {
                discId = true;
                info.m_dwDiscId = HexPrefix(value);
            }
        } else if (key == "DTITLE") {
            hasTitle = true;
            dtitle += value.str();
        } else if (key == "DYEAR") {
            info.m_nYear = DecimalPrefix(value);
        } else if (key == "DGENRE") {
            info.m_strGenre += value;
        } else if (startsWith(key, "TTITLE") || startsWith(key, "EXTT")) {
            const bool title = startsWith(key, "TTITLE");
            const int n = trackIndex(key.Mid(title ? 6 : 4).str());
            if (n < 0)
                return refuse(); // no track number a disc can have
            appendAt(title ? info.m_titles : info.m_extt, n, value);
        } else if (key == "EXTD") {
            info.m_strExtd += value;
        } else if (key == "PLAYORDER") {
            playOrder += value.str();
        }
    }
    // The comment headings, at least one offset, an id and a title must all be there. Titles and
    // extended texts must be equal in number, so that one index fits both arrays.
    if (!xmcd || !length || !submitted || info.m_offsets.IsEmpty() || !discId || !hasTitle
        || info.m_titles.GetSize() != info.m_extt.GetSize())
        return refuse();

    const size_t split = dtitle.find(" / ");
    // Without " / " the whole text serves as both artist and title, unlike in CCddbMatch::Parse,
    // where the artist stays empty.
    info.m_strArtist = DisplayText(split == std::string::npos ? dtitle : dtitle.substr(0, split));
    info.m_strTitle = DisplayText(split == std::string::npos ? dtitle : dtitle.substr(split + 3));
    // Done only now that each text is whole, not on the pieces that single lines carry.
    displayTexts(info.m_titles);
    displayTexts(info.m_extt);
    info.m_strExtd = DisplayText(info.m_strExtd);
    info.m_strGenre = DisplayText(info.m_strGenre);

    size_t at = 0;
    // For "1,2,3" the loop adds 1 and 2 and leaves `at` at 4; the text after the last comma, 3, is
    // added below. A trailing comma or an empty order adds nothing there.
    for (size_t comma; (comma = playOrder.find(',', at)) != std::string::npos; at = comma + 1)
        info.m_playOrder.Add(DWORD(DecimalPrefix(playOrder.substr(at, comma - at).c_str())));
    if (at < playOrder.size())
        info.m_playOrder.Add(DWORD(DecimalPrefix(playOrder.substr(at).c_str())));
    return TRUE;
}
