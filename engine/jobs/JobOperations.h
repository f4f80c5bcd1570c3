#pragma once
// What cdrEngine::Main holds while it runs one job, and the entry points of the operations
// that live outside the dispatcher. Main has read (and checked) the toc, set up the drives
// and read their disc information before it calls an entry point, logs the operation's
// "Start of" line before and its "End of" line after the call, and releases the toc and the
// drivers afterwards.
#include "engine/drivers/DiskInfo.h"

class cdrEngine;
class CdrDriverCommon;
class Toc;
struct CdrJob;

struct CdrJobRun {
    cdrEngine* engine = nullptr;
    CdrJob* job = nullptr;
    Toc* toc = nullptr; // the job's toc, when the operation reads one
    CdrDriverCommon* recorder = nullptr; // the recorder, when the operation uses it
    CdrDriverCommon* source = nullptr; // the reading drive (READ_TOC, READ_CD, COPY_CD)
    DiskInfo recorderInfo; // the recorder's disc, as found during the set-up
    DiskInfo sourceInfo; // the source's disc
    // The speed to give a drive: the job's, clamped into the disc's recording-speed range
    // when the disc reports one. Below 0: leave the drive's speed alone.
    int speed = -1;
    const char* where = nullptr; // "cdrEngine::Main::" and the operation's name
};

// READ_TOC and READ_CD (the job's operation says which) from the source drive.
int cdrReadDiscJob(CdrJobRun& run);
// COPY_CD from the source drive to the recorder.
int cdrCopyCdJob(CdrJobRun& run);
// TOC2WAVE: the toc's audio tracks as WAV files.
int cdrTocToWaveJob(CdrJobRun& run);

// A disc counts as recordable when its empty state is unknown, it is empty, or it is
// known to be appendable.
bool discIsRecordable(const DiskInfo& info);
