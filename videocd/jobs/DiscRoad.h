#pragma once
// The road of the S/VCD burner's disc jobs: what the user asked for and how far it got (one
// step), the one job record with the image files it names, the serial that tells the running
// job's end from an older job's, the job's error lines and what its probe found.
#include "engine/core/CdrJob.h"
#include "videocd/jobs/DiscProbe.h"

#include <atomic>
#include <string>
#include <vector>

// The two drives and the image option of a disc copy (1-based drive numbers).
struct CopyChoice {
    int copySource = 0;
    int copyDestination = 0;
    bool copyKeepImage = false;
    std::string copyImagePath;
};

class DiscRoad
{
public:
    enum class Step {
        Idle,
        DiscInfo, // a probe, then its findings shown
        ImageFromDisc, // a probe, then the disc read into an image
        ImageFromList, // an image made from the movie list, no disc involved
        Erase, // a probe, then the disc blanked
        // A disc copy, stage by stage.
        CopyCheckSource,
        CopyCheckDestination,
        CopyEraseDestination,
        CopyReadSource,
        CopyWriteDestination,
        Burn, // the probe of a burn, or its write
        BurnSecondPass, // the probe found a disc to write on
        Retry, // a failed write is tried again with the same image: probe first
        RetrySecondPass, // and the disc is fit to write it
    };
    // Where a burn's image comes from and whether it stays after the write.
    enum class ImageUse {
        Temporary, // made from the movie list beside the program, deleted after the write
        Kept, // made from the movie list (or read by a copy) where the user chose; kept
        Chosen, // an image the user chose, written as it is; kept
    };

    DiscRoad() = default;
    DiscRoad(const DiscRoad&) = delete;
    DiscRoad& operator=(const DiscRoad&) = delete;

    Step step() const { return step_; }
    void begin(Step step);
    // What the user asked for, as the job operation it leads to (COPY_CD for a copy); 0
    // before any disc job.
    int intent() const { return intentOf(step_); }
    static int intentOf(Step step);
    // 1 check source, 2 check destination, 3 erase destination, 4 read source, 5 write
    // destination; 0 outside a copy.
    int copyStage() const { return copyStageOf(step_); }
    static int copyStageOf(Step step);
    // A burn's second pass comes next: the image is made (or taken) and written.
    bool secondPass() const { return step_ == Step::BurnSecondPass || step_ == Step::RetrySecondPass; }
    void setSecondPass(bool on);
    // The burn writes the image of a failed write again.
    bool retryWrite() const { return step_ == Step::Retry || step_ == Step::RetrySecondPass; }
    void setRetryWrite(bool on);
    bool imageOnly() const { return step_ == Step::ImageFromList; }

    ImageUse imageUse() const { return imageUse_; }
    void setImageUse(ImageUse use) { imageUse_ = use; }
    bool keepImageFiles() const { return imageUse_ != ImageUse::Temporary; }
    bool fromImage() const { return imageUse_ == ImageUse::Chosen; }

    // A copy with these drives starts at its first stage.
    void startCopy(const CopyChoice& choice);
    // The road is a disc copy, its write tried again included.
    bool copying() const { return copying_; }
    const CopyChoice& copy() const { return copy_; }
    // Blocks recorded on the copy's source disc, as its probe told them (-1: not told).
    long copySourceBlocks() const { return copySourceBlocks_; }
    void setCopySourceBlocks(long blocks) { copySourceBlocks_ = blocks; }

    // The toc-file or cue sheet and the data file of the jobs and of the image making.
    const std::string& imagePath() const { return imagePath_; }
    const std::string& dataPath() const { return dataPath_; }
    void setImagePath(const std::string& path) { imagePath_ = path; }
    void setDataPath(const std::string& path) { dataPath_ = path; }

    // The job record filled for `operation` on `devices`, naming the image files; it becomes
    // the running job with the next serial, its error lines cleared.
    CdrJob& newJob(int operation, CdrJobDevices* devices);
    const CdrJob& job() const { return job_; }
    CdrJob* jobRecord() { return &job_; }
    int serial() const { return postedJobs_; }
    // The end notice with `serial` is the running job's (not an older job's).
    bool isCurrent(int serial) const { return serial == postedJobs_; }
    // The serial of the job that ended last, stored by the engine thread.
    std::atomic<int>* finishedSerial() { return &finishedSerial_; }
    int currentOperation() const { return currentOperation_; }
    // Lines that come before the job is posted (image making) count as the job's.
    void setCurrentOperation(int operation) { currentOperation_ = operation; }

    // An error line of the running job.
    void noteError(const char* text);
    // A dump line of the running job: what the cue-sheet and toc-file readers printed of a
    // sheet they refused (the lines after their dump's header) counts as its error lines.
    void noteDumpLine(const char* text);
    // A warning of the running job's image reader (its lines have no tag): what it had to
    // complete in the image, said with the end of the road.
    void noteImageWarning(const char* text);
    // Those warnings, "\n\n" before the first and "\n" before each other; "" when none.
    std::string imageNotes() const;
    bool discError() const { return discError_; }
    // The drive answered the running job that it holds no disc (NOT READY, MEDIUM NOT
    // PRESENT); other errors do not tell that the disc is missing.
    bool noDisc() const;
    // `first`, what the drive reported of the command that failed the job (its sense, or
    // that it did not answer), the job's error lines (the first few, each once), then `last`
    // when given, one a line.
    std::string failureText(const char* first, const char* last = nullptr) const;
    // The same without `first` and `last`: "\n" before each line, empty when nothing was said.
    std::string failureLines() const;
    static constexpr size_t kMaxJobErrors = 4;

    DiscProbe& probe() { return probe_; }
    const DiscProbe& probe() const { return probe_; }

private:
    Step step_ = Step::Idle;
    ImageUse imageUse_ = ImageUse::Temporary;
    CopyChoice copy_;
    bool copying_ = false;
    long copySourceBlocks_ = -1;
    std::string imagePath_;
    std::string dataPath_;

    CdrJob job_;
    char jobTocFile_[4096] = {};
    char jobDataFile_[4096] = {};
    CdrAbortSlot abortSlot_ { nullptr };
    std::atomic<int> finishedSerial_ { 0 };
    int postedJobs_ = 0;
    int currentOperation_ = 0;
    bool discError_ = false;
    std::vector<std::string> jobErrors_;
    bool inParserDump_ = false;
    std::vector<std::string> imageWarnings_;
    DiscProbe probe_;
};
