// The road's decisions without a window: each job's end and each burn pass, as a table.
#include "videocd/jobs/NextStep.h"

#include "engine/core/CdrJob.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Step = DiscRoad::Step;
using Files = NextStep::Files;
using Run = NextStep::Run;

// The switch has no default, so a value outside the three listed falls through to "?" and a
// failing case still prints a readable line.
const char* name(Files f)
{
    switch (f) {
    case Files::Keep:
        return "keep";
    case Files::Delete:
        return "delete";
    case Files::EndRetry:
        return "end-retry";
    }
    return "?";
}

const char* name(Run r)
{
    // The array is indexed by the enumerator's integer value, so its order must match that of Run.
    // An enumerator added at the end without a name here would read past the array; one added in
    // the middle would shift the names after it, on both sides of a comparison alike.
    static const char* const names[]
        = { "nothing", "probe", "choose-cue-then-probe", "choose-image-then-probe", "blank", "second-pass",
              "retry", "write-image", "make-image-and-write", "read-disc-to-image", "copy-check-destination",
              "copy-erase-destination", "copy-read-source", "copy-write-destination" };
    return names[int(r)];
}

// The whole step on one line, so a failing case shows what differs.
std::string describe(const NextStep& s)
{
    std::string d = std::string("files ") + name(s.files);
    // Question and caption are shown with a text only, so a step that runs silently has no "ask"
    // or "tell" part.
    if (!s.text.empty())
        d += (s.question ? " ask [" : " tell [") + s.text + "] (" + s.caption + ")";
    d += std::string(" run ") + name(s.run);
    // What happens to the files on a refusal has a meaning for questions only, so it is left out
    // of the comparison for other steps.
    if (s.question)
        d += std::string(" cancel ") + name(s.filesOnCancel);
    return d;
}

// A step that tells the user something. The question flag keeps its default, and with no run given
// the road ends after the message.
NextStep expect(Files files, std::string text, std::string caption, Run run = Run::Nothing)
{
    NextStep s;
    s.files = files;
    s.text = std::move(text);
    s.caption = std::move(caption);
    s.run = run;
    return s;
}

NextStep ask(std::string text, std::string caption, Run run, Files onCancel)
{
    // The files are expected to be kept while the question is open, because the answer may still
    // need them; onCancel says what becomes of them when the user declines.
    NextStep s = expect(Files::Keep, std::move(text), std::move(caption), run);
    s.question = true;
    s.filesOnCancel = onCancel;
    return s;
}

// The text stays empty, so the step is expected to go on without a message.
NextStep runs(Run run, Files files = Files::Keep)
{
    NextStep s;
    s.files = files;
    s.run = run;
    return s;
}

// The engine's DISK_INFO lines for a disc, as the probe reads them.
DiscProbe disc(bool rewritable, bool empty, bool appendable = false)
{
    DiscProbe p;
    p.readLine(rewritable ? "CD-RW                : yes" : "CD-RW                : no");
    p.readLine(empty ? "CD-R empty           : yes" : "CD-R empty           : no");
    // The probe counts an empty disc as read without this line, but a written one needs it: after
    // "CD-R empty : no" alone parsed() stays false, and probeEnd would make a failed job of it.
    if (!empty)
        p.readLine(appendable ? "Appendable           : yes" : "Appendable           : no");
    return p;
}

// These probes saw no capacity line, so their capacity stays -1, unknown. The written CD-R is
// appendable on purpose: a burn or a copy must refuse it all the same.
const DiscProbe kEmptyCdr = disc(false, true);
const DiscProbe kEmptyCdrw = disc(true, true);
const DiscProbe kWrittenCdr = disc(false, false, true);
const DiscProbe kWrittenCdrw = disc(true, false, false);
const DiscProbe kUnread; // no line told the state

