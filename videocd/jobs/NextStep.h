#pragma once
// The decisions of the disc-job road: what follows when a job ends and what a burn's pass
// does, from where the road stands, the job's result and what the probe read. Values in,
// a value out; the main window shows the box and runs the step.
#include "videocd/jobs/DiscProbe.h"
#include "videocd/jobs/DiscRoad.h"

#include <string>

// A job of the road has ended.
struct JobEnd {
    int operation = 0; // DISK_INFO, BLANK, READ_CD or WRITE
    int result = 0; // 0 success
    DiscRoad::Step step = DiscRoad::Step::Idle; // where the road stood
    bool copying = false; // a disc copy, its retried write included
    bool keepImage = false; // the image files stay after the write
    bool copyKeepImage = false; // the copy's image was asked for
    long copySourceBlocks = -1; // blocks on the copy's source disc (-1: not known)
    DiscProbe probe; // what the probe's lines told
    bool noDisc = false; // the drive answered that it holds no disc
    bool imageRefused = false; // the engine refused the image itself: no retry can help
    std::string failure; // what the drive and the engine said of the failure, "\n" before each line
    std::string
        notes; // what the image reader completed and the imager's warnings, shown after a burn's success
};

// A burn pass is asked for (`BurnDisc`).
struct BurnStart {
    DiscRoad::Step step = DiscRoad::Step::Burn; // the first or second pass, a retry or not
    bool keepImage = false; // the image is made where the user chooses, and kept
    bool fromImage = false; // the image is one the user chooses
    bool moviesListed = false;
    bool driveFound = false;
};

// What the road does next: the image files first, then the box, then the step.
struct NextStep {
    enum class Files {
        Keep,
        Delete, // the image and data files go
        EndRetry, // the retry ends without writing: its image goes unless it was asked for
    };
    enum class Run {
        Nothing,
        Probe, // a DISK_INFO job
        ChooseCueThenProbe, // the user names the image to make, then the probe
        ChooseImageThenProbe, // the user chooses the image to write, then the probe
        Blank, // a BLANK job
        SecondPass, // the burn's second pass
        Retry, // the failed write again, from its probe
        WriteImage, // a WRITE job of the image in place
        MakeImageAndWrite, // the image made from the movie list, then its WRITE job
        ReadDiscToImage, // the user names the image, then a READ_CD job
        CopyCheckDestination,
        CopyEraseDestination,
        CopyReadSource,
        CopyWriteDestination,
    };

    Files files = Files::Keep;
    // The box, none when the text is empty; a question asks OK or Cancel.
    std::string text;
    std::string caption;
    bool question = false;
    // After the box; after a question only when it was answered OK.
    Run run = Run::Nothing;
    // A question answered Cancel.
    Files filesOnCancel = Files::Keep;
};

NextStep NextStepAfterJob(const JobEnd& end);
NextStep NextBurnStep(const BurnStart& start);

// The end of the road's running job with `result`, as the road knows it (its notes: the image
// reader's, not the imager's).
JobEnd EndOfJob(const DiscRoad& road, int result);
// A burn pass of the road with the movies and drives at hand.
BurnStart BurnStartOf(const DiscRoad& road, bool moviesListed, bool driveFound);
