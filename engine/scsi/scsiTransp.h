#pragma once
// The generic command layer of the transport (command record, timing, error and status
// reports, INQUIRY, READ CAPACITY) and the final transport class the engine creates.
#include "engine/scsi/scsiAspi.h"
#include "engine/scsi/scsiSense.h"

struct ScannedDevice;

class scsiTransp : public scsiAspi, public scsiSense
{
public:
    scsiTransp();
    ~scsiTransp() override;

    int scg_cmd(); // 1 completed, 0 failed
    // 0 success, 1 failed without sense data, 2 failed with sense data.
    int sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut, int dataOutLength,
        unsigned char* dataIn, int dataInLength, int reportErrors);
    unsigned char* scg_inquiry(); // 36 bytes inside the transfer buffer, or null
    int* scg_read_capacity(); // {last block address, block length} inside the transfer buffer, or null
    ScannedDevice* inquiryRecord(); // new record owned by the caller, or null
    static int peripheralType(const unsigned char* inquiry);
    void scg_printerr();
    void scg_printstatus();
    void scg_print_capacity();
    const unsigned char* senseData(int* count) const;
    void setTimeout(int seconds);
    int defaultTimeout() const { return defaultTimeout_; }
    ScgCmdRecord* record() { return record_; }
    int lastSelectionResult() const { return selectionResult_; }

private:
    int reportErrors_ = 1;
    int defaultTimeout_ = 0;
    char commandName_[64] = {};
    char commandInFlight_[64] = {};
    unsigned long startTicks_ = 0;
    unsigned long endTicks_ = 0;
    double duration_ = 0;
    ScgCmdRecord* record_ = nullptr;
};

class scsiAspiTransp final : public scsiTransp
{
public:
    scsiAspiTransp() = default;
};
