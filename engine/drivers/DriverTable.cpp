/*
 * Builds and searches the tables that turn a drive's vendor and product into a driver name and
 * option bits. readDriverTable adds the built-in rows first and the drivers file second; file text
 * passes through addChunks, addChunk and addLine, each cutting it smaller until a line becomes one
 * addModel call. Within one driver the first row for a vendor and model wins, so a file row cannot
 * change a built-in one. lookup walks the entries in stored order, which makes insertion order
 * part of the result. The device scan reaches the same functions through a set of function
 * pointers and an untyped handle.
 */
#include "engine/drivers/DriverTable.h"

#include "engine/core/EngineUtil.h"
#include "engine/drivers/DeviceDrivers.h"
#include "engine/drivers/DriverOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

namespace
{

// The closing null stops isDriverName and callers of driverNames(), so new names go before it. A
// name added here also needs a row in the factory's table, or createDriver reports it as unknown.
const char* const kDriverNames[] = {
    "cdd2600",
    "generic-mmc",
    "generic-mmc-raw",
    "plextor",
    "plextor-scan",
    "ricoh-mp6200",
    "sony-cdu920",
    "sony-cdu948",
    "taiyo-yuden",
    "teac-cdr55",
    "toshiba",
    "yamaha-cdr10x",
    nullptr,
};

struct OptionName {
    const char* name;
    int bit;
};

// The lookup does not check that an option belongs to the row's driver. OPT_PLEX_USE_PARANOIA and
// OPT_MMC_USE_PQ are both 0x1, so a row must use the names of its own driver's group.
const OptionName kOptionNames[] = {
    { "OPT_DRV_GET_TOC_GENERIC", OPT_DRV_GET_TOC_GENERIC },
    { "OPT_DRV_SWAP_READ_SAMPLES", OPT_DRV_SWAP_READ_SAMPLES },
    { "OPT_DRV_NO_PREGAP_READ", OPT_DRV_NO_PREGAP_READ },
    { "OPT_DRV_RAW_TOC_BCD", OPT_DRV_RAW_TOC_BCD },
    { "OPT_DRV_RAW_TOC_HEX", OPT_DRV_RAW_TOC_HEX },
    { "OPT_MMC_USE_PQ", OPT_MMC_USE_PQ },
    { "OPT_MMC_PQ_BCD", OPT_MMC_PQ_BCD },
    { "OPT_MMC_READ_ISRC", OPT_MMC_READ_ISRC },
    { "OPT_MMC_SCAN_MCN", OPT_MMC_SCAN_MCN },
    { "OPT_MMC_CD_TEXT", OPT_MMC_CD_TEXT },
    { "OPT_MMC_NO_SUBCHAN", OPT_MMC_NO_SUBCHAN },
    { "OPT_MMC_NO_BURNPROOF", OPT_MMC_NO_BURNPROOF },
    { "OPT_MMC_NO_RW_PACKED", OPT_MMC_NO_RW_PACKED },
    { "OPT_MMC_USE_RAW_RW", OPT_MMC_USE_RAW_RW },
    { "OPT_PLEX_USE_PARANOIA", OPT_PLEX_USE_PARANOIA },
    { "OPT_PLEX_DAE_READ10", OPT_PLEX_DAE_READ10 },
    { "OPT_PLEX_DAE_D4_12", OPT_PLEX_DAE_D4_12 },
    { "OPT_PLEX_USE_PQ", OPT_PLEX_USE_PQ },
    { "OPT_PLEX_PQ_BCD", OPT_PLEX_PQ_BCD },
    { "OPT_PLEX_READ_ISRC", OPT_PLEX_READ_ISRC },
};

// Changes only A to Z, so comparisons do not depend on the locale and other bytes must match
// exactly.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's text, and text made only of blanks gives an empty view.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The fields of a line: separated by "|", a run of separators counting as one, each trimmed.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    // "R|ACME||CD 40 | plextor" gives the four fields "R", "ACME", "CD 40" and "plextor". A blank
    // between two separators is content, so "| |" gives an empty field.
    while (at < line.size()) {
        if (line[at] == '|') {
            ++at;
            continue;
        }
        size_t end = line.find('|', at);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(trimmed(line.substr(at, end - at)));
        at = end;
    }
    return fields;
}

