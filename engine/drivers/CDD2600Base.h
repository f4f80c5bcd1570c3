#pragma once
// The vendor commands of the write-session recorders (CDD2600 and the drives that copied its
// command set): the whole session layout is sent in advance with WRITE SESSION (0xED), block
// size, speed and catalog go in with mode selects (vendor pages 0x22 and 0x23), and the
// lead-in, pre-gap, tracks and lead-out are then streamed with address-less WRITE(10)s.
// Embedded in each driver of the family; everything goes out through the owning driver.
#include <vector>

class CdrDriverCommon;
class Toc;

class CDD2600Base
{
public:
    explicit CDD2600Base(CdrDriverCommon* driver)
        : driver_(driver)
    {
    }
    virtual ~CDD2600Base() = default;

    // MODE SELECT(6) of a block descriptor with that block length.
    int modeSelectBlockSize(int blockLength, int reportErrors);
    // Page 0x23: write speed (< 0 leaves it), simulation, read speed (0: the driver's setting).
    int modeSelectSpeed(int readSpeed, int writeSpeed, int simulate, int reportErrors);
    // Page 0x22 with the toc's catalog number (or none).
    int modeSelectCatalog(const Toc* toc);
    // Lead-in and lead-out length (blocks) of the session the drive would write next.
    int readSessionInfo(long* leadInLength, long* leadOutLength, int reportErrors);
    // Sends the session layout; track positions are shifted by lbaOffset.
    int writeSession(const Toc* toc, int multiSession, long lbaOffset);

    // The WRITE SESSION parameter list of a toc (one block per track).
    static std::vector<unsigned char> sessionParameters(const Toc* toc, long lbaOffset, bool log);
    // The disc type byte of WRITE SESSION.
    static unsigned char sessionDiscType(const Toc* toc, int multiSession);

private:
    CdrDriverCommon* driver_;
};
