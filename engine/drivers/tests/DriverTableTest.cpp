/*
 * Checks how a drive's vendor and product texts become a driver name, option bits and a match
 * quality. The tables hold the built-in rows, those rows plus the lines of a text file, or only
 * lines handed over from memory; each is then queried by lookup or walked entry by entry. Entry
 * order matters in a lookup, because the first entry that knows the vendor answers it even when a
 * later one holds the exact model. Rows added to later entries are therefore checked through
 * findEntry and findModel.
 */
#include "engine/drivers/DriverTable.h"
#include "engine/drivers/DriverOptions.h"
#include "engine/jobs/EngineDevices.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testing_support::TempDir;

// Keeps the table's own order and does not sort, so comparing the result with a list of names also
// checks the order of the entries.
std::vector<std::string> entryNames(const DriverTable& table)
{
    std::vector<std::string> names;
    for (const DriverEntry& e : table.entries())
        names.push_back(e.driver);
    return names;
}

// The folder object lives only as long as this call, so the table has to take in the file's text
// before readDriverTable returns. The caller owns the table, which holds the built-in rows as well
// as those of the text.
std::unique_ptr<DriverTable> tableWithFile(bool readTable, const std::string& text)
{
    TempDir dir;
    return std::unique_ptr<DriverTable>(
        readDriverTable(readTable, dir.write("Morvell.drivers", text).c_str()));
}

struct Found {
    std::string driver; // empty: none
    int options;
    int quality;
};

Found lookUp(const DriverTable& table, const char* vendor, const char* product)
{
    // Starting values that no successful match is expected to give. They show what a lookup leaves
    // untouched: an unknown vendor is expected as options -1 with quality 1.
    int options = -1;
    int quality = -1;
    const char* driver = table.lookup(vendor, product, &options, &quality);
    // A std::string must not be built from a null pointer, so a missing driver becomes the empty
    // string, as in the expected rows.
    return { driver ? driver : "", options, quality };
}

} // namespace

TEST(DriverTable, BuiltinTablesKeepTheirEntryAndRowOrder)
{
    struct Case {
        bool read;
        int rows;
        std::vector<std::string> entries;
    };
    // The names stand in table order, which decides lookups: with generic-mmc before
    // generic-mmc-raw, a vendor known to both is answered by generic-mmc.
    const Case cases[] = {
        { true, 75, { "generic-mmc", "plextor", "plextor-scan", "teac-cdr55", "toshiba" } },
        { false, 236,
            { "cdd2600", "generic-mmc", "generic-mmc-raw", "ricoh-mp6200", "sony-cdu920", "sony-cdu948",
                "taiyo-yuden", "teac-cdr55", "toshiba", "yamaha-cdr10x" } },
    };
    for (const Case& c : cases) {
        std::unique_ptr<DriverTable> table(readDriverTable(c.read, nullptr));
        EXPECT_EQ(entryNames(*table), c.entries);

        // Every listed row is kept, in listed order within its driver.
        int count = 0;
        const BuiltinDriverRow* rows = builtinDriverRows(c.read, &count);
        EXPECT_EQ(count, c.rows);
        // The comparison per entry cannot notice a listed row whose driver has no entry at all;
        // the total over all entries does.
        int kept = 0;
        for (const DriverEntry& e : table->entries()) {
            std::vector<std::string> listed, held;
            for (int i = 0; i < count; ++i)
                if (e.driver == rows[i].driver)
                    listed.push_back(std::string(rows[i].vendor) + "|" + rows[i].model);
            for (const DriverModel& m : e.models)
                held.push_back(m.vendor + "|" + m.model);
            EXPECT_EQ(held, listed) << e.driver;
            kept += int(held.size());
        }
        EXPECT_EQ(kept, c.rows);
    }
}

