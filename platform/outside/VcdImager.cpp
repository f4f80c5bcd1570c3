#include "platform/outside/VcdImager.h"

#include "platform/outside/ChildProcess.h"
#include "platform/outside/IsoDates.h"
#include "platform/outside/VcdxbuildOutput.h"
#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace outside
{

FileStamp StampFile(const std::string& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = uint64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

namespace
{

std::function<void()>& moveObserver()
{
    static std::function<void()> observer;
    return observer;
}

void moved()
{
    if (moveObserver())
        moveObserver()();
}

// A zero-terminated, non-empty path field of the argument block.
bool pathField(const char (&field)[MAX_PATH], std::string* out)
{
    size_t n = strnlen(field, MAX_PATH);
    if (n == 0 || n == MAX_PATH)
        return false;
    out->assign(field, n);
    return true;
}

bool readFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeNewFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return bool(out.flush());
}

// The staging folders of `target` are named ".imager-<target's name>-XXXXXX" beside it.
std::string stagingPrefix(const std::string& target)
{
    return ".imager-" + fs::path(target).filename().string() + "-";
}

// A private folder beside `target` for vcdxbuild's output, so a failed or cancelled
// build never touches a file of the final name. Removed with its contents unless kept. It is
// locked while it is in use: one a killed build left is known by its free lock.
class StagingFolder
{
public:
    bool create(const std::string& target, std::string* error)
    {
        fs::path parent = fs::path(target).parent_path();
        std::string pattern
            = (parent.empty() ? std::string() : parent.string() + "/") + stagingPrefix(target) + "XXXXXX";
        if (!mkdtemp(pattern.data())) {
            *error = "cannot create a file in the folder of " + target + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ >= 0)
            ::flock(lock_, LOCK_EX);
        return true;
    }
    ~StagingFolder()
    {
        if (!path_.empty() && !keep_) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
        if (lock_ >= 0)
            ::close(lock_);
    }
    std::string file(const std::string& target) const
    {
        return path_ + "/" + fs::path(target).filename().string();
    }
    // Something outside names a file in it now.
    void keep() { keep_ = true; }

private:
    std::string path_;
    int lock_ = -1;
    bool keep_ = false;
};

// Removes the staging folders of `target` that no build holds any more (a killed build's),
// except one that the CUE file `cue` in place names: it holds that CUE's BIN.
void removeStaleStaging(const std::string& target, const std::string& cue)
{
    const fs::path parent = fs::path(target).parent_path();
    const std::string prefix = stagingPrefix(target);
    std::string named;
    readFile(cue, &named);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent.empty() ? fs::path(".") : parent, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0
            || !entry.is_directory(kind) || entry.is_symlink(kind))
            continue;
        const std::string folder = entry.path().string();
        if (named.find("\"" + folder + "/") != std::string::npos)
            continue;
        const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removed;
            fs::remove_all(folder, removed);
        }
        ::close(lock);
    }
}

bool cancelRequested(const int* cancel)
{
    return cancel && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0;
}

// An existing file this process may not write, or one its owner made read-only: replacing it
// (a rename needs only the folder) would undo its protection.
bool writeDenied(const std::string& file)
{
    const int refused = platform::WriteRefusal(file);
    return refused == EACCES || refused == EPERM || refused == EROFS;
}

// The staged file takes the permissions of the file it replaces.
bool keepMode(const std::string& staged, const std::string& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) != 0)
        return true;
    return ::chmod(staged.c_str(), st.st_mode & 07777) == 0;
}

// The CUE sheet with the BIN named in its FILE line `from` named `to` instead.
bool renameBinInCue(std::string* cue, const std::string& from, const std::string& to)
{
    const std::string quoted = "\"" + from + "\"";
    size_t at = cue->find(quoted);
    if (at == std::string::npos)
        return false;
    cue->replace(at, quoted.size(), "\"" + to + "\"");
    return true;
}

} // namespace

void SetImageMoveObserver(std::function<void()> observer)
{
    moveObserver() = std::move(observer);
}

