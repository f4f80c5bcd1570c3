// The shell's "open", programs started by command line, and sounds: child processes started
// with an argument vector, never through a shell.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Resources_p.h"
#include "platform/mfc/mfctesting.h"

#include <QDesktopServices>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Opens documents and links, runs command lines and plays sounds by starting child processes.
// ShellExecute, WinExec and PlaySound each work out their target and hand an argument list to
// spawnArgs, which starts the program directly. While a test has set a recording list, the three
// append a ShellCall to it and report success without starting anything. The lock guards that list
// only and is released before any process is started.
extern char** environ;

using namespace mfc_internal;

namespace
{
// A local static is built on first use, so calls made during static initialisation find it ready.
std::mutex& shellLock()
{
    static std::mutex m;
    return m;
}
// Null means calls really run. The vector belongs to whoever set it, who must reset this to null
// before destroying it.
std::vector<mfc_testing::ShellCall>* g_shellScript = nullptr;

// Starts a program with an argument vector (no shell); waits only when asked.
bool spawnArgs(const std::vector<std::string>& args, bool wait)
{
    if (args.empty())
        return false;
    // The pointers borrow the strings in args, which outlive the spawn call; the child gets its
    // own copy.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Output and errors are discarded; standard input is inherited.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Returns the error number itself, with 0 for success, and searches PATH when the name has no
    // slash.
    int r = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0)
        return false;
    if (wait) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        // When waiting, success needs a normal exit with code 0; death by a signal counts as
        // failure.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Reap in the background so no zombie stays behind.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

// Tries each PATH entry in turn: "/usr/bin:/bin" is cut at 8, giving "/usr/bin" and then "/bin".
// Empty entries are skipped, and an unset PATH finds nothing.
bool inPath(const char* program)
{
    const char* path = getenv("PATH");
    if (!path)
        return false;
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}
} // namespace

void mfc_testing::recordShellCalls(std::vector<ShellCall>* sink)
{
    std::lock_guard<std::mutex> g(shellLock());
    g_shellScript = sink;
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, int show)
{
    std::string v = verb ? verb : "open";
    std::string target = file ? file : "";
    {
        std::lock_guard<std::mutex> g(shellLock());
        // Recording comes before every check, so an empty file or unknown verb is recorded and
        // returns 42 too.
        if (g_shellScript) {
            g_shellScript->push_back({ v, target, params ? params : "", dir ? dir : "", show });
            return reinterpret_cast<HINSTANCE>((uintptr_t)42);
        }
    }
    if (target.empty())
        return reinterpret_cast<HINSTANCE>((uintptr_t)SE_ERR_FNF);
    if (v != "open" && v != "explore")
        return reinterpret_cast<HINSTANCE>((uintptr_t)SE_ERR_NOASSOC);
    QUrl url;
    // Tested before the path handling, which would turn backslashes round and look for the link on
    // disk.
    bool isUrl = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
    if (isUrl) {
        url = QUrl(qs(target.c_str()), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return reinterpret_cast<HINSTANCE>((uintptr_t)SE_ERR_FNF);
    } else {
        std::string path = target;
        for (auto& c : path)
            if (c == '\\')
                c = '/';
        // A relative file is taken from dir: "docs\a.txt" with "/srv" gives "/srv/docs/a.txt".
        if (dir && *dir && path[0] != '/')
            path = std::string(dir) + "/" + path;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return reinterpret_cast<HINSTANCE>((uintptr_t)(errno == ENOENT ? SE_ERR_FNF : SE_ERR_PNF));
        url = QUrl::fromLocalFile(qs(path.c_str()));
    }
    // The desktop's handler, started with an argument vector.
    bool ok = false;
    // Success here means that the handler started, not that it managed to open the target.
    if (inPath("xdg-open"))
        ok = spawnArgs({ "xdg-open", us(url.toString(QUrl::FullyEncoded)) }, false);
    else
        ok = QDesktopServices::openUrl(url);
    return reinterpret_cast<HINSTANCE>((uintptr_t)(ok ? 42 : SE_ERR_NOASSOC));
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (!commandLine)
        return 0;
    // Split the command line into arguments as the platform's parser does (quotes group,
    // no shell, no expansion).
    std::vector<std::string> args;
    std::string cur;
    // The any flag records that quotes were seen, so "" still yields an empty argument although
    // cur is empty.
    bool quoted = false, any = false;
    for (const char* p = commandLine; *p; ++p) {
        if (*p == '"') {
            // Quotes only toggle grouping and are dropped, so a"b c"d becomes the one argument ab
            // cd. An unclosed quote runs to the end of the line.
            quoted = !quoted;
            any = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (any || !cur.empty())
                args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += *p;
        }
    }
    // The last argument has no blank after it to push it.
    if (any || !cur.empty())
        args.push_back(cur);
    if (args.empty())
        return 0;
    {
        std::lock_guard<std::mutex> g(shellLock());
        if (g_shellScript) {
            std::string rest;
            // Joined with a control character, not a space, so recorded arguments that contain
            // spaces can still be told apart.
            for (size_t i = 1; i < args.size(); ++i)
                rest += (i > 1 ? "\x1f" : "") + args[i];
            g_shellScript->push_back({ "exec", args[0], rest, "", 0 });
            return 33;
        }
    }
    // Callers of WinExec take values above 31 as success; 2 is the Windows code for a file not
    // found.
    return spawnArgs(args, false) ? 33 : 2;
}

BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags)
{
    if (!sound)
        return TRUE; // stops sounds: nothing plays here for long
    std::string file;
    std::string temp;
    // SND_RESOURCE has several bits, one shared with SND_MEMORY, so the whole mask is compared.
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        const mfc_res::Blob* b = mfc_res::findBlob(mfc_res::ResName { 0, "WAVE" }, resName(sound));
        if (!b)
            return FALSE;
        // Must be a writable array, since mkstemp replaces the X characters with the name it
        // created.
        char path[] = "/tmp/cdsuite-sound-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return FALSE;
        // A short write counts as failure, so a cut-off sound is never played.
        bool ok = ::write(fd, b->data, b->size) == (ssize_t)b->size;
        ::close(fd);
        if (!ok) {
            unlink(path);
            return FALSE;
        }
        // A non-empty temp marks a file this call made and must delete on every way out.
        file = temp = path;
    } else {
        // An integer id is a number in pointer form and would crash if read as a string.
        if (IS_INTRESOURCE(sound))
            return FALSE;
        file = sound;
        for (auto& c : file)
            if (c == '\\')
                c = '/';
        if (access(file.c_str(), R_OK) != 0)
            return FALSE;
    }
    (void)module;
    {
        std::lock_guard<std::mutex> g(shellLock());
        if (g_shellScript) {
            g_shellScript->push_back({ "play", file, "", "", (int)flags });
            if (!temp.empty())
                unlink(temp.c_str());
            return TRUE;
        }
    }
    // Without a player or a sound device the program stays silent.
    if (!inPath("aplay")) {
        if (!temp.empty())
            unlink(temp.c_str());
        return FALSE;
    }
    // A temporary file forces a wait even with SND_ASYNC, because it is deleted right after and
    // the player might not have opened it yet.
    bool wait = !(flags & SND_ASYNC) || !temp.empty();
    bool ok = spawnArgs({ "aplay", "-q", file }, wait);
    if (!temp.empty())
        unlink(temp.c_str());
    // After a wait this reflects the player's exit code; otherwise only that it started.
    return ok;
}
