// TOC2WAVE as a job of cdrEngine::Main: the track choice, then the WAV files.
#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/JobOperations.h"
#include "engine/wav/AudioEncoder.h"

int cdrTocToWaveJob(CdrJobRun& run)
{
    const int answer = AudioEncoder::AskWhichTrack(run.toc, run.engine->instance, run.engine->window);
    if (answer == -1)
        return 0; // the user chose nothing
    if (answer < 0)
        return 1;
    AudioEncoder encoder(run.toc, run.job->dataFile);
    if (encoder.Init() != 0) {
        logMessage(logDEBUG, run.where, "Initialisation of Encoder failed");
        return 1;
    }
    if (encoder.Encode(0, answer) != 0) {
        logMessage(logDEBUG, run.where, "Encoder failed");
        return 1;
    }
    return 0;
}
