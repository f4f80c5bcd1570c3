#pragma once
// Option bits of a driver-table row. The OPT_DRV bits are read by the driver base classes;
// the low 16 bits mean different things to different drivers, so the MMC and the two
// Plextor groups share values.

enum : int {
    OPT_DRV_GET_TOC_GENERIC = 0x10000,
    OPT_DRV_SWAP_READ_SAMPLES = 0x20000,
    OPT_DRV_NO_PREGAP_READ = 0x40000,
    OPT_DRV_RAW_TOC_BCD = 0x80000,
    OPT_DRV_RAW_TOC_HEX = 0x100000,
    // Set by the MMC driver when CD-TEXT is not enabled; no option name sets it.
    OPT_DRV_NO_CDTEXT_READ = 0x200000,

    OPT_MMC_USE_PQ = 0x1,
    OPT_MMC_PQ_BCD = 0x2,
    OPT_MMC_READ_ISRC = 0x4,
    OPT_MMC_SCAN_MCN = 0x8,
    OPT_MMC_CD_TEXT = 0x10,
    OPT_MMC_NO_SUBCHAN = 0x20,
    OPT_MMC_NO_BURNPROOF = 0x40,
    OPT_MMC_NO_RW_PACKED = 0x80,
    OPT_MMC_USE_RAW_RW = 0x100,

    OPT_PLEX_USE_PARANOIA = 0x1,
    OPT_PLEX_DAE_READ10 = 0x2,
    OPT_PLEX_DAE_D4_12 = 0x4,
    OPT_PLEX_USE_PQ = 0x1,
    OPT_PLEX_PQ_BCD = 0x2,
    OPT_PLEX_READ_ISRC = 0x4,
};

// The bit of an option name (compared without regard to case), 0 for an unknown name.
int driverOptionBit(const char* name);
