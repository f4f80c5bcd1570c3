/*
 * Decides what the disc road does after a job ends or when a burn pass is asked for. EndOfJob and
 * BurnStartOf take the road's state as plain values; NextStepAfterJob and NextBurnStep turn these
 * into a value naming what happens to the image files, the box to show and the step to run.
 * Nothing here starts a job or deletes a file. The ended job's operation and the user's intent are
 * separate: a probe is a DISK_INFO job whatever it was made for, so the intent is taken from the
 * road's step.
 */
#include "videocd/jobs/NextStep.h"

#include "engine/core/CdrJob.h"

namespace
{

using Step = DiscRoad::Step;
using Files = NextStep::Files;
using Run = NextStep::Run;

const char kBurnerCaption[] = "Kavora S/VCD Burner";
const char kNoDrive[] = "You have not a CDRW-ROM, or the device\nis used by other application!";

bool retrying(Step step)
{
    return step == Step::Retry || step == Step::RetrySecondPass;
}

NextStep box(std::string text, const char* caption, Run run = Run::Nothing)
{
    NextStep next;
    next.text = std::move(text);
    next.caption = caption;
    next.run = run;
    return next;
}

// The step runs only on OK and onCancel applies only on Cancel; the plain file action stays Keep,
// so the image is still there when OK leads to a step that needs it.
NextStep question(std::string text, const char* caption, Run run, Files onCancel = Files::Keep)
{
    NextStep next = box(std::move(text), caption, run);
    next.question = true;
    next.filesOnCancel = onCancel;
    return next;
}

NextStep run(Run what)
{
    // The empty text means no box, so the step follows at once.
    NextStep next;
    next.run = what;
    return next;
}

// A retry that ends here drops its image.
Files endOfRetry(const JobEnd& end)
{
    // Outside a retry the files are left alone, so callers can use this without asking which pass
    // they are in.
    return retrying(end.step) ? Files::EndRetry : Files::Keep;
}

std::string discInformation(const DiscProbe& disc)
{
    std::string text = disc.rewritable() ? "\n            Rewritable   : yes                        \n\n"
                                         : "\n            Rewritable   : no                        \n\n";
    text += disc.empty() ? "            Empty          : yes                        \n\n"
                         : "            Empty          : no                        \n\n";
    text += disc.appendable() ? "            Appendable : yes                        \n\n"
                              : "            Appendable : no                        \n\n";
    return text;
}

// The probe's lines told the disc's state: what the user asked for decides. An error line of
// the same probe does not make the disc missing; only the drive's answer does.
NextStep afterReadProbe(const JobEnd& end)
{
    const DiscProbe& disc = end.probe;
    // The ended job was a probe in each of these cases; the step tells what the probe was for.
    switch (DiscRoad::intentOf(end.step)) {
    case DISK_INFO:
        return box(discInformation(disc), "Disc information");
    case READ_CD:
        if (end.noDisc)
            return box("No disc in the device!", "error");
        if (disc.empty())
            return box("It is an empty disc!", kBurnerCaption);
        return run(Run::ReadDiscToImage);
    case COPY_CD: {
        // Stage 1 is the source, which must hold something; stage 2 is the destination, which must
        // be empty or rewritable.
        const int stage = DiscRoad::copyStageOf(end.step);
        if (stage == 1)
            return disc.empty() ? box("Disc in the source device is empty!", kBurnerCaption)
                                : run(Run::CopyCheckDestination);
        if (stage == 2 && !disc.empty() && !disc.rewritable())
            return box("Disc in the destination device is not empty!", kBurnerCaption);
        // Too big a source is refused before it is read (and before the blank is erased).
        if (stage == 2 && end.copySourceBlocks > 0 && disc.capacity() > 0
            && end.copySourceBlocks > disc.capacity())
            return box(
                "The disc in the source device does not fit on the disc in the destination device:\nthe "
                "source disc holds "
                    + DiscTimeText(end.copySourceBlocks) + ",\nthe destination disc holds "
                    + DiscTimeText(disc.capacity()) + ".",
                kBurnerCaption);
        // An unknown size does not stop the copy: with copySourceBlocks at -1 or a capacity of 0
        // the comparison above is skipped. Equal sizes pass it as well.
        if (stage == 2 && !disc.empty())
            return question("Not empty but Rewritable disc in the destination device!\nErase it?",
                kBurnerCaption, Run::CopyEraseDestination);
        return run(Run::CopyReadSource);
    }
    case BLANK:
        if (end.noDisc)
            return box("No disc in the device!", "error");
        // Empty is tested before rewritable, so a blank rewritable disc is not erased for nothing.
        if (disc.empty())
            return box("It is already an empty disc!", "Erase");
        if (disc.rewritable())
            return run(Run::Blank);
        return box("It is not a Rewritable disc!", "warning");
    case WRITE: {
        NextStep next;
        // The two refusals end the road and so share the file handling below. The erase question
        // returns by itself, because a retry's image may go only if the user cancels; after OK it
        // is still to be written.
        if (end.noDisc)
            next = box("No disc in the device!", "error");
        else if (!disc.empty() && !disc.rewritable())
            next = box("Not empty disc!", "error");
        else if (!disc.empty())
            return question(
                "Not empty but Rewritable disc!\nErase it?", "warnning", Run::Blank, endOfRetry(end));
        else
            return run(Run::SecondPass);
        next.files = endOfRetry(end);
        return next;
    }
    default:
        return NextStep();
    }
}

NextStep afterProbe(const JobEnd& end)
{
    // The findings count even when the job itself ended with an error; the result is not looked at
    // for a probe.
    if (end.probe.parsed())
        return afterReadProbe(end);
    // "No disc" only when the drive says so; any other failure as the drive and the engine
    // tell it.
    NextStep next;
    if (end.noDisc) {
        // A copy uses two drives, so the box names the one that lacks a disc.
        const char* text = "No disc in the device!";
        if (end.step == Step::CopyCheckSource)
            text = "No disc in the source device!";
        else if (end.step == Step::CopyCheckDestination)
            text = "No disc in the destination device!";
        next = box(text, "error");
    } else {
        next = box("The state of the disc in the device could not be read!" + end.failure, "error");
    }
    // A retry stops here without a write, so its image is dealt with now.
    next.files = endOfRetry(end);
    return next;
}

NextStep afterBlank(const JobEnd& end)
{
    // OK erases again and can come back here as often as the user likes; Cancel ends a retry and
    // its image.
    if (end.result != 0)
        return question(
            "Erasing error!" + end.failure + "\nTry again?", "error", Run::Blank, endOfRetry(end));
    // An erase is either the whole wish or a stage on the way: a copy goes on to read its source,
    // and a burn goes on to its second pass without another probe.
    switch (DiscRoad::intentOf(end.step)) {
    case BLANK:
        return box("Erasing success!", "Erase");
    case COPY_CD:
        return run(Run::CopyReadSource);
    default:
        return run(Run::SecondPass);
    }
}

NextStep afterRead(const JobEnd& end)
{
    // A READ_CD job serves both a plain image and a copy; for the copy, success is only a stage,
    // so no box is shown.
    const bool copy = DiscRoad::intentOf(end.step) == COPY_CD;
    if (end.result == 0)
        return copy ? run(Run::CopyWriteDestination)
                    : box("Generate image file from disc success!", "success");
    // Told as the road the user took: a copy whose source did not read wrote nothing.
    NextStep next
        = box(copy ? "Copy disc failured!\nThe disc in the source device could not be read: nothing was "
                     "written to the destination disc."
                    + end.failure
                   : "Generate image file from disc failured!" + end.failure,
            "error");
    // The copy's own temporary image is of no use now.
    if (copy && !end.copyKeepImage)
        next.files = Files::Delete;
    return next;
}

NextStep afterWrite(const JobEnd& end)
{
    // Used on success, on a refused image and on Cancel, but not when the user answers OK to
    // another try, since that try writes the same files.
    const Files dropImage = end.keepImage ? Files::Keep : Files::Delete;
    if (end.result == 0) {
        NextStep next = box("Burn S/VCD success!" + end.notes, "success");
        next.files = dropImage;
        return next;
    }
    // The copying flag chooses the words because a copy's repeated write stands at a retry step,
    // which no longer names a copy stage.
    const std::string failed
        = std::string(end.copying ? "Copy disc failured!" : "Burn S/VCD failured!") + end.failure;
    // Writing the same image again cannot help when the image itself was refused.
    if (end.imageRefused) {
        NextStep next = box(failed, "error");
        next.files = dropImage;
        return next;
    }
    // OK leads to a new probe before the write, so a disc spoiled by the failed write is noticed
    // first.
    return question(failed + "\nTry again?", "error", Run::Retry, dropImage);
}

} // namespace