TEST(DriverTable, LaterRowsGoBeforeTheFirstRowWhoseVendorAndModelAreBothGreater)
{
    // An entry can be filled on its own, without a table around it, so only the placing done by
    // addModel is at work here.
    DriverEntry e { "generic-mmc", {} };
    e.addModel("M", "m", 0); // the first row stays first
    e.addModel("C", "c", 0);
    e.addModel("B", "z", 0); // C/c has the greater vendor only: at the end
    e.addModel("A", "b", 0); // C/c beats it on both: before it (the first row is never passed)
    e.addModel("Z", "a", 0); // nothing beats it on both: at the end
    e.addModel("C", "c", 7); // a repeated pair is dropped
    // The options are part of the text so that a repeated pair that replaced the first would show,
    // as Cc7 instead of Cc0.
    std::vector<std::string> order;
    for (const DriverModel& m : e.models)
        order.push_back(m.vendor + m.model + std::to_string(m.options));
    // The list grows as Mm, then Mm Cc, then Mm Cc Bz. A/b goes before C/c, giving Mm Ab Cc Bz,
    // and Z/a ends up last. M/m is greater than both C/c and A/b in vendor and model, yet stays in
    // front because the first row is never passed.
    EXPECT_EQ(order, (std::vector<std::string> { "Mm0", "Ab0", "Cc0", "Bz0", "Za0" }));
}

// Quality 3 means that a model pattern was found in the product text, 2 that only the vendor was
// known, and 1 that the vendor was not known either, in which case no driver is returned.
TEST(DriverTable, LookupCases)
{
    std::unique_ptr<DriverTable> read(readDriverTable(true, nullptr));
    std::unique_ptr<DriverTable> write(readDriverTable(false, nullptr));
    struct Case {
        const char* what;
        const DriverTable* table;
        const char* vendor;
        const char* product;
        Found expected;
    };
    // A vendor match can bring options of its own: the PLEXTOR product in lower case misses its
    // model pattern and gets two option bits with quality 2, while the SONY and YAMAHA vendor
    // matches get 0.
    const Case cases[] = {
        { "vendor and model", write.get(), "PLEXTOR", "CD-R   PX-W8220",
            { "generic-mmc", OPT_MMC_CD_TEXT, 3 } },
        { "vendor without regard to case", write.get(), "plextor", "CD-R   PX-W8220",
            { "generic-mmc", OPT_MMC_CD_TEXT, 3 } },
        { "model is case-sensitive", write.get(), "PLEXTOR", "cd-r   px-w8220",
            { "generic-mmc", OPT_MMC_USE_PQ | OPT_MMC_READ_ISRC, 2 } },
        { "pattern inside the product", read.get(), "TEAC", "CD-532E REV", { "generic-mmc", 0x3, 3 } },
        // generic-mmc comes first and knows SONY, although generic-mmc-raw holds CRX195E1.
        { "an earlier entry knowing the vendor wins", write.get(), "SONY", "CRX195E1",
            { "generic-mmc", 0, 2 } },
        { "a later entry's pattern loses", read.get(), "TOSHIBA", "CD-ROM XM-3601B",
            { "generic-mmc", 0, 2 } },
        { "yamaha-cdr10x's own row comes too late", write.get(), "YAMAHA", "CDR102",
            { "generic-mmc", 0, 2 } },
        { "vendor only in one entry", read.get(), "NAKAMICH", "MJ-5.16S", { "plextor", 0, 3 } },
        { "vendor known nowhere", write.get(), "NOBODY", "CD-R", { "", -1, 1 } },
        { "null texts", write.get(), nullptr, nullptr, { "", -1, 1 } },
    };
    for (const Case& c : cases) {
        const Found f = lookUp(*c.table, c.vendor, c.product);
        EXPECT_EQ(f.driver, c.expected.driver) << c.what;
        EXPECT_EQ(f.options, c.expected.options) << c.what;
        EXPECT_EQ(f.quality, c.expected.quality) << c.what;
    }

    // Unlike a filled table, which reports quality 1 for an unknown vendor, a table without
    // entries returns null before writing any result. The options pointer may be null here.
    DriverTable empty(DriverTable::READ_TABLE);
    int quality = 42;
    EXPECT_EQ(empty.lookup("SONY", "CRX195E1", nullptr, &quality), nullptr);
    EXPECT_EQ(quality, 42); // an empty table leaves it alone
}