int BuildVcdImage(
    const VcdImagerArgs& args, const int* cancel, const std::function<void(int, const void*)>& notify)
{
    auto text = [&](int kind, const std::string& t) {
        if (notify && !t.empty())
            notify(kind, t.c_str());
    };

    std::string xmlPath, cuePath, binPath;
    if (!pathField(args.xmlPath, &xmlPath) || !pathField(args.cuePath, &cuePath)
        || !pathField(args.binPath, &binPath))
        return VCDIMAGER_BAD_PARAMETERS;
    // The CUE names the BIN in double quotes on one line: such a name could not be read back.
    if (binPath.find_first_of("\"\r\n") != std::string::npos) {
        text(VCDIMAGER_ERROR,
            "the name of the BIN file cannot hold a double quote or a line break: " + binPath);
        return VCDIMAGER_BAD_PARAMETERS;
    }
    // Links to the image files stay links: the files they lead to are replaced.
    const std::string cueTarget = platform::FollowLinks(cuePath), binTarget = platform::FollowLinks(binPath);
    std::error_code ec, ec2;
    fs::path cueFull = fs::weakly_canonical(cueTarget, ec), binFull = fs::weakly_canonical(binTarget, ec2);
    if (ec || ec2 ? cueTarget == binTarget : cueFull == binFull) {
        text(VCDIMAGER_ERROR, "the CUE and BIN files must differ: " + cuePath);
        return VCDIMAGER_BAD_PARAMETERS;
    }
    std::string xml;
    if (!readFile(xmlPath, &xml)) {
        text(VCDIMAGER_ERROR, "cannot read " + xmlPath + ": " + std::strerror(errno));
        return VCDIMAGER_BAD_PARAMETERS;
    }
    auto denied = [&] {
        for (const auto& [named, target] : { std::pair(cuePath, cueTarget), std::pair(binPath, binTarget) })
            if (writeDenied(target)) {
                text(VCDIMAGER_ERROR, "Access to " + named + " was denied.");
                return true;
            }
        return false;
    };
    if (denied())
        return VCDIMAGER_CANNOT_RUN;
    if (cancelRequested(cancel))
        return VCDIMAGER_CANCELLED;

    // What a killed build left of these files goes first.
    removeStaleStaging(cueTarget, cueTarget);
    removeStaleStaging(binTarget, cueTarget);
    std::string why;
    StagingFolder cueStage, binStage;
    if (!cueStage.create(cueTarget, &why) || !binStage.create(binTarget, &why)) {
        text(VCDIMAGER_ERROR, why);
        return VCDIMAGER_CANNOT_RUN;
    }
    const std::string stagedCue = cueStage.file(cueTarget), stagedBin = binStage.file(binTarget);

    // The movies as they are now: one that changes while vcdxbuild reads it (it reads each
    // twice) would leave its track with stale or missing data.
    const std::vector<VcdItem> items = VcdItems(xml);
    std::vector<FileStamp> before;
    for (const VcdItem& item : items)
        before.push_back(StampFile(item.src));

    ImagerProgress progress(static_cast<int>(items.size()));
    int lastPercent = -1;
    auto sendPercent = [&](int percent, BYTE operation) {
        if (percent == lastPercent || !notify)
            return;
        lastPercent = percent;
        VcdImagerProgress record {};
        record.operation = operation;
        record.percent = static_cast<signed char>(percent);
        notify(VCDIMAGER_PROGRESS, &record);
    };
    // The movie vcdxbuild works on: the item it scans, then the track it writes.
    std::string movie;
    auto sequenceMovie = [&](int track) {
        int n = 0;
        for (const VcdItem& item : items)
            if (!item.segment && ++n == track - 1)
                return item.src;
        return std::string();
    };
    bool warnings = false, lost = false;
    auto handle = [&](const std::optional<VcdxbuildEvent>& e) {
        if (!e)
            return;
        if (e->type == VcdxbuildEvent::Type::Progress) {
            if (e->operation == "scan")
                for (const VcdItem& item : items)
                    if (item.id == e->id)
                        movie = item.src;
            sendPercent(progress.update(*e), e->operation == "write" ? 2 : 1);
            return;
        }
        if (int track = WrittenTrack(e->text))
            movie = sequenceMovie(track);
        const ImagerRemark remark = JudgeImagerText(e->kind, e->text);
        auto aboutMovie = [&](const std::string& words) {
            return remark.aboutMovie && !movie.empty() && words.find(movie) == std::string::npos
                ? movie + ": " + words
                : words;
        };
        switch (remark.concern) {
        case ImagerConcern::Quiet:
            text(VCDIMAGER_DEBUG, e->text);
            return;
        case ImagerConcern::ContentLost:
            lost = true;
            text(VCDIMAGER_CONTENT_LOST, aboutMovie(e->text));
            return;
        case ImagerConcern::NotCompliant:
            if (e->kind == VCDIMAGER_STATUS) {
                text(VCDIMAGER_STATUS, e->text);
                text(VCDIMAGER_NOT_COMPLIANT,
                    aboutMovie("unknown video format " + UnknownVideoFormat(e->text)));
            } else {
                text(VCDIMAGER_NOT_COMPLIANT, aboutMovie(e->text));
            }
            warnings = true;
            return;
        case ImagerConcern::None:
            break;
        }
        if (e->kind == VCDIMAGER_WARNING)
            warnings = true;
        text(e->kind, e->kind == VCDIMAGER_STATUS ? e->text : aboutMovie(e->text));
    };

    VcdxbuildOutputParser parser;
    ChildOptions options;
    options.onLine = [&](ChildStream stream, std::string_view line) {
        handle(stream == ChildStream::Output ? parser.outputLine(line) : parser.errorLine(line));
    };
    options.cancelled = [cancel] { return cancelRequested(cancel); };
    // vcdxbuild writes a progress line for every few sectors: read them in batches.
    options.gatherMilliseconds = 20;
    // "--name=value" keeps a path that starts with '-' from reading as an option.
    ChildResult run = RunChild({ "vcdxbuild", "--gui", "--progress", "--cue-file=" + stagedCue,
                                   "--bin-file=" + stagedBin, "--", xmlPath },
        options);

    if (run.status == ChildResult::Status::Cancelled || cancelRequested(cancel))
        return VCDIMAGER_CANCELLED;
    if (run.status == ChildResult::Status::Failed) {
        text(VCDIMAGER_ERROR, run.error);
        return VCDIMAGER_CANNOT_RUN;
    }
    // A movie that changed meanwhile explains whatever else the imager met in it.
    bool changed = false;
    for (size_t i = 0; i < items.size(); ++i)
        if (!(StampFile(items[i].src) == before[i])) {
            text(VCDIMAGER_ERROR, items[i].src + ": the file changed while the image was made");
            changed = true;
        }
    if (changed)
        return VCDIMAGER_FAILED;
    if (!run.succeeded()) {
        text(VCDIMAGER_ERROR,
            run.status == ChildResult::Status::Signalled
                ? "vcdxbuild was killed by signal " + std::to_string(run.signal)
                : "vcdxbuild failed with exit status " + std::to_string(run.exitCode));
        return VCDIMAGER_FAILED;
    }
    if (lost) {
        text(VCDIMAGER_ERROR, "the image was not made: part of a movie would be missing from it");
        return VCDIMAGER_FAILED;
    }
    if (!RestampIsoDates(stagedBin, std::time(nullptr), &why)) {
        text(VCDIMAGER_WARNING, "the files of the image keep the imager's dates: " + why);
        warnings = true;
    }

    // vcdxbuild's CUE names the staged BIN. It goes into place first, still naming that BIN,
    // then the BIN (through a second name, so the first stays valid), then a CUE naming the
    // BIN's own place: a crash at any point leaves the old pair, or a CUE naming the new BIN.
    std::string cue;
    if (!readFile(stagedCue, &cue) || cue.find("\"" + stagedBin + "\"") == std::string::npos) {
        text(VCDIMAGER_ERROR, "vcdxbuild wrote no usable CUE file");
        return VCDIMAGER_FAILED;
    }
    std::string finalCue = cue;
    renameBinInCue(&finalCue, stagedBin, binPath);
    const std::string stagedFinalCue = stagedCue + ".final", binLink = stagedBin + ".link";
    if (!writeNewFile(stagedFinalCue, finalCue) || !keepMode(stagedCue, cueTarget)
        || !keepMode(stagedFinalCue, cueTarget) || !keepMode(stagedBin, binTarget)) {
        text(VCDIMAGER_ERROR, "cannot write " + stagedFinalCue + ": " + std::strerror(errno));
        return VCDIMAGER_FAILED;
    }
    if (denied())
        return VCDIMAGER_CANNOT_RUN;
    auto moveFailed = [&](const std::string& what) {
        text(VCDIMAGER_ERROR, "cannot move " + what + " into place: " + std::strerror(errno));
        return VCDIMAGER_FAILED;
    };
    if (::rename(stagedCue.c_str(), cueTarget.c_str()) != 0)
        return moveFailed(cuePath);
    // From here the CUE in place names the staged BIN: its folder stays until the end.
    binStage.keep();
    moved();
    if (::link(stagedBin.c_str(), binLink.c_str()) == 0) {
        if (::rename(binLink.c_str(), binTarget.c_str()) != 0)
            return moveFailed(binPath);
    } else if (::rename(stagedBin.c_str(), binTarget.c_str()) != 0) {
        return moveFailed(binPath); // a file system without hard links
    }
    moved();
    if (::rename(stagedFinalCue.c_str(), cueTarget.c_str()) != 0)
        return moveFailed(cuePath);
    moved();
    std::error_code removed;
    fs::remove_all(fs::path(stagedBin).parent_path(), removed);
    sendPercent(100, 2);
    return warnings ? VCDIMAGER_BUILT_WITH_WARNINGS : VCDIMAGER_BUILT;
}

} // namespace outside