NextStep NextStepAfterJob(const JobEnd& end)
{
    // The switch is on the job that ran, not on the wish behind it. The first pass of a burn ends
    // as DISK_INFO, goes to afterProbe and, with an empty disc, comes back as Run::SecondPass.
    switch (end.operation) {
    case DISK_INFO:
        return afterProbe(end);
    case BLANK:
        return afterBlank(end);
    case READ_CD:
        return afterRead(end);
    case WRITE:
        return afterWrite(end);
    default:
        return NextStep();
    }
}

NextStep NextBurnStep(const BurnStart& start)
{
    const bool retry = retrying(start.step);
    // A retry writes the image that exists: it needs no movies.
    if (!start.moviesListed && !start.fromImage && !retry)
        return box("You must add one record at least.", "Warning");
    // The drive is checked in both passes. A retry that finds none gives up its image; a first
    // attempt has nothing to drop.
    if (!start.driveFound) {
        NextStep next = box(kNoDrive, "warning");
        next.files = retry ? Files::EndRetry : Files::Keep;
        return next;
    }
    const bool secondPass = start.step == Step::BurnSecondPass || start.step == Step::RetrySecondPass;
    if (!secondPass) {
        // The chosen image must be tested before the kept one: keepImageFiles() is true for a
        // chosen image too, and in the other order the user would be asked to name a new image
        // instead of picking one.
        if (!retry && start.fromImage)
            return run(Run::ChooseImageThenProbe);
        if (!retry && start.keepImage)
            return run(Run::ChooseCueThenProbe);
        // Reached by a retry, whose image already has its name, and by a burn with a temporary
        // image.
        return run(Run::Probe);
    }
    // The movie list is turned into an image only when there is none yet; a retry or a chosen
    // image goes straight to the write.
    return run(retry || start.fromImage ? Run::WriteImage : Run::MakeImageAndWrite);
}