// One drivers-file line. A line is text: a NUL byte ends it.
void addLine(DriverTable& table, std::string_view line)
{
    // Without a NUL, find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('\0'));
    const size_t comment = line.find('#');
    if (comment != std::string_view::npos)
        line = line.substr(0, comment);
    if (line.empty())
        return;
    const std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.size() < 4)
        return;
    const char* wanted = table.kind() == DriverTable::READ_TABLE ? "R" : "W";
    if (!equalsIgnoringCase(fields[0], wanted))
        return;
    // A view has no terminating NUL, so the field is copied before it goes to a function that
    // takes a C string.
    const std::string driverField(fields[3]);
    const char* driver = isDriverName(driverField.c_str());
    // An empty model pattern would be found in every product name, so such a row is dropped. The
    // driver pointer is the list's spelling, which lets the exact comparison in entry() gather
    // "Plextor" and "PLEXTOR" under one entry.
    if (fields[1].empty() || fields[2].empty() || !driver)
        return;
    // An unknown option yields 0 and leaves the other bits of the row as they are.
    int options = 0;
    for (size_t i = 4; i < fields.size(); ++i)
        options |= driverOptionBit(std::string(fields[i]).c_str());
    table.entry(driver).addModel(std::string(fields[1]), std::string(fields[2]), options);
}

// Splits a chunk into lines at line feeds, dropping a carriage return at a line's end.
void addChunk(DriverTable& table, std::string_view chunk)
{
    while (!chunk.empty()) {
        size_t end = chunk.find('\n');
        std::string_view line = chunk.substr(0, end);
        chunk.remove_prefix(end == std::string_view::npos ? chunk.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            addLine(table, line);
    }
}

// Reads up to `capacity` bytes at `offset`; the bytes read (0 at the end or on failure).
using ChunkReader = std::function<size_t(uint64_t offset, char* buffer, size_t capacity)>;

// The file is taken in chunks of at most 4095 bytes, each cut after its last line feed and
// continued there; a chunk without a line feed (a line of 4095 bytes or more, or the last
// line) is taken whole. The offset advances by the bytes taken, so no content can stall it.
void addChunks(DriverTable& table, const ChunkReader& read, uint64_t size)
{
    constexpr size_t kChunk = 4095;
    char buffer[kChunk];
    uint64_t offset = 0;
    // If the last line feed of the first 4095 bytes is at index 4000, the chunk is 4001 bytes long
    // and the next read starts at offset 4001, fetching the 94 bytes of the cut line again.
    while (offset < size) {
        const size_t got = read(offset, buffer, kChunk);
        if (got == 0)
            break;
        std::string_view chunk(buffer, got);
        const size_t lastFeed = chunk.rfind('\n');
        if (lastFeed != std::string_view::npos)
            chunk = chunk.substr(0, lastFeed + 1);
        offset += chunk.size();
        addChunk(table, chunk);
    }
}

const BuiltinDriverRow* builtinRows(DriverTable::Kind kind, int* count)
{
    return builtinDriverRows(kind == DriverTable::READ_TABLE, count);
}

// The device scan's seam.
void* buildForScan(int write, const char* driversFile)
{
    // The caller owns the table behind the untyped pointer and gives it back through
    // destroyForScan.
    return readDriverTable(write == 0, driversFile);
}

int lookupForScan(
    void* table, const char* vendor, const char* product, const char** driver, int* options, int* quality)
{
    // The name belongs to the table's entry, so the scan may use it only while the table exists.
    // Without a match *driver stays unchanged.
    const char* found = static_cast<DriverTable*>(table)->lookup(vendor, product, options, quality);
    if (!found)
        return 0;
    *driver = found;
    return 1;
}

void destroyForScan(void* table)
{
    // The cast back is needed for the destructor to run; deleting a void pointer would not free
    // the entries.
    delete static_cast<DriverTable*>(table);
}

const DriverTableOps kScanOps = { &buildForScan, &lookupForScan, &destroyForScan };

} // namespace

int driverOptionBit(const char* name)
{
    if (!name)
        return 0;
    for (const OptionName& option : kOptionNames)
        if (equalsIgnoringCase(name, option.name))
            return option.bit;
    return 0;
}

const char* isDriverName(const char* name)
{
    if (!name)
        return nullptr;
    for (const char* const* n = kDriverNames; *n; ++n)
        if (equalsIgnoringCase(name, *n))
            return *n;
    return nullptr;
}

const char* const* driverNames()
{
    return kDriverNames;
}

// Compares case exactly, unlike the vendor test in lookup, so "Acme" and "ACME" count as different
// rows.
const DriverModel* DriverEntry::findModel(const std::string& vendor, const std::string& model) const
{
    for (const DriverModel& m : models)
        if (m.vendor == vendor && m.model == model)
            return &m;
    return nullptr;
}