// A disc of 300000 blocks, as DISK_INFO tells its capacity.
DiscProbe small(bool rewritable, bool empty)
{
    DiscProbe p;
    p.readLine(rewritable ? "CD-RW                : yes" : "CD-RW                : no");
    // At 75 blocks a second, 300000 blocks are 4000 seconds, which is the 66:40 of the messages
    // below.
    p.readLine("Total Capacity       : 66:40:00 (300000 blocks, 585/673 MB)");
    p.readLine(empty ? "CD-R empty           : yes" : "CD-R empty           : no");
    if (!empty)
        p.readLine("Appendable           : no");
    return p;
}
const DiscProbe kSmallBlank = small(false, true);
const DiscProbe kSmallWrittenCdrw = small(true, false);
// The source is one block larger than the destination. Both round down to 66:40, so only the block
// counts in the message show the difference.
const char kTooBig[]
    = "The disc in the source device does not fit on the disc in the destination device:\nthe "
      "source disc holds 66:40 (300001 blocks),\nthe destination disc holds 66:40 (300000 blocks).";

// The result follows from the probe: 0 when its lines decided the disc's state, otherwise 1.
// noDisc is set apart from it, so a case can pair a fully read probe with a drive that reports no
// disc and show which of the two wins.
JobEnd probeEnd(Step step, const DiscProbe& probe, bool noDisc = false, const char* failure = "")
{
    JobEnd end;
    end.operation = DISK_INFO;
    end.result = probe.parsed() ? 0 : 1;
    end.step = step;
    end.copying = DiscRoad::intentOf(step) == COPY_CD;
    end.probe = probe;
    end.noDisc = noDisc;
    end.failure = failure;
    return end;
}

// The destination's probe of a copy whose source holds `sourceBlocks`.
JobEnd copyOnto(const DiscProbe& destination, long sourceBlocks)
{
    JobEnd end = probeEnd(Step::CopyCheckDestination, destination);
    end.copySourceBlocks = sourceBlocks;
    return end;
}

// The end of a job other than a probe. Whether it belongs to a copy is worked out from the step,
// and the intent of Step::Retry is WRITE, so a retry that came from a copy needs its copying flag
// set by hand. The image flags keep their defaults until keeping() sets them.
JobEnd jobEnd(int operation, Step step, int result, const char* failure = "")
{
    JobEnd end;
    end.operation = operation;
    end.step = step;
    end.result = result;
    end.copying = DiscRoad::intentOf(step) == COPY_CD;
    end.failure = failure;
    return end;
}

// The end is taken by value, so a case can be reused with other flags without changing the
// original. keepImage concerns the image of a burn or write, copyKeepImage the image a copy's user
// asked to keep.
JobEnd keeping(JobEnd end, bool keepImage, bool copyKeepImage = false)
{
    end.keepImage = keepImage;
    end.copyKeepImage = copyKeepImage;
    return end;
}

const char kKavora[] = "Kavora S/VCD Burner";
// Failure lines bring their own leading newline, so the message ends without one and the lines are
// simply appended.
const char kCopyReadFailed[]
    = "Copy disc failured!\nThe disc in the source device could not be read: nothing was "
      "written to the destination disc.";
// The padding is part of the expected text and must match to the last blank. The "no" after
// Appendable is the probe's default here, since an empty disc's helper feeds no such line.
const char kInfoEmptyRw[] = "\n            Rewritable   : yes                        \n\n"
                            "            Empty          : yes                        \n\n"
                            "            Appendable : no                        \n\n";

// One row of a table: the label printed on failure, the finished job, and the step that must
// follow it.
struct Case {
    const char* what;
    JobEnd end;
    NextStep want;
};

// Steps are compared through describe(), so a mismatch prints both as readable lines. EXPECT lets
// the rows after a failing one still run.
void check(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(describe(NextStepAfterJob(c.end)), describe(c.want)) << c.what;
}

