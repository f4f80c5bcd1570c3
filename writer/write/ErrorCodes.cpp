/*
 * Turns a failed job into one of the control's numeric codes. writeErrorCode() picks the first
 * reason that applies, and only a command with sense data goes on to senseErrorCode(), which
 * chooses by key and then by the two additional codes. Combinations without a code of their own
 * end in kOtherSense.
 */
#include "writer/write/ErrorCodes.h"

namespace writer
{

namespace
{

constexpr long kOtherSense = 1051;

long mediumErrorCode(int asc, int ascq)
{
    switch (asc) {
    case 0x02:
    case 0x15:
        return 1017;
    case 0x09:
        return 1004;
    case 0x0C:
        switch (ascq) {
        case 0x00:
            return 1005;
        case 0x07:
            return 1006;
        case 0x08:
            return 1007;
        case 0x09:
            return 1008;
        default:
            return kOtherSense;
        }
    case 0x11:
        return 1009;
    case 0x51:
        return kErrorEraseFailed;
    case 0x57:
        return 1037;
    case 0x72:
        // Qualifiers 0 to 4 give 1042 to 1046. Only the upper end is tested, so `ascq` must not be
        // negative.
        return ascq <= 4 ? 1042 + ascq : kOtherSense;
    case 0x73:
        // Qualifiers 2 to 5 give 1047 to 1050, directly after the range above.
        return ascq >= 2 && ascq <= 5 ? 1045 + ascq : kOtherSense;
    default:
        return kOtherSense;
    }
}

long illegalRequestCode(int asc, int ascq)
{
    switch (asc) {
    case 0x1A:
        return 1018;
    case 0x20:
        return 1020;
    case 0x21:
        return ascq == 0 ? kErrorPastEnd : kOtherSense;
    case 0x24:
        return 1022;
    case 0x26:
        // Qualifiers 0 to 2 give 1023 to 1025.
        return ascq <= 2 ? 1023 + ascq : kOtherSense;
    case 0x30:
        switch (ascq) {
        case 0x00:
            return 1028;
        case 0x01:
            return 1031;
        case 0x02:
            return 1030;
        case 0x05:
            return 1032;
        default:
            return kOtherSense;
        }
    case 0x63:
        return 1038;
    case 0x64:
        return 1040;
    default:
        return kOtherSense;
    }
}

} // namespace

long senseErrorCode(int key, int asc, int ascq)
{
    switch (key) {
    case 0x2:
        return asc == 0x3A ? 1033 : asc == 0x04 ? 1002 : kOtherSense;
    case 0x3:
        return mediumErrorCode(asc, ascq);
    case 0x4:
        // This key has a general code of its own, 1034, so it does not fall back to kOtherSense.
        return asc == 0x47 || asc == 0x4B ? 1019 : 1034;
    case 0x5:
        return illegalRequestCode(asc, ascq);
    case 0x6:
        return asc == 0x29 ? 1026 : asc == 0x2A ? 1027 : kOtherSense;
    default:
        return kOtherSense;
    }
}

long writeErrorCode(const CdrFailure& failure)
{
    // The order decides when several fields are set: a full disc that also has a source failure is
    // reported as kErrorPastEnd.
    if (failure.capacityExceeded)
        return kErrorPastEnd;
    if (failure.notAppendable)
        return 1032;
    if (failure.source != SOURCE_OK)
        return kErrorNoData;
    if (failure.command && failure.timedOut)
        return 1035;
    if (failure.command && failure.sense)
        return senseErrorCode(failure.senseKey, failure.asc, failure.ascq);
    if (failure.command && failure.noStatus)
        return 1003;
    // A failure that matches none of the tests shares its code with a failed source.
    return kErrorNoData;
}

} // namespace writer
