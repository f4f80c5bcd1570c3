#pragma once
// The engine's device handle: one transport, one selected drive and its INQUIRY identity.
// Every driver sends its commands through it.

class scsiAspiTransp;

// A command that the drive, or the way to it, failed.
struct ScsiCommandFailure {
    unsigned long long serial = 0; // which command it was (counted from 1); 0: none
    int opcode = 0;
    int status = 0; // the drive's status byte; 0 when the command never got one
    bool sense = false; // CHECK CONDITION with sense data
    int senseKey = 0;
    int asc = 0;
    int ascq = 0;
    bool timedOut = false; // the command timed out, or a driver waited on it past its limit
};

class ScsiDevice
{
public:
    ScsiDevice(); // creates the transport (loads ASPI, 20-second default time-out)
    ~ScsiDevice();
    ScsiDevice(const ScsiDevice&) = delete;
    ScsiDevice& operator=(const ScsiDevice&) = delete;

    bool isReady() const; // ASPI loaded with at least one host adapter
    int selectDevice(int packedAddress); // 1 selected, 0 failed
    int address() const; // packed address of the selected drive
    // 0 success, 1 failed without sense data, 2 failed with sense data.
    int sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut, int dataOutLength,
        unsigned char* dataIn, int dataInLength, int reportErrors = 1);
    const unsigned char* senseData(int* count) const; // of the last command
    // Commands sent since the drive was selected, and the last of them that failed (serial 0
    // when none did): a caller notes the count before a step and asks afterwards whether a
    // command of that step failed.
    unsigned long long commandCount() const { return commands_; }
    const ScsiCommandFailure& lastFailure() const { return lastFailure_; }
    // A driver that waited for the drive until its limit passed marks the command it waited on.
    void noteWaitLimit() { lastFailure_.timedOut = lastFailure_.serial != 0; }
    void printError();
    // Returns the previous default time-out; a value above 0 becomes the new one.
    int setTimeout(int seconds);
    void printCapacity();

    scsiAspiTransp* transport() const { return transport_; }

    int maxDataLength = 0;
    char vendor[9] = {};
    char product[17] = {};
    char revision[5] = {};
    int deviceType = 31;

private:
    scsiAspiTransp* transport_;
    unsigned long long commands_ = 0;
    ScsiCommandFailure lastFailure_;

    void recordFailure();
};