// The same few discs go through each step, because the answer depends on both. An empty CD-RW is
// good news for a burn but ends an erase; a written one is blanked at once for an erase, yet a
// burn or copy asks first. A drive that says no disc overrides whatever the probe read. Retry
// gives the same messages as Burn but ends with EndRetry instead of Keep. The size check needs
// both sizes: 300001 blocks onto 300000 is refused, 300000 onto 300000 goes on, and an unknown
// size on either side lets the copy go on.
TEST(NextStep, AProbeThatReadTheDiscDecidesByWhatTheUserAskedFor)
{
    check({
        { "disc information", probeEnd(Step::DiscInfo, kEmptyCdrw),
            expect(Files::Keep, kInfoEmptyRw, "Disc information") },
        { "image from a written disc", probeEnd(Step::ImageFromDisc, kWrittenCdr),
            runs(Run::ReadDiscToImage) },
        { "image from an empty disc", probeEnd(Step::ImageFromDisc, kEmptyCdr),
            expect(Files::Keep, "It is an empty disc!", kKavora) },
        { "image, the drive says no disc", probeEnd(Step::ImageFromDisc, kWrittenCdr, true),
            expect(Files::Keep, "No disc in the device!", "error") },
        { "erase a written CD-RW", probeEnd(Step::Erase, kWrittenCdrw), runs(Run::Blank) },
        { "erase an empty CD-RW", probeEnd(Step::Erase, kEmptyCdrw),
            expect(Files::Keep, "It is already an empty disc!", "Erase") },
        { "erase a written CD-R", probeEnd(Step::Erase, kWrittenCdr),
            expect(Files::Keep, "It is not a Rewritable disc!", "warning") },
        { "erase, the drive says no disc", probeEnd(Step::Erase, kWrittenCdrw, true),
            expect(Files::Keep, "No disc in the device!", "error") },
        { "burn onto an empty CD-R", probeEnd(Step::Burn, kEmptyCdr), runs(Run::SecondPass) },
        { "burn onto an empty CD-RW", probeEnd(Step::Burn, kEmptyCdrw), runs(Run::SecondPass) },
        { "burn onto a written CD-R", probeEnd(Step::Burn, kWrittenCdr),
            expect(Files::Keep, "Not empty disc!", "error") },
        { "burn onto a written CD-RW", probeEnd(Step::Burn, kWrittenCdrw),
            ask("Not empty but Rewritable disc!\nErase it?", "warnning", Run::Blank, Files::Keep) },
        { "burn, the drive says no disc", probeEnd(Step::Burn, kEmptyCdr, true),
            expect(Files::Keep, "No disc in the device!", "error") },
        // A retry that cannot write drops the image it kept for the retry.
        { "retry onto an empty CD-R", probeEnd(Step::Retry, kEmptyCdr), runs(Run::SecondPass) },
        { "retry onto a written CD-R", probeEnd(Step::Retry, kWrittenCdr),
            expect(Files::EndRetry, "Not empty disc!", "error") },
        { "retry onto a written CD-RW", probeEnd(Step::Retry, kWrittenCdrw),
            ask("Not empty but Rewritable disc!\nErase it?", "warnning", Run::Blank, Files::EndRetry) },
        { "retry, the drive says no disc", probeEnd(Step::Retry, kEmptyCdr, true),
            expect(Files::EndRetry, "No disc in the device!", "error") },
        { "copy from an empty disc", probeEnd(Step::CopyCheckSource, kEmptyCdr),
            expect(Files::Keep, "Disc in the source device is empty!", kKavora) },
        { "copy from a written disc", probeEnd(Step::CopyCheckSource, kWrittenCdr),
            runs(Run::CopyCheckDestination) },
        { "copy onto a written CD-R", probeEnd(Step::CopyCheckDestination, kWrittenCdr),
            expect(Files::Keep, "Disc in the destination device is not empty!", kKavora) },
        { "copy onto a written CD-RW", probeEnd(Step::CopyCheckDestination, kWrittenCdrw),
            ask("Not empty but Rewritable disc in the destination device!\nErase it?", kKavora,
                Run::CopyEraseDestination, Files::Keep) },
        { "copy onto an empty disc", probeEnd(Step::CopyCheckDestination, kEmptyCdr),
            runs(Run::CopyReadSource) },
        // The two discs' sizes, from the two probes: a source too big is refused before it
        // is read and before the destination is erased.
        { "copy onto a blank too small", copyOnto(kSmallBlank, 300001),
            expect(Files::Keep, kTooBig, kKavora) },
        { "copy onto a written CD-RW too small", copyOnto(kSmallWrittenCdrw, 300001),
            expect(Files::Keep, kTooBig, kKavora) },
        { "copy onto a blank just big enough", copyOnto(kSmallBlank, 300000), runs(Run::CopyReadSource) },
        { "copy of a disc of unknown size", copyOnto(kSmallBlank, -1), runs(Run::CopyReadSource) },
        { "copy onto a blank of unknown size", copyOnto(kEmptyCdr, 300001), runs(Run::CopyReadSource) },
    });
}

