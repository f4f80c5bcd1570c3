/*
 * Turns the sense bytes of a failed command into readable text. printSense picks the fields out of
 * the raw bytes, gets the description from senseCodeText, which searches the general code table
 * and then builds a text for codes not found there, and puts the report together line by line.
 * Reports and built descriptions live in static buffers shared by all decoders, so a caller must
 * use or copy a result before the next call.
 */
#include "engine/scsi/scsiSense.h"

#include "engine/scsi/SenseCodes.h"

#include <cstdio>
#include <cstring>

namespace
{

const char* const kKeyNames[16] = {
    "No Additional Sense",
    "Recovered Error",
    "Not Ready",
    "Medium Error",
    "Hardware Error",
    "Illegal Request",
    "Unit Attention",
    "Data Protect",
    "Blank Check",
    "Vendor Unique",
    "Copy Aborted",
    "Aborted Command",
    "Equal",
    "Volume Overflow",
    "Miscompare",
    "Reserved",
};

// Shared by every decoder; the engine thread and the start-up scan never overlap.
char s_report[1024];
char s_description[1024];

// Scans to the entry with the null text and returns the first match; the order of the table does
// not matter here.
const char* findCode(const SenseCodeEntry* table, int asc, int ascq)
{
    for (const SenseCodeEntry* e = table; e->text; ++e)
        if (e->asc == asc && e->ascq == ascq)
            return e->text;
    return nullptr;
}

} // namespace

const char* scsiSense::senseKeyName(int key)
{
    return (key >= 0 && key < 16) ? kKeyNames[key] : "[]";
}

const char* scsiSense::senseCodeText(int /*deviceClass*/, int asc, int ascq)
{
    // Only the general table exists; the device-class tables would fall back to it.
    if (const char* text = findCode(generalSenseCodes(), asc, ascq))
        return text;

    std::memset(s_description, 0, sizeof s_description);
    // For these three codes the qualifier is itself a value, such as a component number or queue
    // tag, so it is printed into the text.
    switch (asc) {
    case 0x40:
        std::snprintf(s_description, sizeof s_description, "diagnostic failure on component 0x%X", ascq);
        return s_description;
    case 0x4D:
        std::snprintf(
            s_description, sizeof s_description, "tagged overlapped commands, queue tag is 0x%X", ascq);
        return s_description;
    case 0x70:
        std::snprintf(
            s_description, sizeof s_description, "decompression exception short algorithm id of 0x%X", ascq);
        return s_description;
    default:
        break;
    }
    // An unknown qualifier gives null, which lets printSense ask again with qualifier 0. That
    // second lookup always yields a text, if only the generic one with the code number.
    if (ascq != 0)
        return nullptr;
    std::snprintf(s_description, sizeof s_description,
        asc < 0x80 ? "invalid sense code 0x%X" : "vendor unique sense code 0x%X", asc);
    return s_description;
}

const char* scsiSense::printSense(const unsigned char* sense, const unsigned char* status, int presetCode)
{
    std::memset(s_report, 0, sizeof s_report);

    int responseCode = sense[0] & 0x7F;
    int valid = (sense[0] & 0x80) != 0;
    int key, asc, ascq = 0, fru = 0, segment = 0, sksv = 0;
    int fileMark = 0, endOfMedium = 0, badLength = 0;
    long info;
    const char* keyName;
    // From 0x70 on the bytes are read as fixed-format sense. Below that only an error code and a
    // 24-bit value are taken, there is no sense key, and presetCode has no effect.
    if (responseCode >= 0x70) {
        key = sense[2] & 0x0F;
        keyName = kKeyNames[key];
        info = (long)((unsigned long)sense[3] << 24 | sense[4] << 16 | sense[5] << 8 | sense[6]);
        // Narrows to 32 bits so the value has the same sign whatever the width of long: FF FF FF
        // FE prints as -2.
        info = (int)info;
        fileMark = (sense[2] & 0x80) != 0;
        endOfMedium = (sense[2] & 0x40) != 0;
        badLength = (sense[2] & 0x20) != 0;
        asc = presetCode >= 0 ? presetCode : sense[12];
        ascq = sense[13];
        fru = sense[14];
        segment = sense[1];
        sksv = (sense[15] & 0x80) != 0;
    } else {
        key = -1;
        keyName = "[]";
        asc = sense[0] & 0x7F;
        info = (long)(sense[1] << 16 | sense[2] << 8 | sense[3]);
    }
    // Without the check-condition bit the key is forced to 0, which also suppresses the
    // key-specific line at the end.
    if (!(status[0] & 0x02)) {
        key = 0;
        keyName = "[]";
    }

    const char* description;
    bool noMatchingQualifier = false;
    if (!(status[0] & 0x02)) {
        description = "no sense";
    } else {
        description = senseCodeText(deviceClass, asc, ascq);
        if (!description) {
            description = senseCodeText(deviceClass, asc, 0);
            noMatchingQualifier = true;
        }
    }
    // The description may live in the shared buffer that the next lookup reuses.
    char text[1024];
    std::snprintf(text, sizeof text, "%s", description ? description : "");

    size_t n = 0;
    // snprintf returns the length the full text would have had, so n can pass the buffer's end
    // after a cut. The test then skips further additions and keeps the size from wrapping around.
    auto add = [&](const char* format, auto... args) {
        if (n < sizeof s_report)
            n += std::snprintf(s_report + n, sizeof s_report - n, format, args...);
    };
    add("%sSense Key: 0x%X %s%s, Segment %d", "", key, keyName,
        responseCode == 0x71 ? ", deferred error" : "", segment);
    add("\nSense Code: 0x%02X Qual 0x%02X %s%s%s%s Fru 0x%X", asc, ascq, text[0] ? "(" : "", text,
        text[0] ? ")" : "", noMatchingQualifier ? " [No matching qualifier]" : "", fru);
    add("\nSense flags: Blk %d %s%s%s%s", (int)info, valid ? "(valid) " : "(not valid) ",
        fileMark ? "file mark detected " : "", endOfMedium ? "end of medium " : "",
        badLength ? "illegal block length " : "");
    if (sksv && key >= 1 && key <= 5) {
        switch (key) {
        case 2:
            // Scales the 16-bit progress value to percent, value * 100 / 65536 in integers: bytes
            // 80 00 give 819200 >> 14 = 50.
            add("\noperation %d%% done", (sense[16] * 6400 + sense[17] * 25) >> 14);
            break;
        case 5:
            // Example: byte 15 = 0xCD with bytes 16 and 17 = 00 04 reports the command part, bit 5
            // (valid), field 4.
            add("\nerror refers to %s part, bit ptr %d %s field ptr %d",
                (sense[15] & 0x40) ? "command" : "data", sense[15] & 7,
                (sense[15] & 0x08) ? "(valid)" : "(not valid)", sense[16] << 8 | sense[17]);
            break;
        default:
            add("\nactual retry count %d", sense[16] << 8 | sense[17]);
            break;
        }
    }
    return s_report;
}