void DriverEntry::addModel(const std::string& vendor, const std::string& model, int options)
{
    if (findModel(vendor, model))
        return;
    DriverModel row { vendor, model, options };
    if (models.empty()) {
        models.push_back(std::move(row));
        return;
    }
    // Both vendor and model of a following row must be greater. With ("M", "T") after the first
    // row, ("K", "R") goes before it, but ("K", "Z") goes to the end because "T" is not greater
    // than "Z". This order decides which row lookup falls back to for a vendor.
    auto at = models.begin() + 1;
    while (at != models.end() && !(at->vendor > vendor && at->model > model))
        ++at;
    models.insert(at, std::move(row));
}

const DriverEntry* DriverTable::findEntry(const std::string& driver) const
{
    for (const DriverEntry& e : entries_)
        if (e.driver == driver)
            return &e;
    return nullptr;
}

// The reference points into the vector, so creating another entry may invalidate it; use it before
// the next call.
DriverEntry& DriverTable::entry(const std::string& driver)
{
    for (DriverEntry& e : entries_)
        if (e.driver == driver)
            return e;
    if (entries_.empty())
        return entries_.emplace_back(DriverEntry { driver, {} });
    auto at = entries_.begin() + 1;
    while (at != entries_.end() && !(at->driver > driver))
        ++at;
    return *entries_.insert(at, DriverEntry { driver, {} });
}

const char* DriverTable::lookup(const char* vendor, const char* product, int* options, int* quality) const
{
    const std::string_view drive = vendor ? vendor : "";
    const std::string_view name = product ? product : "";
    for (const DriverEntry& e : entries_) {
        const DriverModel* best = nullptr;
        const DriverModel* firstOfVendor = nullptr;
        for (const DriverModel& m : e.models) {
            if (!equalsIgnoringCase(m.vendor, drive))
                continue;
            if (!firstOfVendor)
                firstOfVendor = &m;
            // For the product "CD-RW 52X" both "CD-R" and "CD-RW" are found, and the longer one
            // wins. Patterns of equal length keep the earlier row. The pattern search respects
            // case, though the vendor test does not.
            if (name.find(m.model) != std::string_view::npos
                && (!best || m.model.size() > best->model.size()))
                best = &m;
        }
        const DriverModel* row = best ? best : firstOfVendor;
        // Written for each entry visited, so the final value comes from the entry that returned
        // or, without a match, from the last one.
        if (quality)
            *quality = best ? 3 : firstOfVendor ? 2 : 1;
        if (row) {
            if (options)
                *options = row->options;
            return e.driver.c_str();
        }
    }
    return nullptr;
}

void DriverTable::addFileLines(const char* text, size_t length)
{
    // Serves memory through the same reader interface as a file, so both sources are split into
    // lines by the same code.
    const ChunkReader fromMemory = [text, length](uint64_t offset, char* buffer, size_t capacity) -> size_t {
        if (offset >= length)
            return 0;
        const size_t n = std::min<uint64_t>(capacity, length - offset);
        std::memcpy(buffer, text + offset, n);
        return n;
    };
    addChunks(*this, fromMemory, length);
}

DriverTable* readDriverTable(bool readTable, const char* path)
{
    auto* table = new DriverTable(readTable ? DriverTable::READ_TABLE : DriverTable::WRITE_TABLE);
    int count = 0;
    const BuiltinDriverRow* rows = builtinRows(table->kind(), &count);
    for (int i = 0; i < count; ++i)
        table->entry(rows[i].driver).addModel(rows[i].vendor, rows[i].model, rows[i].options);

    if (!path || !fileExists(path))
        return table;
    // Binary mode keeps the byte counts equal to file offsets; translated line ends would break
    // the seeks below.
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return table;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // The size stays -1 when seeking fails, and ftell also reports failure as -1, so a failure is
    // treated like an empty file.
    if (size > 0) {
        const ChunkReader fromFile = [file](uint64_t offset, char* buffer, size_t capacity) -> size_t {
            // Each read seeks to its own offset because addChunks steps back to just after the
            // last complete line.
            if (std::fseek(file, long(offset), SEEK_SET) != 0)
                return 0;
            return std::fread(buffer, 1, capacity, file);
        };
        addChunks(*table, fromFile, uint64_t(size));
    }
    std::fclose(file);
    return table;
}

const DriverTableOps* driverTableOps()
{
    return &kScanOps;
}
