#pragma once
// The command record of a transport: one per transport, cleared before every command.

enum {
    SCG_RECV_DATA = 0x01, // data flows from the device
    SCG_DISRE_ENA = 0x02, // the device may disconnect
};

// errorClass values
enum {
    SCG_NO_ERROR = 0,
    SCG_RETRYABLE = 1,
    SCG_FATAL = 2,
    SCG_TIMEOUT = 3,
};

struct ScgCmdRecord {
    unsigned char* dataBuffer; // the transport's transfer buffer, or null
    int dataLength;
    int flags; // SCG_RECV_DATA, SCG_DISRE_ENA
    int cdbLength; // at most 16 can be sent
    int senseLength; // wanted; clamped to 0..32
    int timeout; // seconds
    int residual;
    int errorClass; // SCG_NO_ERROR ... SCG_TIMEOUT
    int systemError; // errno-style number
    unsigned char status[3]; // status[0]: target status
    unsigned char sense[32];
    int senseCount;
    unsigned char cdb[24];
};
