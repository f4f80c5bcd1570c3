// Fuzz target: the report of a drive's sense bytes (key, ASC/ASCQ texts of every device
// class, the information and sense-key-specific fields).
#include "engine/scsi/scsiSense.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The report reads 18 bytes of sense; a drive that gave fewer leaves zeros.
    unsigned char sense[18] = {};
    unsigned char status[2] = { 0x02, 0 };
    if (size > 0)
        status[0] = data[0];
    if (size > 1)
        std::memcpy(sense, data + 1, size - 1 < sizeof sense ? size - 1 : sizeof sense);
    scsiSense decoder;
    for (int deviceClass : { 0, 5, 31 }) {
        decoder.deviceClass = deviceClass;
        decoder.printSense(sense, status, -1);
        decoder.printSense(sense, status, size > 20 ? data[19] : 0x0C);
        scsiSense::senseCodeText(deviceClass, sense[12], sense[13]);
    }
    scsiSense::senseKeyName(sense[2] & 0x0F);
    return 0;
}