// With no disc the message names the device, source or destination for a copy, and leaves the
// failure lines out. Any other unread probe gets the general message with the failure lines added,
// and a retry gives up its kept image here too.
TEST(NextStep, AProbeThatCouldNotReadTheDiscSaysWhy)
{
    check({
        { "no disc in the source", probeEnd(Step::CopyCheckSource, kUnread, true),
            expect(Files::Keep, "No disc in the source device!", "error") },
        { "no disc in the destination", probeEnd(Step::CopyCheckDestination, kUnread, true),
            expect(Files::Keep, "No disc in the destination device!", "error") },
        { "no disc to erase", probeEnd(Step::Erase, kUnread, true),
            expect(Files::Keep, "No disc in the device!", "error") },
        { "no answer", probeEnd(Step::DiscInfo, kUnread, false, "\nThe drive did not answer in time."),
            expect(Files::Keep,
                "The state of the disc in the device could not be read!\nThe drive did not answer in time.",
                "error") },
        { "a retry's probe fails", probeEnd(Step::Retry, kUnread, false, "\nCannot setup device."),
            expect(Files::EndRetry,
                "The state of the disc in the device could not be read!\nCannot setup device.", "error") },
    });
}

// After a successful blank the step decides the way on: a plain erase reports success, a copy goes
// on to read its source, and a burn or retry enters its second pass without another probe. A
// failed blank offers to try again. A failed read ends the road, and the copy's image is deleted
// unless copyKeepImage is set.
TEST(NextStep, TheEndOfAnEraseAReadAndAWrite)
{
    check({
        { "erased", jobEnd(BLANK, Step::Erase, 0), expect(Files::Keep, "Erasing success!", "Erase") },
        { "a copy's destination erased", jobEnd(BLANK, Step::CopyEraseDestination, 0),
            runs(Run::CopyReadSource) },
        { "erased for a burn", jobEnd(BLANK, Step::Burn, 0), runs(Run::SecondPass) },
        { "erased for a retry", jobEnd(BLANK, Step::Retry, 0), runs(Run::SecondPass) },
        { "erase failed", jobEnd(BLANK, Step::Erase, 1, "\nMedium error"),
            ask("Erasing error!\nMedium error\nTry again?", "error", Run::Blank, Files::Keep) },
        { "a retry's erase failed", jobEnd(BLANK, Step::Retry, 1),
            ask("Erasing error!\nTry again?", "error", Run::Blank, Files::EndRetry) },

        { "read", jobEnd(READ_CD, Step::ImageFromDisc, 0),
            expect(Files::Keep, "Generate image file from disc success!", "success") },
        { "a copy's source read", jobEnd(READ_CD, Step::CopyReadSource, 0), runs(Run::CopyWriteDestination) },
        { "read failed", jobEnd(READ_CD, Step::ImageFromDisc, 1, "\nRead error"),
            expect(Files::Keep, "Generate image file from disc failured!\nRead error", "error") },
        // A copy's read is told as the copy's.
        { "a copy's read failed: its own image goes",
            jobEnd(READ_CD, Step::CopyReadSource, 1, "\nRead error"),
            expect(Files::Delete, kCopyReadFailed + std::string("\nRead error"), "error") },
        { "a copy's read failed: the image asked for stays",
            keeping(jobEnd(READ_CD, Step::CopyReadSource, 1), false, true),
            expect(Files::Keep, kCopyReadFailed, "error") },
    });

    // The imager's notes are appended to the success message as they are, with the blank line they
    // begin with.
    JobEnd burnt = jobEnd(WRITE, Step::BurnSecondPass, 0);
    burnt.notes = "\n\nA warning of the imager.";
    JobEnd refused = jobEnd(WRITE, Step::BurnSecondPass, 1, "\nToc file \"x.cue\" is inconsistent.");
    // A refused image is reported without the "Try again?" that an ordinary write error gets.
    refused.imageRefused = true;
    JobEnd copyFailed = jobEnd(WRITE, Step::CopyWriteDestination, 1, "\nWrite error");
    JobEnd copyRetryFailed = jobEnd(WRITE, Step::Retry, 1);
    // jobEnd() found WRITE as the intent of Retry and left copying false. Setting it keeps the
    // failure worded as the copy's.
    copyRetryFailed.copying = true;
    // A failed write keeps the files while it asks, since Run::Retry writes the same image again;
    // a temporary image is deleted only when the user declines. Where there is nothing to ask,
    // after a success or a refusal, the temporary image goes at once. A kept image stays in each
    // of these cases.
    check({
        { "burnt, temporary image", burnt,
            expect(Files::Delete, "Burn S/VCD success!\n\nA warning of the imager.", "success") },
        { "burnt, image kept", keeping(jobEnd(WRITE, Step::BurnSecondPass, 0), true),
            expect(Files::Keep, "Burn S/VCD success!", "success") },
        { "write failed, temporary image", jobEnd(WRITE, Step::BurnSecondPass, 1, "\nWrite error"),
            ask("Burn S/VCD failured!\nWrite error\nTry again?", "error", Run::Retry, Files::Delete) },
        { "write failed, image kept", keeping(jobEnd(WRITE, Step::BurnSecondPass, 1), true),
            ask("Burn S/VCD failured!\nTry again?", "error", Run::Retry, Files::Keep) },
        { "a copy's write failed", copyFailed,
            ask("Copy disc failured!\nWrite error\nTry again?", "error", Run::Retry, Files::Delete) },
        { "a copy's retried write failed", copyRetryFailed,
            ask("Copy disc failured!\nTry again?", "error", Run::Retry, Files::Delete) },
        { "the engine refused the image", refused,
            expect(Files::Delete, "Burn S/VCD failured!\nToc file \"x.cue\" is inconsistent.", "error") },
        { "the engine refused a kept image", keeping(refused, true),
            expect(Files::Keep, "Burn S/VCD failured!\nToc file \"x.cue\" is inconsistent.", "error") },
    });
}