// All three patterns occur in the product text, with lengths 4, 15 and 8. The longest stands on
// the middle line, so neither taking the first match nor taking the last one would pass.
TEST(DriverTable, TheLongestMatchingPatternOfAnEntryDecides)
{
    auto table = tableWithFile(false,
        "W|ACME|CD-R|generic-mmc|OPT_MMC_USE_PQ\n"
        "W|ACME|CD-R   PX-W8220|generic-mmc|OPT_MMC_CD_TEXT\n"
        "W|ACME|PX-W8220|generic-mmc|OPT_MMC_NO_SUBCHAN\n");
    const Found f = lookUp(*table, "ACME", "CD-R   PX-W8220");
    EXPECT_EQ(f.driver, "generic-mmc");
    EXPECT_EQ(f.options, OPT_MMC_CD_TEXT);
    EXPECT_EQ(f.quality, 3);
    // This product contains only the shortest pattern, CD-R, so that row's options apply.
    EXPECT_EQ(lookUp(*table, "ACME", "CD-RW 8X").options, OPT_MMC_USE_PQ);
}

// Without the line the same query gives options 0 and quality 2 from the vendor alone, as
// LookupCases shows; the added row raises it to quality 3 with the option bit 0x10.
TEST(DriversFile, ALineTurnsAVendorMatchIntoAModelMatch)
{
    auto table = tableWithFile(false, "W|SONY|CRX195E1|generic-mmc|OPT_MMC_CD_TEXT\n");
    const Found f = lookUp(*table, "SONY", "CRX195E1");
    EXPECT_EQ(f.driver, "generic-mmc");
    EXPECT_EQ(f.options, 0x10);
    EXPECT_EQ(f.quality, 3);
}

TEST(DriversFile, LinesAreReadAsWritten)
{
    // Each line adds the row (driver, vendor, model, options) to the write table, or nothing.
    struct Case {
        const char* line;
        const char* driver; // null: the line adds nothing
        const char* vendor;
        const char* model;
        int options;
    };
    // The kind letter, driver and option names ignore case, and the driver is stored in its listed
    // spelling. Repeated bars count as one, blanks around a field are dropped but those inside it
    // stay, unknown options are skipped, and a # cuts off the rest of the line. A line without a
    // known driver, or with another kind letter, adds nothing.
    const Case cases[] = {
        { "W|ACME|ONE|generic-mmc", "generic-mmc", "ACME", "ONE", 0 },
        { "w|ACME|TWO|Generic-MMC-Raw", "generic-mmc-raw", "ACME", "TWO", 0 },
        { "W||ACME||THREE|||toshiba||", "toshiba", "ACME", "THREE", 0 },
        { "  W |  ACME CO  |  FOUR  X | yamaha-cdr10x ", "yamaha-cdr10x", "ACME CO", "FOUR  X", 0 },
        { "W|ACME|FIVE|generic-mmc|opt_mmc_cd_text|OPT_NONSENSE||OPT_MMC_USE_PQ", "generic-mmc", "ACME",
            "FIVE", OPT_MMC_CD_TEXT | OPT_MMC_USE_PQ },
        { "W|ACME|SIX|generic-mmc # a comment|OPT_MMC_CD_TEXT", "generic-mmc", "ACME", "SIX", 0 },
        { "W|ACME|SEVEN|generic-mmc|OPT_MMC_CD_TEXT\r", "generic-mmc", "ACME", "SEVEN", OPT_MMC_CD_TEXT },
        { "# W|ACME|EIGHT|generic-mmc", nullptr, nullptr, nullptr, 0 },
        { "W|ACME|NINE", nullptr, nullptr, nullptr, 0 },
        { "W|ACME|TEN|no-such-driver", nullptr, nullptr, nullptr, 0 },
        { "W| |ELEVEN|generic-mmc", nullptr, nullptr, nullptr, 0 },
        { "X|ACME|TWELVE|generic-mmc", nullptr, nullptr, nullptr, 0 },
        { "R|ACME|THIRTEEN|generic-mmc", nullptr, nullptr, nullptr, 0 },
        { "WW|ACME|FOURTEEN|generic-mmc", nullptr, nullptr, nullptr, 0 },
    };
    std::unique_ptr<DriverTable> builtin(readDriverTable(false, nullptr));
    for (const Case& c : cases) {
        // A table made this way starts without built-in rows, so entry 0 can only come from the
        // line under test.
        DriverTable table(DriverTable::WRITE_TABLE);
        // The texts carry no line feed, so each case also relies on an unfinished last line being
        // taken.
        table.addFileLines(c.line, std::strlen(c.line));
        if (!c.driver) {
            // A rejected line must not leave even an empty entry behind, since entries are what a
            // lookup walks through.
            EXPECT_TRUE(table.entries().empty()) << c.line;
            continue;
        }
        // The checks below index entry 0 and model 0, so a wrong size has to stop the test instead
        // of reading past the end.
        ASSERT_EQ(table.entries().size(), 1u) << c.line;
        const DriverEntry& e = table.entries()[0];
        EXPECT_EQ(e.driver, c.driver) << c.line;
        ASSERT_EQ(e.models.size(), 1u) << c.line;
        EXPECT_EQ(e.models[0].vendor, c.vendor) << c.line;
        EXPECT_EQ(e.models[0].model, c.model) << c.line;
        EXPECT_EQ(e.models[0].options, c.options) << c.line;
    }
}

