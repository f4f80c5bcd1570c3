#include "platform/outside/VcdImager.h"

#include "platform/outside/ChildProcess.h"
#include "platform/outside/IsoDates.h"
#include "platform/outside/VcdxbuildOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace outside
{

namespace
{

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

// A private folder beside `target` for vcdxbuild's output, so a failed or cancelled
// build never touches a file of the final name. Removed with its contents.
class StagingFolder
{
public:
    bool create(const std::string& target, std::string* error)
    {
        fs::path parent = fs::path(target).parent_path();
        std::string pattern = (parent.empty() ? std::string() : parent.string() + "/") + ".imager-"
            + fs::path(target).filename().string() + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            *error = "cannot create a file in the folder of " + target + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        return true;
    }
    ~StagingFolder()
    {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    std::string file(const std::string& target) const
    {
        return path_ + "/" + fs::path(target).filename().string();
    }

private:
    std::string path_;
};

bool cancelRequested(const int* cancel)
{
    return cancel && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0;
}

} // namespace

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
    std::error_code ec, ec2;
    fs::path cueFull = fs::weakly_canonical(cuePath, ec), binFull = fs::weakly_canonical(binPath, ec2);
    if (ec || ec2 ? cuePath == binPath : cueFull == binFull) {
        text(VCDIMAGER_ERROR, "the CUE and BIN files must differ: " + cuePath);
        return VCDIMAGER_BAD_PARAMETERS;
    }
    std::string xml;
    if (!readFile(xmlPath, &xml)) {
        text(VCDIMAGER_ERROR, "cannot read " + xmlPath + ": " + std::strerror(errno));
        return VCDIMAGER_BAD_PARAMETERS;
    }
    if (cancelRequested(cancel))
        return VCDIMAGER_CANCELLED;

    std::string why;
    StagingFolder cueStage, binStage;
    if (!cueStage.create(cuePath, &why) || !binStage.create(binPath, &why)) {
        text(VCDIMAGER_ERROR, why);
        return VCDIMAGER_CANNOT_RUN;
    }
    const std::string stagedCue = cueStage.file(cuePath), stagedBin = binStage.file(binPath);

    ImagerProgress progress(CountVcdItems(xml));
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
    bool warnings = false;
    auto handle = [&](const std::optional<VcdxbuildEvent>& e) {
        if (!e)
            return;
        if (e->type == VcdxbuildEvent::Type::Progress) {
            sendPercent(progress.update(*e), e->operation == "write" ? 2 : 1);
            return;
        }
        if (e->kind == VCDIMAGER_WARNING)
            warnings = true;
        text(e->kind, e->text);
    };

    VcdxbuildOutputParser parser;
    ChildOptions options;
    options.onLine = [&](ChildStream stream, std::string_view line) {
        handle(stream == ChildStream::Output ? parser.outputLine(line) : parser.errorLine(line));
    };
    options.cancelled = [cancel] { return cancelRequested(cancel); };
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
    if (!run.succeeded()) {
        text(VCDIMAGER_ERROR,
            run.status == ChildResult::Status::Signalled
                ? "vcdxbuild was killed by signal " + std::to_string(run.signal)
                : "vcdxbuild failed with exit status " + std::to_string(run.exitCode));
        return VCDIMAGER_FAILED;
    }

    if (!RestampIsoDates(stagedBin, std::time(nullptr), &why)) {
        text(VCDIMAGER_WARNING, "the files of the image keep the imager's dates: " + why);
        warnings = true;
    }

    // The staged CUE names the staged BIN: point it at the final one, then move both.
    std::string cue;
    const std::string stagedName = "\"" + stagedBin + "\"";
    size_t at = readFile(stagedCue, &cue) ? cue.find(stagedName) : std::string::npos;
    if (at == std::string::npos) {
        text(VCDIMAGER_ERROR, "vcdxbuild wrote no usable CUE file");
        return VCDIMAGER_FAILED;
    }
    cue.replace(at, stagedName.size(), "\"" + binPath + "\"");
    {
        std::ofstream out(stagedCue, std::ios::binary | std::ios::trunc);
        out.write(cue.data(), static_cast<std::streamsize>(cue.size()));
        if (!out.flush()) {
            text(VCDIMAGER_ERROR, "cannot write " + stagedCue);
            return VCDIMAGER_FAILED;
        }
    }
    fs::rename(stagedBin, binPath, ec);
    if (!ec)
        fs::rename(stagedCue, cuePath, ec);
    if (ec) {
        text(VCDIMAGER_ERROR, "cannot move the image into place: " + ec.message());
        return VCDIMAGER_FAILED;
    }
    sendPercent(100, 2);
    return warnings ? VCDIMAGER_BUILT_WITH_WARNINGS : VCDIMAGER_BUILT;
}

} // namespace outside
