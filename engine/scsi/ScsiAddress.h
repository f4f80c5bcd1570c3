#pragma once
// A SCSI address: bus (host adapter), target and LUN, and the packed form
// bus << 16 | target << 8 | lun that device entries carry.

class ScsiAddress
{
public:
    ScsiAddress() = default;
    ScsiAddress(int theBus, int theTarget, int theLun)
        : packed((theBus & 0xFF) << 16 | (theTarget & 0xFF) << 8 | (theLun & 0xFF))
        , bus(theBus)
        , target(theTarget)
        , lun(theLun)
    {
    }
    explicit ScsiAddress(int packedAddress)
        : packed(packedAddress)
        , bus(packedAddress >> 16 & 0xFF)
        , target(packedAddress >> 8 & 0xFF)
        , lun(packedAddress & 0xFF)
    {
    }
    ScsiAddress(const ScsiAddress&) = default;
    ScsiAddress& operator=(const ScsiAddress&) = default;
    virtual ~ScsiAddress() = default;

    int packed = 0;
    int bus = 0;
    int target = 0;
    int lun = 0;
};