// The first pass checks what the burn needs, asks for a file name if one is wanted, and probes the
// disc; the second pass writes. Movies are needed only when an image has to be made from them, so
// a chosen image or a retry does without.
TEST(NextStep, ABurnPass)
{
    struct BurnCase {
        const char* what;
        Step step;
        DiscRoad::ImageUse use;
        bool movies, drive;
        NextStep want;
    };
    using Use = DiscRoad::ImageUse;
    const char kNoDrive[] = "You have not a CDRW-ROM, or the device\nis used by other application!";
    // In the second pass a temporary or kept image is still to be made, while a chosen one is
    // written as it stands. A retry already has its image, so even with Use::Temporary it goes to
    // WriteImage, and with Use::Kept it does not ask for the name again.
    const BurnCase cases[] = {
        { "no movies", Step::Burn, Use::Temporary, false, true,
            expect(Files::Keep, "You must add one record at least.", "Warning") },
        { "no movies to save", Step::Burn, Use::Kept, false, true,
            expect(Files::Keep, "You must add one record at least.", "Warning") },
        { "an image needs no movies", Step::Burn, Use::Chosen, false, true, runs(Run::ChooseImageThenProbe) },
        { "a retry needs no movies", Step::Retry, Use::Temporary, false, true, runs(Run::Probe) },
        { "no drive", Step::Burn, Use::Temporary, true, false, expect(Files::Keep, kNoDrive, "warning") },
        { "no drive for a retry", Step::Retry, Use::Temporary, true, false,
            expect(Files::EndRetry, kNoDrive, "warning") },
        { "burn", Step::Burn, Use::Temporary, true, true, runs(Run::Probe) },
        { "burn and save", Step::Burn, Use::Kept, true, true, runs(Run::ChooseCueThenProbe) },
        { "a retry asks for no name", Step::Retry, Use::Kept, true, true, runs(Run::Probe) },
        { "second pass", Step::BurnSecondPass, Use::Temporary, true, true, runs(Run::MakeImageAndWrite) },
        { "second pass, saved", Step::BurnSecondPass, Use::Kept, true, true, runs(Run::MakeImageAndWrite) },
        { "second pass, chosen image", Step::BurnSecondPass, Use::Chosen, true, true, runs(Run::WriteImage) },
        { "a retry's second pass", Step::RetrySecondPass, Use::Temporary, true, true, runs(Run::WriteImage) },
    };
    // Each case gets a new road, so no step or image use carries over from the row before.
    for (const BurnCase& c : cases) {
        DiscRoad road;
        road.begin(c.step);
        road.setImageUse(c.use);
        EXPECT_EQ(describe(NextBurnStep(BurnStartOf(road, c.movies, c.drive))), describe(c.want)) << c.what;
    }
}

