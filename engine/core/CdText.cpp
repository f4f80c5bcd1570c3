/*
 * Stores CD-TEXT items and writes them out as a text description of a disc or track. An item is a
 * byte array tagged as string or binary, with a pack type and a language block. A set owns its
 * items, keeps at most one per block and pack type, and holds them sorted by block and then type,
 * which its printing relies on. It also keeps a language code per block, with -1 for none. A fixed
 * table maps CDDB categories to genre codes.
 */
#include "engine/core/CdText.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

struct GenreRow {
    int codeHigh;
    int codeLow;
    const char* description;
    const char* cddbCategory; // null: not found by a lookup
};

// The lookup takes the first row whose category matches. Rows with code -1 have no category, so a
// lookup cannot return a code that does not fit into a byte.
const GenreRow kGenres[] = {
    { -1, -1, "Unknown", nullptr },
    { -1, -1, "Not Used", nullptr },
    { 0, 1, "Not Defined", "blues" },
    { 0, 1, "Not Defined", "data" },
    { 0, 2, "Adult Contemporary", nullptr },
    { 0, 3, "Alternative Rock", nullptr },
    { 0, 4, "Children's Music", nullptr },
    { 0, 5, "Classical", "classical" },
    { 0, 7, "Country", "country" },
    { 0, 8, "Dance", nullptr },
    { 0, 9, "Easy Listening", nullptr },
    { 0, 10, "Erotic", nullptr },
    { 0, 11, "Folk", "folk" },
    { 0, 12, "Gospel", nullptr },
    { 0, 13, "Hip Hop", nullptr },
    { 0, 14, "Jazz", "jazz" },
    { 0, 15, "Latin", nullptr },
    { 0, 16, "Musical", nullptr },
    { 0, 17, "New Age", "newage" },
    { 0, 18, "Opera", nullptr },
    { 0, 19, "Operetta", nullptr },
    { 0, 20, "Pop Music", nullptr },
    { 0, 21, "RAP", nullptr },
    { 0, 22, "Reggae", "reggae" },
    { 0, 23, "Rock Music", "rock" },
    { 0, 25, "Sound Effects", nullptr },
    { 0, 26, "Sound Track", "soundtrack" },
    { 0, 27, "Spoken Word", nullptr },
    { 0, 28, "World Music", nullptr },
};

bool equalsNoCase(const char* a, const char* b)
{
    // The casts are needed because tolower is undefined for negative char values. The loop stops
    // at the shorter end, so the final comparison rejects a mere prefix: "rock" against "rocks"
    // compares 0 with 's'.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

} // namespace

CdTextItem::CdTextItem(int packType, int block, const char* text)
    : dataKind_(STRING)
    , packType_(packType)
    , block_(block)
{
    if (!text)
        text = "";
    // The terminator is stored as part of the data, so "ab" takes three bytes and a null or empty
    // text one.
    data_.assign(text, text + std::strlen(text) + 1);
}

CdTextItem::CdTextItem(int packType, int block, const uint8_t* bytes, int length)
    : dataKind_(BINARY)
    , packType_(packType)
    , block_(block)
{
    // A null pointer or a length of zero or less leaves the item without data.
    if (bytes && length > 0)
        data_.assign(bytes, bytes + length);
}

// The layout is the two code bytes followed by the description with its terminator: 0, 23 and
// "Rock Music" make 2 + 11 = 13 bytes. A null description leaves just the two codes.
CdTextItem::CdTextItem(int block, uint8_t codeHigh, uint8_t codeLow, const char* description)
    : dataKind_(BINARY)
    , packType_(GENRE)
    , block_(block)
{
    size_t textLength = description ? std::strlen(description) + 1 : 0;
    data_.reserve(2 + textLength);
    data_.push_back(codeHigh);
    data_.push_back(codeLow);
    if (description)
        data_.insert(data_.end(), description, description + textLength);
}

std::string CdTextItem::text() const
{
    if (data_.empty())
        return {};
    size_t n = data_.size();
    // Only a string loses its terminator; binary data is returned whole, including zero bytes.
    if (dataKind_ == STRING && data_.back() == 0)
        --n;
    return std::string(reinterpret_cast<const char*>(data_.data()), n);
}

void CdTextItem::print(bool isTrack, std::ostream& out) const
{
    out << packTypeName(isTrack, packType_);
    if (dataKind_ == BINARY) {
        out << " {";
        char buf[8];
        for (size_t i = 0; i < data_.size(); ++i) {
            // A new line starts before the bytes at index 12, 24 and so on, giving twelve values
            // per line.
            if (i > 0)
                out << (i % 12 == 0 ? ",\n               " : ", ");
            std::snprintf(buf, sizeof buf, "%2d", data_[i]);
            out << buf;
        }
        out << "}";
        return;
    }
    out << " \"";
    // Leaves out the stored terminator; the test for empty data keeps the unsigned size from
    // wrapping around.
    size_t n = data_.empty() ? 0 : data_.size() - 1;
    char buf[8];
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = data_[i];
        if (c == '"') {
            out << "\\\"";
        } else if (c == '\\') {
            // Written in octal so that a following "ddd" is not read back as one byte.
            out << "\\134";
        } else if (c >= 0x20 && c <= 0x7E) {
            out << char(c);
        } else {
            // Three octal digits are always written, so a digit that follows stays separate: byte
            // 9 and then "1" become \0111, read as \011 and 1.
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out << buf;
        }
    }
    out << '"';
}

