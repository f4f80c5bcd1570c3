#pragma once
// Pure functions of the SG_IO backend: the outcome of one SG_IO call in ASPI terms, and
// descriptor-format sense data in the fixed format that ASPI callers read.
#include <cstdint>

namespace aspi::sg
{

// What the kernel reported for one SG_IO call (the fields of sg_io_hdr that matter).
struct SgOutcome {
    int ioctlResult = 0; // 0, or -1 with `error`
    int error = 0; // errno of a failed call
    uint8_t status = 0; // SCSI status byte
    uint16_t hostStatus = 0; // DID_*
    uint16_t driverStatus = 0; // DRIVER_* in the low nibble, suggestions above
    uint8_t senseWritten = 0; // sb_len_wr
};

struct SrbOutcome {
    uint8_t srbStatus; // SS_*
    uint8_t hostStatus; // HASTAT_*
    uint8_t targetStatus; // STATUS_*
    bool sense; // the sense bytes belong to the request
};

SrbOutcome mapSgOutcome(const SgOutcome& outcome);

// Converts `length` sense bytes to an 18-byte fixed-format block (response code 0x70 or
// 0x71). Fixed-format input is copied (at most 18 bytes); descriptor format (0x72/0x73)
// is rebuilt: key, ASC, ASCQ, the information field (valid bit) from descriptor 0, the
// sense-key-specific bytes from descriptor 2 and the FRU code from descriptor 3. Returns
// the number of meaningful bytes (0 for empty or unknown input).
int toFixedSense(const uint8_t* sense, int length, uint8_t fixed[18]);

} // namespace aspi::sg
