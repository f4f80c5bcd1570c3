/*
 * Keeps track of which step a disc operation has reached, prepares the engine job for it and
 * collects the messages that explain a failure. begin or startCopy sets the step, and newJob then
 * fills the single job_ and clears the notes of the job before. The note methods add to those
 * lists while lines come in, and the text methods join them for display.
 */
#include "videocd/jobs/DiscRoad.h"

#include "engine/scsi/DriveReport.h"

#include <cstdio>

int DiscRoad::intentOf(Step step)
{
    switch (step) {
    case Step::Idle:
    case Step::ImageFromList:
        return 0;
    case Step::DiscInfo:
        return DISK_INFO;
    case Step::ImageFromDisc:
        return READ_CD;
    case Step::Erase:
        return BLANK;
    case Step::CopyCheckSource:
    case Step::CopyCheckDestination:
    case Step::CopyEraseDestination:
    case Step::CopyReadSource:
    case Step::CopyWriteDestination:
        return COPY_CD;
    case Step::Burn:
    case Step::BurnSecondPass:
    case Step::Retry:
    case Step::RetrySecondPass:
        return WRITE;
    }
    return 0;
}

int DiscRoad::copyStageOf(Step step)
{
    switch (step) {
    case Step::CopyCheckSource:
        return 1;
    case Step::CopyCheckDestination:
        return 2;
    case Step::CopyEraseDestination:
        return 3;
    case Step::CopyReadSource:
        return 4;
    case Step::CopyWriteDestination:
        return 5;
    default:
        return 0;
    }
}

// One step value holds both the pass and the retry state, so the retry state is read before step_
// is overwritten. The result is one of the four write steps, whatever the step was before.
void DiscRoad::setSecondPass(bool on)
{
    const bool retry = retryWrite();
    step_ = on ? (retry ? Step::RetrySecondPass : Step::BurnSecondPass) : (retry ? Step::Retry : Step::Burn);
}

void DiscRoad::setRetryWrite(bool on)
{
    const bool second = secondPass();
    step_
        = on ? (second ? Step::RetrySecondPass : Step::Retry) : (second ? Step::BurnSecondPass : Step::Burn);
}

void DiscRoad::begin(Step step)
{
    // A retry goes on with the road it retries.
    if (step != Step::Retry && step != Step::RetrySecondPass)
        copying_ = intentOf(step) == COPY_CD;
    step_ = step;
}

void DiscRoad::startCopy(const CopyChoice& choice)
{
    copy_ = choice;
    copySourceBlocks_ = -1;
    begin(Step::CopyCheckSource);
}

// The job points at buffers and the abort slot inside this object, so it is valid only while the
// object stays in place and until the next call. The image and data paths are copied here and must
// be set beforehand.
CdrJob& DiscRoad::newJob(int operation, CdrJobDevices* devices)
{
    job_ = CdrJob();
    std::snprintf(jobTocFile_, sizeof jobTocFile_, "%s", imagePath_.c_str());
    std::snprintf(jobDataFile_, sizeof jobDataFile_, "%s", dataPath_.c_str());
    abortSlot_.store(nullptr);
    job_.operation = operation;
    job_.devices = devices;
    job_.abortFlagSlot = &abortSlot_;
    job_.tocFile = jobTocFile_;
    job_.speed = 0;
    job_.blankMode = 1;
    job_.paranoiaMode = operation == READ_CD ? 3 : 0;
    job_.session = operation == READ_CD ? 1 : 0;
    job_.fifoBuffers = operation == READ_CD ? 0 : 32;
    job_.dataFile = jobDataFile_;
    job_.subChanReadMode = 0;
    job_.verbosity = 1;
    job_.eject = operation == WRITE ? 1 : 0;
    // The engine refuses an image longer than the disc before it writes anything.
    job_.overburn = 0;
    currentOperation_ = operation;
    discError_ = false;
    ++postedJobs_;
    jobErrors_.clear();
    inParserDump_ = false;
    imageWarnings_.clear();
    return job_;
}

// The error flag is set even when the text is null, empty, a repeat or beyond the limit; only the
// stored list leaves those out.
void DiscRoad::noteError(const char* text)
{
    discError_ = true;
    if (!text || !*text || jobErrors_.size() >= kMaxJobErrors)
        return;
    for (const std::string& e : jobErrors_)
        if (e == text)
            return;
    jobErrors_.push_back(text);
}

void DiscRoad::noteDumpLine(const char* text)
{
    // Each dump begins with its header: "<name>: Dump of 'stderr'", or without the name.
    static const std::string kHeader = "Dump of 'stderr'";
    const std::string line = text ? text : "";
    const size_t at = line.rfind(kHeader);
    if (at != std::string::npos && at + kHeader.size() == line.size()) {
        const std::string name = line.substr(0, at);
        // A header with another name, or with none, ends the parser dump, so its lines are not
        // noted as errors.
        inParserDump_ = name == "cueParser: " || name == "tocParser: ";
        return;
    }
    if (inParserDump_)
        noteError(text);
}

// Unlike noteError, this keeps repeated texts and does not mark the job as failed.
void DiscRoad::noteImageWarning(const char* text)
{
    if (text && *text && imageWarnings_.size() < kMaxJobErrors)
        imageWarnings_.push_back(text);
}

std::string DiscRoad::imageNotes() const
{
    std::string text;
    // The leading blank line sets the notes off from a text they are appended to: warnings a and b
    // give "\n\na\nb".
    for (const std::string& w : imageWarnings_)
        text += (text.empty() ? "\n\n" : "\n") + w;
    return text;
}

bool DiscRoad::noDisc() const
{
    const CdrFailure& f = job_.failure;
    // In SCSI, sense key 2 means not ready and additional code 0x3A means medium not present. The
    // codes count only if a command failed with sense data.
    return f.command && f.sense && f.senseKey == 2 && f.asc == 0x3A;
}

namespace
{

// The engine's line without its advice to use one of its options ("... Use option 'read-raw'
// to ignore L-EC errors."): the program offers none of them.
std::string withoutOptionAdvice(const std::string& line)
{
    for (const char* advice : { "Please use option '", "Use option '" }) {
        const size_t at = line.find(advice);
        if (at == std::string::npos)
            continue;
        size_t end = at;
        while (end > 0 && line[end - 1] == ' ')
            --end;
        // Cuts from the advice to the end of the line, with the blanks before it. A line that is
        // nothing but advice becomes empty, and failureLines skips it.
        return line.substr(0, end);
    }
    return line;
}

} // namespace

// `last` may be null, `first` may not.
std::string DiscRoad::failureText(const char* first, const char* last) const
{
    std::string text = first + failureLines();
    if (last)
        text += std::string("\n") + last;
    return text;
}

// The drive's report comes before the engine's errors. Each entry starts with a line break, so the
// result can directly follow a headline and is empty when there is nothing to tell.
std::string DiscRoad::failureLines() const
{
    std::string text;
    if (const std::string drive = driveReport(job_.failure); !drive.empty())
        text += "\n" + drive;
    for (const std::string& e : jobErrors_) {
        const std::string line = withoutOptionAdvice(e);
        if (!line.empty())
            text += "\n" + line;
    }
    return text;
}