const char* CdTextItem::packTypeName(bool isTrack, int packType)
{
    switch (packType) {
    case TITLE:
        return "TITLE";
    case PERFORMER:
        return "PERFORMER";
    case SONGWRITER:
        return "SONGWRITER";
    case COMPOSER:
        return "COMPOSER";
    case ARRANGER:
        return "ARRANGER";
    case MESSAGE:
        return "MESSAGE";
    case DISC_ID:
        return "DISC_ID";
    case GENRE:
        return "GENRE";
    case TOC_INFO1:
        return "TOC_INFO1";
    case TOC_INFO2:
        return "TOC_INFO2";
    case RESERVED1:
        return "RESERVED1";
    case RESERVED2:
        return "RESERVED2";
    case RESERVED3:
        return "RESERVED3";
    case RESERVED4:
        return "RESERVED4";
    case UPC_EAN:
        // The same pack type carries the disc's UPC_EAN and a track's ISRC, so only isTrack can
        // decide the name.
        return isTrack ? "ISRC" : "UPC_EAN";
    case SIZE_INFO:
        return "SIZE_INFO";
    default:
        return "UNKNOWN";
    }
}

int CdTextItem::packTypeFromInt(int value)
{
    // Values outside the range, such as 0 or 0x90, fall back to TITLE rather than being reported.
    return (value >= 0x81 && value <= 0x8F) ? value : TITLE;
}

bool CdTextItem::isBinaryPack(int packType)
{
    return packType == GENRE || packType == TOC_INFO1 || packType == TOC_INFO2 || packType == SIZE_INFO;
}

bool CdTextItem::isTrackPack(int packType)
{
    // The range test depends on the types from TITLE to MESSAGE being numbered in one run.
    return (packType >= TITLE && packType <= MESSAGE) || packType == ISRC;
}

// Returns 1 and fills the three outputs on a match, for example 0, 23 and "Rock Music" for "ROCK".
// Otherwise it returns 0 and leaves them untouched, as for "misc", which has no row.
int CdTextItem::genreFromCddbCategory(
    const char* category, int* codeHigh, int* codeLow, std::string* description)
{
    if (!category || !*category || !codeHigh || !codeLow || !description)
        return 0;
    for (const GenreRow& row : kGenres) {
        if (row.cddbCategory && equalsNoCase(row.cddbCategory, category)) {
            *codeHigh = row.codeHigh;
            *codeLow = row.codeLow;
            *description = row.description;
            return 1;
        }
    }
    return 0;
}

CdTextSet::CdTextSet()
{
    for (int& l : languages_)
        l = -1;
}

CdTextSet::CdTextSet(const CdTextSet& other)
{
    *this = other;
}

CdTextSet& CdTextSet::operator=(const CdTextSet& other)
{
    // Without this check, clearing the items would also empty the source. The items are copied one
    // by one, so the two sets share none, and pointers obtained earlier from find on this set
    // become invalid.
    if (this == &other)
        return *this;
    items_.clear();
    for (const auto& item : other.items_)
        items_.push_back(std::make_unique<CdTextItem>(*item));
    for (int i = 0; i < kBlocks; ++i)
        languages_[i] = other.languages_[i];
    return *this;
}

// Takes ownership of the item, which must not already belong to a set. An existing item with the
// same block and type is deleted and replaced.
void CdTextSet::add(CdTextItem* item)
{
    if (!item)
        return;
    std::unique_ptr<CdTextItem> owned(item);
    remove(item->packType(), item->block());
    auto pos = items_.begin();
    // Finds the first item that sorts after the new one. With (0, 0x80), (0, 0x87) and (1, 0x80)
    // present, (0, 0x81) goes in second place.
    while (pos != items_.end()
        && ((*pos)->block() < item->block()
            || ((*pos)->block() == item->block() && (*pos)->packType() <= item->packType())))
        ++pos;
    items_.insert(pos, std::move(owned));
}

void CdTextSet::remove(int packType, int block)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->packType() == packType && (*it)->block() == block) {
            // Erasing invalidates the iterator, so the loop must end here; add ensures there is no
            // second match. A pair that is not found changes nothing.
            items_.erase(it);
            return;
        }
    }
}

// The set keeps ownership of the returned item. The pointer is valid until that item is removed or
// replaced, or the set is assigned to or destroyed.
const CdTextItem* CdTextSet::find(int block, int packType) const
{
    for (const auto& item : items_)
        if (item->block() == block && item->packType() == packType)
            return item.get();
    return nullptr;
}

void CdTextSet::setLanguage(int block, int code)
{
    if (block >= 0 && block < kBlocks)
        languages_[block] = code;
}

int CdTextSet::language(int block) const
{
    // A block out of range reads as -1, just like one without a language; setLanguage ignores such
    // blocks.
    return (block >= 0 && block < kBlocks) ? languages_[block] : -1;
}

void CdTextSet::print(bool isTrack, std::ostream& out) const
{
    // Language codes alone print nothing. The return also guarantees a first item for the block
    // read below.
    if (items_.empty())
        return;
    out << "CD_TEXT {\n";
    if (!isTrack) {
        bool any = false;
        for (int l : languages_)
            any = any || l >= 0;
        if (any) {
            out << "  LANGUAGE_MAP {\n";
            for (int b = 0; b < kBlocks; ++b)
                if (languages_[b] >= 0)
                    out << "    " << b << ": " << languages_[b] << "\n";
            out << "  }\n";
        }
    }
    int block = items_.front()->block();
    out << "  LANGUAGE " << block << " {\n";
    for (const auto& item : items_) {
        // A change of block closes one LANGUAGE section and opens the next. If the items were not
        // sorted by block, the same section would be opened more than once.
        if (item->block() != block) {
            block = item->block();
            out << "  }\n  LANGUAGE " << block << " {\n";
        }
        out << "    ";
        item->print(isTrack, out);
        out << "\n";
    }
    out << "  }\n}\n";
}