// Checks that EndOfJob() collects from the road what the tables above set by hand, and that the
// collected end leads to the right step.
TEST(NextStep, TheEndOfTheRoadsRunningJob)
{
    // A copy's write that the engine refused: the road tells it all.
    DiscRoad road;
    road.startCopy(CopyChoice { 1, 2, true, "/tmp/copy.toc" });
    road.begin(Step::CopyWriteDestination);
    road.setImageUse(DiscRoad::ImageUse::Kept);
    // The job must be started before its failure and error lines are filled in, because a new job
    // begins without the errors of the last. No devices are needed, as nothing here runs the job.
    CdrJob& job = road.newJob(WRITE, nullptr);
    // This flag alone must come out as imageRefused, which is why the step expected below tells
    // the failure and does not offer a retry.
    job.failure.capacityExceeded = true;
    road.noteError("Length of toc exceeds capacity of CD-R.");
    road.probe().readLine("CD-RW                : no");
    const JobEnd end = EndOfJob(road, 1);
    EXPECT_EQ(end.operation, WRITE);
    EXPECT_EQ(end.result, 1);
    EXPECT_EQ(end.step, Step::CopyWriteDestination);
    EXPECT_TRUE(end.copying);
    EXPECT_TRUE(end.keepImage);
    EXPECT_TRUE(end.copyKeepImage);
    EXPECT_TRUE(end.imageRefused);
    EXPECT_FALSE(end.noDisc);
    EXPECT_EQ(end.failure, "\nLength of toc exceeds capacity of CD-R.");
    EXPECT_EQ(describe(NextStepAfterJob(end)),
        describe(
            expect(Files::Keep, "Copy disc failured!\nLength of toc exceeds capacity of CD-R.", "error")));

    // The drive's answer that it holds no disc.
    road.begin(Step::Erase);
    CdrFailure& answer = road.newJob(DISK_INFO, nullptr).failure;
    answer.command = true;
    answer.sense = true;
    // In SCSI sense data, key 2 is "not ready" and the additional code 0x3A is "medium not
    // present"; together they must give noDisc.
    answer.senseKey = 2;
    answer.asc = 0x3A;
    // Clears the line fed for the copy above, so the probe has read nothing when the job ends.
    road.probe().reset();
    const JobEnd probe = EndOfJob(road, 1);
    EXPECT_TRUE(probe.noDisc);
    // The road began as a copy, but the step is now Erase, and copying must follow the step.
    EXPECT_FALSE(probe.copying);
    EXPECT_EQ(
        describe(NextStepAfterJob(probe)), describe(expect(Files::Keep, "No disc in the device!", "error")));
}

} // namespace
