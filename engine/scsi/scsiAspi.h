#pragma once
// The ASPI back end of the transport: loads the ASPI manager library, asks the host
// adapters, sends one command with event notification, aborts, sets time-outs and keeps
// the transfer buffer.
#include "engine/scsi/ScgCmdRecord.h"
#include "engine/scsi/ScsiAddress.h"
#include "platform/aspi/wnaspi32.h"

class scsiAspi
{
public:
    scsiAspi() = default;
    virtual ~scsiAspi() = default;
    scsiAspi(const scsiAspi&) = delete;
    scsiAspi& operator=(const scsiAspi&) = delete;

    int open_driver(); // 1 loaded, 0 failed
    int closeDriver(); // always 1
    bool isLoaded() const { return library_ != nullptr && haCount_ > 0; }

    // 1 valid, -1 not; also kept as the last selection result.
    int setAddress(int bus, int target, int lun);
    int setAddress(int packed);
    const ScsiAddress& address() const { return address_; }
    int hostAdapterCount() const { return haCount_; }

    unsigned char* getTransferBuffer(int size);
    void releaseTransferBuffer();

    int scgo_send(ScgCmdRecord* record); // 1 completed, 0 failed
    int haInquiry(int adapter); // 1 when the inquiry completed
    int scsiabort(SRB_ExecSCSICmd* pending); // 1 aborted, 0 not
    void setDefaultTimeout(int seconds);
    int maxTransferLength() const { return 65536; }

protected:
    int selectionResult_ = -1;

private:
    ScsiAddress address_;
    int haCount_ = 0;
    int bufferSize_ = 0;
    HMODULE library_ = nullptr;
    GetASPI32SupportInfoFn getSupportInfo_ = nullptr;
    SendASPI32CommandFn sendCommand_ = nullptr;
    GetASPI32BufferFn getBuffer_ = nullptr;
    FreeASPI32BufferFn freeBuffer_ = nullptr;
    TranslateASPI32AddressFn translateAddress_ = nullptr;
    ASPI32BUFF buffer_ {};
    bool bufferFromAspi_ = false;
};
