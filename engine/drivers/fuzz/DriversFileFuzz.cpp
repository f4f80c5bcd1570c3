// Fuzz target: the drivers-file reader and lookups in the tables it builds.
#include "engine/drivers/DriverTable.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

// Feeds the same bytes to a read table and a write table, then checks what each one accepted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    for (DriverTable::Kind kind : { DriverTable::READ_TABLE, DriverTable::WRITE_TABLE }) {
        DriverTable table(kind);
        table.addFileLines(text, size);
        for (const DriverEntry& e : table.entries()) {
            // Lines that name an unknown driver must not have become entries.
            fuzzCheck(isDriverName(e.driver.c_str()) != nullptr);
            std::set<std::pair<std::string, std::string>> seen;
            for (const DriverModel& m : e.models) {
                fuzzCheck(!m.vendor.empty() && !m.model.empty());
                // insert reports false for a repeated pair, so a vendor and model may occur once
                // per driver entry.
                fuzzCheck(seen.insert({ m.vendor, m.model }).second);
                int options = 0, quality = 0;
                const char* driver = table.lookup(m.vendor.c_str(), m.model.c_str(), &options, &quality);
                // A stored model must be found again by its own strings, with a quality of at
                // least 2.
                fuzzCheck(driver != nullptr && quality >= 2);
            }
        }
        // The input's first line as a drive's identity.
        const std::string head(text, std::min<size_t>(size, 40));
        // Uses at most 40 bytes, and c_str() ends at the first zero byte. No match is required.
        int quality = 0;
        table.lookup(head.c_str(), head.c_str(), nullptr, &quality);
    }
    return 0;
}