TEST(DriversFile, ReadLinesGoToTheReadTableOnly)
{
    const std::string text = "R|TEAC||CD-532S|teac-cdr55|OPT_DRV_GET_TOC_GENERIC\nR|TEAC|CD-532S\n"
                             "R|ACME|READER|plextor\nW|ACME|WRITER|generic-mmc\n";
    // The same text is read once for each kind, so every line meets both the table it is meant for
    // and the one that must ignore it.
    auto read = tableWithFile(true, text);
    auto write = tableWithFile(false, text);
    EXPECT_EQ(lookUp(*read, "ACME", "READER").driver, "plextor");
    EXPECT_EQ(lookUp(*read, "ACME", "WRITER").quality, 2); // only the vendor is known there
    EXPECT_EQ(lookUp(*write, "ACME", "WRITER").driver, "generic-mmc");
    // The write table has no built-in plextor entry, so one could only have come from the R line.
    EXPECT_EQ(write->findEntry("plextor"), nullptr);
    // The doubled bar counted once; the built-in row of the same pair kept its options.
    const DriverModel* teac = read->findEntry("teac-cdr55")->findModel("TEAC", "CD-532S");
    // The second TEAC line lacks a driver and adds nothing. The first repeats a built-in pair, so
    // its option is dropped and the options stay 0.
    ASSERT_NE(teac, nullptr);
    EXPECT_EQ(teac->options, 0);
}

// Repeated pairs are dropped within one driver's entry, and the built-in rows are there first, so
// a line can add pairs but not alter one.
TEST(DriversFile, AFileRowCannotChangeABuiltinRow)
{
    auto table = tableWithFile(false, "W|PLEXTOR|CD-R   PX-W8220|generic-mmc|OPT_MMC_USE_PQ\n");
    EXPECT_EQ(lookUp(*table, "PLEXTOR", "CD-R   PX-W8220").options, OPT_MMC_CD_TEXT);
    // Another driver may hold the same pair.
    auto other = tableWithFile(false, "W|SONY|CRX195E1|teac-cdr55\n");
    EXPECT_NE(other->findEntry("teac-cdr55")->findModel("SONY", "CRX195E1"), nullptr);
}

