/*
 * Turns one picture into a one-frame MPEG by running three programs in turn, each through step(),
 * which hands back the failing program's reason. They pass their work on as files in a staging
 * folder made beside the picture: page.y4m, then the video stream, then still.mpg. Only a finished
 * still is renamed to the final name, and the staging folder is removed on each return after it
 * was made.
 */
#include "platform/outside/Stiller.h"

#include "platform/outside/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace outside
{

namespace
{

// Runs one step; false with the program's last error line when it fails.
bool step(const std::vector<std::string>& argv, const std::string& folder, const std::string& input,
    std::string* error)
{
    std::string lastError;
    ChildOptions options;
    options.workingDirectory = folder;
    options.inputFile = input;
    options.onLine = [&](ChildStream stream, std::string_view line) {
        if (stream == ChildStream::Error && !line.empty())
            lastError = std::string(line);
    };
    ChildResult r = RunChild(argv, options);
    if (r.succeeded())
        return true;
    *error = argv[0] + ": "
        + (r.status == ChildResult::Status::Failed ? r.error : (lastError.empty() ? "failed" : lastError));
    return false;
}

} // namespace

bool MakeMenuStill(const std::string& bmpPath, bool vcd, bool pal, std::string* stillPath, std::string* error)
{
    std::error_code ec;
    if (bmpPath.empty() || !fs::is_regular_file(bmpPath, ec)) {
        *error = "no such picture: " + bmpPath;
        return false;
    }
    // Made absolute because ffmpeg runs with the staging folder as its working directory, where a
    // relative path would lead elsewhere.
    const std::string source = fs::absolute(bmpPath, ec).string();
    fs::path target = fs::path(source).replace_extension(".mpg");
    // Staged beside the target because the rename at the end cannot cross file systems.
    std::string stage
        = (target.has_parent_path() ? target.parent_path().string() + "/" : std::string()) + ".still-XXXXXX";
    if (!mkdtemp(stage.data())) {
        *error = "cannot write in the folder of " + bmpPath + ": " + std::strerror(errno);
        return false;
    }
    struct Cleanup {
        std::string path;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } cleanup { stage };

    // A PAL SVCD page becomes 480x576 and a non-PAL VCD page 352x240; the page is stretched to
    // that size whatever its own shape.
    const int width = vcd ? 352 : 480;
    const int height = vcd ? (pal ? 288 : 240) : (pal ? 576 : 480);
    // The encoders run inside the staging folder on plain names: mplex reads its output
    // name as a pattern, so no path of the user's goes there.
    const std::string video = vcd ? "still.m1v" : "still.m2v";
    const std::string format = vcd ? "6" : "7";
    // "file:" keeps a name such as "x:y.bmp" from being read as an ffmpeg protocol.
    bool ok
        = step({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", "file:" + source,
                   "-frames:v", "1", "-vf", "scale=" + std::to_string(width) + ":" + std::to_string(height),
                   "-r", pal ? "25" : "30000/1001", "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe",
                   "file:page.y4m" },
              stage, {}, error)
        && step({ "mpeg2enc", "-v", "0", "-f", format, "-n", pal ? "p" : "n", "-a", "2", "-o", video }, stage,
            stage + "/page.y4m", error)
        && step({ "mplex", "-v", "0", "-f", format, "-o", "still.mpg", video }, stage, {}, error);
    if (!ok)
        return false;
    // Replaces an earlier still of that name in one step; *stillPath is set only once this has
    // succeeded.
    fs::rename(stage + "/still.mpg", target, ec);
    if (ec) {
        *error = "cannot write " + target.string() + ": " + ec.message();
        return false;
    }
    *stillPath = target.string();
    return true;
}

} // namespace outside
