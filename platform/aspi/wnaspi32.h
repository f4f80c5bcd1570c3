#pragma once
// The ASPI for Win32 programming interface as this suite provides it: request blocks,
// status codes and the entry points of the ASPI manager library (libwnaspi32.so), which
// programs load at run time with LoadLibrary and bind with GetProcAddress.
//
// Field names, order and constant values follow the published interface. Pointer fields
// are native, so the blocks are larger than their 32-bit Windows sizes.
#include "platform/win/wintypes.h"

// Command codes (SRB_Cmd).
#define SC_HA_INQUIRY 0x00
#define SC_GET_DEV_TYPE 0x01
#define SC_EXEC_SCSI_CMD 0x02
#define SC_ABORT_SRB 0x03
#define SC_RESET_DEV 0x04
#define SC_GET_DISK_INFO 0x06
#define SC_RESCAN_SCSI_BUS 0x07
#define SC_GETSET_TIMEOUTS 0x08

// Request status (SRB_Status and the high byte of GetASPI32SupportInfo's low word).
#define SS_PENDING 0x00
#define SS_COMP 0x01
#define SS_ABORTED 0x02
#define SS_ABORT_FAIL 0x03
#define SS_ERR 0x04
#define SS_INVALID_CMD 0x80
#define SS_INVALID_HA 0x81
#define SS_NO_DEVICE 0x82
#define SS_INVALID_SRB 0xE0
#define SS_BUFFER_ALIGN 0xE1
#define SS_ILLEGAL_MODE 0xE2
#define SS_NO_ASPI 0xE3
#define SS_FAILED_INIT 0xE4
#define SS_ASPI_IS_BUSY 0xE5
#define SS_BUFFER_TO_BIG 0xE6
#define SS_MISMATCHED_COMPONENTS 0xE7
#define SS_NO_ADAPTERS 0xE8
#define SS_INSUFFICIENT_RESOURCES 0xE9
#define SS_ASPI_IS_SHUTDOWN 0xEA
#define SS_BAD_INSTALL 0xEB

// Host adapter status (SRB_HaStat).
#define HASTAT_OK 0x00
#define HASTAT_TIMEOUT 0x09
#define HASTAT_COMMAND_TIMEOUT 0x0B
#define HASTAT_MESSAGE_REJECT 0x0D
#define HASTAT_BUS_RESET 0x0E
#define HASTAT_PARITY_ERROR 0x0F
#define HASTAT_REQUEST_SENSE_FAILED 0x10
#define HASTAT_SEL_TO 0x11
#define HASTAT_DO_DU 0x12
#define HASTAT_BUS_FREE 0x13
#define HASTAT_PHASE_ERR 0x14

// Target status (SRB_TargStat).
#define STATUS_GOOD 0x00
#define STATUS_CHKCOND 0x02
#define STATUS_CONDMET 0x04
#define STATUS_BUSY 0x08
#define STATUS_RESCONF 0x18

// Request flags (SRB_Flags).
#define SRB_POSTING 0x01
#define SRB_ENABLE_RESIDUAL_COUNT 0x04
#define SRB_DIR_IN 0x08
#define SRB_DIR_OUT 0x10
#define SRB_EVENT_NOTIFY 0x40

#define SENSE_LEN 14

#pragma pack(push, 1)

struct SRB_Header {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
};

struct SRB_HAInquiry {
    BYTE SRB_Cmd; // SC_HA_INQUIRY
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE HA_Count;
    BYTE HA_SCSI_ID;
    BYTE HA_ManagerId[16];
    BYTE HA_Identifier[16];
    BYTE HA_Unique[16];
    WORD HA_Rsvd1;
};

struct SRB_GDEVBlock {
    BYTE SRB_Cmd; // SC_GET_DEV_TYPE
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    BYTE SRB_DeviceType;
    BYTE SRB_Rsvd1;
};

struct SRB_ExecSCSICmd {
    BYTE SRB_Cmd; // SC_EXEC_SCSI_CMD
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    WORD SRB_Rsvd1;
    DWORD SRB_BufLen;
    BYTE* SRB_BufPointer;
    BYTE SRB_SenseLen;
    BYTE SRB_CDBLen;
    BYTE SRB_HaStat;
    BYTE SRB_TargStat;
    void* SRB_PostProc; // with SRB_EVENT_NOTIFY: the event (HANDLE) set on completion
    BYTE SRB_Rsvd2[20];
    BYTE CDBByte[16];
    BYTE SenseArea[SENSE_LEN + 2];
};

struct SRB_Abort {
    BYTE SRB_Cmd; // SC_ABORT_SRB
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    void* SRB_ToAbort;
};

struct SRB_BusDeviceReset {
    BYTE SRB_Cmd; // SC_RESET_DEV
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    BYTE SRB_Rsvd1[12];
    BYTE SRB_HaStat;
    BYTE SRB_TargStat;
    void* SRB_PostProc;
    BYTE SRB_Rsvd2[36];
};

struct SRB_GetSetTimeouts {
    BYTE SRB_Cmd; // SC_GETSET_TIMEOUTS
    BYTE SRB_Status;
    BYTE SRB_HaId; // 0xFF: every adapter
    BYTE SRB_Flags; // SRB_DIR_IN: get, SRB_DIR_OUT: set
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target; // 0xFF: every target
    BYTE SRB_Lun; // 0xFF: every LUN
    DWORD SRB_Timeout; // half seconds
};

struct ASPI32BUFF {
    BYTE* AB_BufPointer;
    DWORD AB_BufLen;
    DWORD AB_ZeroFill;
    DWORD AB_Reserved;
};

#pragma pack(pop)

typedef SRB_Header* LPSRB;
typedef ASPI32BUFF* PASPI32BUFF;

// Entry points of the manager library, as bound with GetProcAddress.
typedef DWORD (*GetASPI32SupportInfoFn)();
typedef DWORD (*SendASPI32CommandFn)(LPSRB srb);
typedef BOOL (*GetASPI32BufferFn)(PASPI32BUFF buffer);
typedef BOOL (*FreeASPI32BufferFn)(PASPI32BUFF buffer);
typedef BOOL (*TranslateASPI32AddressFn)(DWORD* path, DWORD* devNode);

// The library's name as programs load it: LoadLibrary resolves it to libwnaspi32.so in the
// folder of the suite's run-time modules (GetSystemDirectory).
#define ASPI_LIBRARY_NAME "WNASPI32"