TEST(DriversFile, LineEndsCommentsAndLastLines)
{
    // CRLF lines, blank lines, comment lines, and a last line without a line feed.
    auto table = tableWithFile(false,
        "# drives of the office\r\n\r\nW|ACME|ONE|generic-mmc|OPT_MMC_CD_TEXT\r\n\n"
        "   # indented comment\nW|ACME|TWO|generic-mmc-raw\r\nW|ACME|THREE|toshiba");
    // Option names must match exactly, so this bit is only found if the carriage return before the
    // line feed was removed first.
    EXPECT_EQ(lookUp(*table, "ACME", "ONE").options, OPT_MMC_CD_TEXT);
    EXPECT_EQ(lookUp(*table, "ACME", "ONE").quality, 3);
    // A lookup could not show these two rows: generic-mmc comes earlier and already knows ACME
    // from the first row, so it would answer for TWO and THREE as well.
    ASSERT_NE(table->findEntry("generic-mmc-raw"), nullptr);
    EXPECT_NE(table->findEntry("generic-mmc-raw")->findModel("ACME", "TWO"), nullptr);
    ASSERT_NE(table->findEntry("toshiba"), nullptr);
    EXPECT_NE(table->findEntry("toshiba")->findModel("ACME", "THREE"), nullptr);
}

TEST(DriversFile, LongLinesAndNulBytesNeitherStallNorLoseTheRest)
{
    // A line of 4095 bytes or more is taken in 4095-byte pieces, each a line of its own.
    const std::string longLine = "W|ACME|LONG|generic-mmc" + std::string(5000, ' ') + "|OPT_MMC_CD_TEXT\n";
    // A chunk that ends exactly at a line feed, and one that holds a NUL byte.
    const std::string exact = "W|ACME|EXACT|generic-mmc|" + std::string(4095 - 25 - 1, ' ') + "\n";
    // The lengths are given because a string built from a plain literal would stop at the first
    // NUL: 23 bytes for the first line with its line feed, 3 for the second.
    const std::string nul = std::string("W|ACME|N\0L|generic-mmc\n", 23) + std::string("\0\0\n", 3);
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, int>> rows; // generic-mmc's ACME rows (model, options), sorted
    };
    // The long line is 23 + 5000 + 17 = 5040 bytes. Its first 4095 hold the whole row but no
    // option; the other 945 form a line of blanks and an option name, which adds nothing. Hence
    // LONG has options 0.
    const Case cases[] = {
        { longLine + "W|ACME|AFTER|generic-mmc", { { "AFTER", 0 }, { "LONG", 0 } } },
        { std::string(10000, 'x'), {} },
        { std::string(9000, '|'), {} },
        { exact + "W|ACME|NEXT|generic-mmc\n", { { "EXACT", 0 }, { "NEXT", 0 } } },
        // A NUL byte ends the text of its line: "W|ACME|N" has no driver.
        { nul + "W|ACME|AFTER|generic-mmc", { { "AFTER", 0 } } },
        { std::string("W|ACME|TAIL|generic-mmc\0|OPT_MMC_CD_TEXT\n", 41), { { "TAIL", 0 } } },
        { std::string(5000, '\0') + "\nW|ACME|AFTER|generic-mmc\n", { { "AFTER", 0 } } },
    };
    // The boundary case only means something at exactly 4095 bytes: 25 of text, 4069 blanks and
    // the line feed.
    ASSERT_EQ(exact.size(), 4095u);
    for (const Case& c : cases) {
        // Both ways in must split the text alike. Only the file way brings the built-in rows
        // along, which is why the rows are filtered by the vendor ACME.
        for (bool fromFile : { false, true }) {
            std::unique_ptr<DriverTable> table;
            if (fromFile) {
                table = tableWithFile(false, c.text);
            } else {
                table = std::make_unique<DriverTable>(DriverTable::WRITE_TABLE);
                table->addFileLines(c.text.data(), c.text.size());
            }
            std::vector<std::pair<std::string, int>> rows;
            // Without any accepted line the directly filled table has no such entry; the rows then
            // stay empty, as expected.
            if (const DriverEntry* e = table->findEntry("generic-mmc"))
                for (const DriverModel& m : e->models)
                    if (m.vendor == "ACME")
                        rows.emplace_back(m.model, m.options);
            // addModel places rows by its own rule, so sorting makes the comparison independent of
            // where they landed.
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, c.rows) << c.text.substr(0, 40) << (fromFile ? " (file)" : "");
        }
    }
}