JobEnd EndOfJob(const DiscRoad& road, int result)
{
    // The probe and the texts are copied into the record, so the decision does not change if the
    // road moves on to its next job.
    JobEnd end;
    end.operation = road.currentOperation();
    end.result = result;
    end.step = road.step();
    end.copying = road.copying();
    end.keepImage = road.keepImageFiles();
    end.copyKeepImage = road.copy().copyKeepImage;
    end.copySourceBlocks = road.copySourceBlocks();
    end.probe = road.probe();
    end.noDisc = road.noDisc();
    const CdrFailure& why = road.job().failure;
    // One of these three flags is enough to make afterWrite leave out its offer to try again.
    end.imageRefused = why.tocRefused || why.capacityExceeded || why.notAppendable;
    // Each line starts with a line break, so the boxes can add this text directly behind their own
    // sentence, and an empty one leaves no gap.
    end.failure = road.failureLines();
    end.notes = road.imageNotes();
    return end;
}

BurnStart BurnStartOf(const DiscRoad& road, bool moviesListed, bool driveFound)
{
    BurnStart start;
    start.step = road.step();
    start.keepImage = road.keepImageFiles();
    start.fromImage = road.fromImage();
    // The road does not hold the movie list or the drive table, so the caller supplies these two
    // answers.
    start.moviesListed = moviesListed;
    start.driveFound = driveFound;
    return start;
}
