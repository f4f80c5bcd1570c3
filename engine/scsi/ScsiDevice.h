#pragma once
// The engine's device handle: one transport, one selected drive and its INQUIRY identity.
// Every driver sends its commands through it.

class scsiAspiTransp;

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
};