TEST(DriversFile, MissingEmptyOrUnreadableFilesGiveTheBuiltinRows)
{
    TempDir dir;
    std::unique_ptr<DriverTable> builtin(readDriverTable(false, nullptr));
    const std::string paths[] = {
        dir.file("absent.drivers"),
        dir.write("empty.drivers", ""),
        dir.path().string(), // a folder
        "",
    };
    // A file that cannot be used is no error: the result must be a complete table, equal in
    // entries and row count to one read without a path.
    for (const std::string& path : paths) {
        std::unique_ptr<DriverTable> table(readDriverTable(false, path.c_str()));
        EXPECT_EQ(entryNames(*table), entryNames(*builtin)) << path;
        size_t rows = 0;
        for (const DriverEntry& e : table->entries())
            rows += e.models.size();
        EXPECT_EQ(rows, 236u) << path;
    }
}

TEST(DriverNames, OptionNamesAndDriverNamesIgnoreCase)
{
    // Two names share the bit 0x4, so a bit alone does not tell which name was written. A trailing
    // blank makes a name unknown, and unknown names give 0.
    const std::pair<const char*, int> options[] = {
        { "OPT_DRV_GET_TOC_GENERIC", 0x10000 },
        { "opt_drv_raw_toc_hex", 0x100000 },
        { "OPT_MMC_USE_RAW_RW", 0x100 },
        { "Opt_Plex_Dae_D4_12", 0x4 },
        { "OPT_PLEX_READ_ISRC", 0x4 },
        { "OPT_MMC_CD_TEXT ", 0 },
        { "OPT_DRV_NO_CDTEXT_READ", 0 }, // the bit no name sets
        { "", 0 },
        { nullptr, 0 },
    };
    for (const auto& [name, bit] : options)
        EXPECT_EQ(driverOptionBit(name), bit) << (name ? name : "(null)");

    // The list ends with a null pointer, which is what stops the counting loop.
    const char* const* names = driverNames();
    int count = 0;
    for (; names[count]; ++count)
        EXPECT_EQ(isDriverName(names[count]), names[count]);
    EXPECT_EQ(count, 12);
    EXPECT_STREQ(isDriverName("Generic-MMC-Raw"), "generic-mmc-raw");
    // Compares addresses, not characters: the result points into the list, so it does not depend
    // on the caller's text.
    EXPECT_EQ(isDriverName("generic-mmc-raw"), names[2]); // the list's own text
    EXPECT_EQ(isDriverName("generic"), nullptr);
    EXPECT_EQ(isDriverName(""), nullptr);
    EXPECT_EQ(isDriverName(nullptr), nullptr);
}

TEST(DriverTable, TheEngineThreadsTableQueryGetsTheBuiltinRowsOnly)
{
    for (int kind : { 1, 2 }) {
        // The query returns the table's address as an integer, and the caller has to delete the
        // table; the unique_ptr takes that over. Kind 1 is the read table and 2 the write table.
        std::unique_ptr<DriverTable> table(reinterpret_cast<DriverTable*>(engineDriverTable(kind)));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->kind(), kind == 1 ? DriverTable::READ_TABLE : DriverTable::WRITE_TABLE);
        size_t rows = 0;
        for (const DriverEntry& e : table->entries())
            rows += e.models.size();
        EXPECT_EQ(rows, kind == 1 ? 75u : 236u);
    }
    // Other kinds give 0, so there is nothing to delete.
    EXPECT_EQ(engineDriverTable(0), 0);
    EXPECT_EQ(engineDriverTable(3), 0);
}
