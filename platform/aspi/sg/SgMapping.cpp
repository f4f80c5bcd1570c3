/*
 * Translates the results of SG_IO into ASPI statuses and drive sense data into the fixed format.
 * mapSgOutcome goes through the layers from the outside in: the ioctl itself, the host byte, the
 * driver byte, then the SCSI status. The first layer that reports a failure decides, because the
 * inner values mean little when the command did not get through. Its sense flag tells the caller
 * whether toFixedSense has anything to convert. Neither function keeps state.
 */
#include "platform/aspi/sg/SgMapping.h"

#include "platform/aspi/wnaspi32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace aspi::sg
{

namespace
{

// Linux host byte (DID_*) and driver byte (DRIVER_*) values.
enum {
    DID_OK = 0x00,
    DID_NO_CONNECT = 0x01,
    DID_BUS_BUSY = 0x02,
    DID_TIME_OUT = 0x03,
    DID_BAD_TARGET = 0x04,
    DID_ABORT = 0x05,
    DID_PARITY = 0x06,
    DID_ERROR = 0x07,
    DID_RESET = 0x08,
    DID_BAD_INTR = 0x09,
    DID_PASSTHROUGH = 0x0A,
    DID_SOFT_ERROR = 0x0B,
    DID_IMM_RETRY = 0x0C,
    DID_REQUEUE = 0x0D,
    DID_TRANSPORT_DISRUPTED = 0x0E,
    DID_TRANSPORT_FAILFAST = 0x0F,
};
enum {
    DRIVER_OK = 0,
    DRIVER_BUSY = 1,
    DRIVER_SOFT = 2,
    DRIVER_MEDIA = 3,
    DRIVER_ERROR = 4,
    DRIVER_INVALID = 5,
    DRIVER_TIMEOUT = 6,
    DRIVER_HARD = 7,
    DRIVER_SENSE = 8,
};

// The target status is GOOD and the sense flag false because the device itself gave no verdict;
// the failure shows only in the SRB and host status.
SrbOutcome transportFailure(uint8_t srbStatus, uint8_t hostStatus = HASTAT_OK)
{
    return { srbStatus, hostStatus, STATUS_GOOD, false };
}

} // namespace

SrbOutcome mapSgOutcome(const SgOutcome& o)
{
    if (o.ioctlResult < 0) {
        switch (o.error) {
        case EBUSY:
        case EAGAIN:
            return transportFailure(SS_ASPI_IS_BUSY);
        case ENOMEM:
            return transportFailure(SS_INSUFFICIENT_RESOURCES);
        case EINVAL:
            return transportFailure(SS_INVALID_SRB);
        case EFAULT:
            return transportFailure(SS_BUFFER_ALIGN);
        case EOVERFLOW:
        case E2BIG:
            return transportFailure(SS_BUFFER_TO_BIG);
        case ENODEV:
        case ENXIO:
        case ENOENT:
            return transportFailure(SS_NO_DEVICE);
        case EINTR:
            return transportFailure(SS_ABORTED);
        default: // EIO, EPERM (a command the kernel does not pass), ...
            return transportFailure(SS_ERR);
        }
    }

    switch (o.hostStatus) {
    case DID_OK:
        break;
    case DID_NO_CONNECT:
        return transportFailure(SS_ERR, HASTAT_SEL_TO);
    // These four describe conditions in which the command may be sent again, so they are reported
    // as busy and not as a device error.
    case DID_BUS_BUSY:
    case DID_IMM_RETRY:
    case DID_REQUEUE:
    case DID_TRANSPORT_DISRUPTED:
        return transportFailure(SS_ASPI_IS_BUSY);
    case DID_TIME_OUT:
        return transportFailure(SS_ABORTED, HASTAT_COMMAND_TIMEOUT);
    case DID_BAD_TARGET:
    case DID_TRANSPORT_FAILFAST:
        return transportFailure(SS_NO_DEVICE, HASTAT_SEL_TO);
    case DID_ABORT:
        return transportFailure(SS_ABORTED);
    case DID_PARITY:
        return transportFailure(SS_ERR, HASTAT_PARITY_ERROR);
    case DID_RESET:
        return transportFailure(SS_ERR, HASTAT_BUS_RESET);
    default: // DID_ERROR, DID_BAD_INTR, DID_PASSTHROUGH, DID_SOFT_ERROR, unknown
        return transportFailure(SS_ERR, HASTAT_PHASE_ERR);
    }

    // Only the low four bits hold the driver code; 0x18 counts as 8, DRIVER_SENSE. That code
    // merely announces sense data, so the SCSI status below still decides.
    switch (o.driverStatus & 0x0F) {
    case DRIVER_OK:
    case DRIVER_SENSE:
        break;
    case DRIVER_TIMEOUT:
        return transportFailure(SS_ABORTED, HASTAT_COMMAND_TIMEOUT);
    case DRIVER_BUSY:
        return transportFailure(SS_ASPI_IS_BUSY);
    default: // DRIVER_SOFT, DRIVER_MEDIA, DRIVER_ERROR, DRIVER_INVALID, DRIVER_HARD
        // Leaves the switch so that the status switch below reports the CHECK CONDITION together
        // with its sense.
        if (o.status == STATUS_CHKCOND && o.senseWritten > 0)
            break; // the sense says more than the driver byte
        return transportFailure(SS_ERR);
    }

    // Bit 0 is not part of the status code, so 0x03 is treated as 0x02, CHECK CONDITION.
    uint8_t status = o.status & 0xFE;
    switch (status) {
    case STATUS_GOOD:
    case STATUS_CONDMET:
    case 0x10: // intermediate
    case 0x14: // intermediate, condition met
        return { SS_COMP, HASTAT_OK, status, false };
    case STATUS_CHKCOND:
        // Without sense bytes this is still an error, but the flag stays false and the caller
        // reports a sense length of 0.
        return { SS_ERR, HASTAT_OK, status, o.senseWritten > 0 };
    default: // busy, reservation conflict, task set full, ACA active, task aborted
        return { SS_ERR, HASTAT_OK, status, false };
    }
}

// Returns how many bytes of fixed are meaningful: 0 for missing, unknown or too short sense, up to
// 18 for fixed format, and 18 for converted descriptor format. The output is cleared first, so
// bytes not filled in read as 0.
int toFixedSense(const uint8_t* sense, int length, uint8_t fixed[18])
{
    std::memset(fixed, 0, 18);
    if (!sense || length <= 0)
        return 0;
    // The top bit of a fixed-format first byte is the valid flag for the information field, so
    // 0xF0 is recognised as 0x70.
    uint8_t code = sense[0] & 0x7F;
    if (code == 0x70 || code == 0x71) {
        int n = std::min(length, 18);
        std::memcpy(fixed, sense, n);
        return n;
    }
    // The first four bytes of descriptor format hold the response code, sense key and both
    // additional codes; with fewer there is nothing to convert.
    if ((code != 0x72 && code != 0x73) || length < 4)
        return 0;

    // Current errors (0x72) become 0x70 and deferred ones (0x73) become 0x71, with the valid flag
    // still clear.
    fixed[0] = code == 0x72 ? 0x70 : 0x71;
    fixed[2] = sense[1] & 0x0F;
    // The additional length counts the bytes after byte 7: 8 + 10 = 18.
    fixed[7] = 10;
    fixed[12] = sense[2];
    fixed[13] = sense[3];
    // Descriptors start at byte 8 and end at the announced length or the received one, whichever
    // is smaller: 20 bytes received with 12 announced gives 20. With 8 bytes or fewer the loop
    // does not run.
    int end = std::min(length, 8 + (length > 7 ? sense[7] : 0));
    for (int pos = 8; pos + 2 <= end;) {
        uint8_t type = sense[pos], len = sense[pos + 1];
        const uint8_t* d = sense + pos + 2;
        // A descriptor cut off by the end is ignored; what was converted before it stays.
        if (pos + 2 + len > end)
            break;
        if (type == 0x00 && len >= 10) { // information
            // Fixed format holds 32 bits; a larger value stays invalid.
            bool fits = d[2] == 0 && d[3] == 0 && d[4] == 0 && d[5] == 0;
            // Copies the low half of the 8-byte value. 0x12345 fits and can be marked valid;
            // 0x100000000 has d[5] = 1, so its low half is stored without the valid flag.
            std::memcpy(fixed + 3, d + 6, 4);
            if ((d[0] & 0x80) && fits)
                fixed[0] |= 0x80;
        } else if (type == 0x02 && len >= 6) { // sense key specific
            std::memcpy(fixed + 15, d + 2, 3);
        } else if (type == 0x03 && len >= 2) { // field replaceable unit
            fixed[14] = d[1];
        } else if (type == 0x04 && len >= 2) { // stream commands: filemark, EOM, ILI
            // Both formats keep these flags in the top three bits, so they join the sense key
            // without shifting.
            fixed[2] |= d[1] & 0xE0;
        }
        // Moves on by at least 2, so an empty descriptor cannot stall the loop; a length of 10 at
        // position 8 leads to 20.
        pos += 2 + len;
    }
    return 18;
}

} // namespace aspi::sg
