/*
 * Starts other programs and either follows one to its end or leaves it running. RunChild reads the
 * child's output and error through two pipes, cuts them into lines for a callback and then
 * collects the exit status; a cancel request leads to stop(). Its child comes from a hand-written
 * fork in spawnTied(), while the detached starters use posix_spawnp. Detached pids stay in one
 * mutex-guarded list until a later start or WaitForDetachedChildren reaps them. A pid may be
 * signalled or waited for only until it is reaped, since the system can then reuse the number.
 */
#include "platform/outside/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace outside
{

namespace
{

// Takes the error code as an argument instead of reading errno, because posix_spawnp returns its
// code and errno may change before the text is built.
std::string errorText(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

// Owns one descriptor and closes it on every way out of a scope. Copying is forbidden, as two
// owners would close the same number twice, the second time perhaps hitting a file opened since.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes the descriptor held, if any, before taking over the new one. Called without an
    // argument it leaves the object empty.
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Environment of the child: the parent's, with the overrides replacing same-named entries.
std::vector<std::string> childEnvironment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        // The name is everything before the first '=', so an override "LANG=C" drops the inherited
        // "LANG=de". An entry without '=' counts as a name as a whole.
        std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : overrides)
            if (std::string_view(o).substr(0, o.find('=')) == name)
                replaced = true;
        if (!replaced)
            env.emplace_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The result points into the given strings, so the vector must outlive it and stay unchanged until
// the program has started. The final null marks the end of the list for exec.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Ties both posix_spawn objects to a scope, so that they are destroyed however spawn() returns.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

int waitFor(pid_t pid);
int spawnTied(const std::string& name, std::vector<char*>& argp, std::vector<char*>& envp,
    const std::string& workingDirectory, const std::string& inputFile, int outFd, int errFd, pid_t* pid,
    std::string* error);

// The program posix_spawnp would run: `name` itself when it holds a '/', else the first
// executable file of that name in the caller's PATH; empty with `err` set when there is none.
std::string findProgram(const std::string& name, int* err)
{
    *err = ENOENT;
    // A name with a slash is a path and is not looked up in PATH.
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0)
            return name;
        *err = errno;
        return std::string();
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    // The comparison includes the end of the string, so a trailing colon still yields its last,
    // empty entry. For "/bin:" the second round starts at 5, the length, and gives ".".
    for (size_t from = 0; from <= folders.size();) {
        size_t to = folders.find(':', from);
        if (to == std::string::npos)
            to = folders.size();
        // An empty entry in PATH stands for the current directory: in "/bin::/usr/bin" the second
        // round has from and to both at 5.
        const std::string folder = to > from ? folders.substr(from, to - from) : std::string(".");
        const std::string candidate = folder + "/" + name;
        struct stat st;
        // Folders often carry the execute bit as well, so only regular files count. A file that
        // may not be executed is remembered as EACCES, yet the search goes on, since a later
        // folder may hold a usable one.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            *err = EACCES;
        }
        from = to + 1;
    }
    return std::string();
}

// Starts the child in a process group of its own, with default signal handling and an
// empty signal mask, standard input from `inputFile` (or /dev/null) and no descriptor above 2 inherited.
// outFd / errFd: descriptors to become its standard output and error (-1: /dev/null).
// `tied`: the child is killed when the calling thread ends, so a caller that waits for it
// never leaves it running, not even when the whole program is killed.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
    const std::string& workingDirectory, const std::string& inputFile, int outFd, int errFd, pid_t* pid,
    std::string* error, bool tied = false)
{
    if (argv.empty() || argv[0].empty()) {
        *error = "no program given";
        return EINVAL;
    }
    // Copies are made because exec takes pointers to writable characters; argp and envp point into
    // args and env, which therefore live to the end of this function.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);
    if (tied)
        return spawnTied(argv[0], argp, envp, workingDirectory, inputFile, outFd, errFd, pid, error);

    // The file actions run in the child in the order they are added, so the streams must be in
    // place on 0, 1 and 2 before everything from 3 up is closed.
    SpawnSetup s;
    posix_spawn_file_actions_addopen(
        &s.actions, 0, inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&s.actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&s.actions, errFd, 2);
    else
        posix_spawn_file_actions_addopen(&s.actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
    // Added after the input file is opened, so a relative inputFile is resolved against the
    // caller's folder and not the child's.
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&s.actions, workingDirectory.c_str());

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The system does not allow the handling of SIGKILL and SIGSTOP to be changed, so they are
    // left out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&s.attributes, &none);
    posix_spawnattr_setsigdefault(&s.attributes, &all);
    // Group 0 means a new group numbered like the child's own pid, which is what lets stop()
    // address the whole group by that pid.
    posix_spawnattr_setpgroup(&s.attributes, 0);
    // The attributes set above take effect only if their flag is named here.
    posix_spawnattr_setflags(
        &s.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The error code is the return value, not errno, and pid is meaningful only when that value is
    // 0.
    int rc = posix_spawnp(pid, argv[0].c_str(), &s.actions, &s.attributes, argp.data(), envp.data());
    if (rc != 0)
        *error = errorText(("cannot start " + argv[0]).c_str(), rc);
    return rc;
}

// Collects bytes of one stream into lines.
class LineSplitter
{
public:
    LineSplitter(ChildStream stream, const ChildOptions& options)
        : stream_(stream)
        , options_(options)
    {
    }
    void feed(const char* data, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            char c = data[i];
            // The second half of a "\r\n" pair, whose line was already emitted at the '\r'. The
            // flag outlives the call, so "a\r" followed by "\nb\n" in the next chunk still gives
            // just the lines a and b.
            if (c == '\n' && lastWasCr_) {
                lastWasCr_ = false;
                continue;
            }
            lastWasCr_ = (c == '\r');
            if (c == '\n' || c == '\r') {
                emit();
                continue;
            }
            line_ += c;
            // Bounds the memory used for output without line ends: with maxLine 4, "abcdef\n"
            // arrives as "abcd" and "ef".
            if (line_.size() >= options_.maxLine)
                emit();
        }
    }
    // Delivers a last line that had no line end; call it once the stream has closed.
    void finish()
    {
        if (!line_.empty())
            emit();
    }

private:
    void emit()
    {
        if (options_.onLine)
            options_.onLine(stream_, line_);
        line_.clear();
    }
    ChildStream stream_;
    // Held by reference, so the options must outlive the splitter.
    const ChildOptions& options_;
    std::string line_;
    bool lastWasCr_ = false;
};

// Blocks until the child ends and returns the raw wait status, or -1 if waiting fails. A wait
// interrupted by a signal is simply repeated.
int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// spawn's child made by hand, which posix_spawn cannot: it asks the kernel for SIGKILL when
// the thread that starts it ends (and checks that this thread still lives). Everything is
// prepared before the fork; the child makes only async-signal-safe calls, and tells an exec
// failure through a pipe that the exec closes.
int spawnTied(const std::string& name, std::vector<char*>& argp, std::vector<char*>& envp,
    const std::string& workingDirectory, const std::string& inputFile, int outFd, int errFd, pid_t* pid,
    std::string* error)
{
    int err = 0;
    // The search reads the environment and allocates memory, neither of which is allowed between
    // fork and exec in a program with threads.
    const std::string program = findProgram(name, &err);
    if (program.empty()) {
        *error = errorText(("cannot start " + name).c_str(), err);
        return err;
    }
    const char* input = inputFile.empty() ? "/dev/null" : inputFile.c_str();
    const char* folder = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        err = errno;
        *error = errorText("pipe", err);
        return err;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        err = errno;
        ::close(report[0]);
        ::close(report[1]);
        *error = errorText(("cannot start " + name).c_str(), err);
        return err;
    }
    if (child == 0) {
        // Sends the error number to the parent and ends the child. _exit is used so that exit
        // handlers and unwritten stdio buffers inherited from the parent do not run or flush a
        // second time.
        auto fail = [&](int why) {
            ssize_t unused = ::write(report[1], &why, sizeof why);
            (void)unused;
            ::_exit(127);
        };
        ::setpgid(0, 0);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            fail(errno);
        // If the parent process ended before prctl took effect, no signal will ever come. The
        // child then has another parent, which this comparison with the pid taken before the fork
        // reveals.
        if (::getppid() != parent)
            ::_exit(127); // the caller is gone already
        struct sigaction initial {
        };
        initial.sa_handler = SIG_DFL;
        // Ignored signals stay ignored across an exec, so they are reset here explicitly.
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP)
                ::sigaction(sig, &initial, nullptr);
        // The mask is cleared only after the handlers are gone; otherwise a pending signal could
        // run one of the parent's handlers in the child.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int in = ::open(input, O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0)
            fail(errno);
        const int out = outFd >= 0 ? outFd : ::open("/dev/null", O_WRONLY);
        const int errors = errFd >= 0 ? errFd : ::open("/dev/null", O_WRONLY);
        // A copy made by dup2 does not carry the close-on-exec flag, so 1 and 2 survive the exec
        // although the pipe ends they came from do not.
        if (out < 0 || errors < 0 || ::dup2(out, 1) < 0 || ::dup2(errors, 2) < 0)
            fail(errno);
        // Comes after the input file was opened, so a relative inputFile refers to the caller's
        // folder, as in spawn().
        if (folder && ::chdir(folder) != 0)
            fail(errno);
        // Nothing above 2 reaches the program; the report pipe closes with the exec.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            for (int fd = 3; fd < 4096; ++fd)
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::execve(program.c_str(), argp.data(), envp.data());
        // Reached only if execve failed. The descriptors above 2 were marked and not closed, so
        // the report pipe can still carry the reason.
        fail(errno);
    }
    ::close(report[1]);
    ::setpgid(child, child); // as the child does: the group exists before stop() signals it
    ssize_t got;
    // Waits until the child has either started the program or failed. The parent's own write end
    // had to be closed first, or this read would never see the end of the pipe.
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A complete number is the child's error code; an end of file without data means the exec
    // succeeded. The failed child is reaped at once, so that it does not remain as a zombie.
    if (got == ssize_t(sizeof err)) {
        waitFor(child);
        *error = errorText(("cannot start " + name).c_str(), err);
        return err;
    }
    *pid = child;
    return 0;
}

// SIGTERM to the child's group, SIGKILL when it has not ended after a grace period.
int stop(pid_t pid)
{
    ::kill(-pid, SIGTERM);
    // The child gets two seconds to end by itself, checked every 5 ms without blocking, so a quick
    // exit is noticed quickly.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            // After SIGKILL a blocking wait is in order, since the child cannot refuse to end.
            return waitFor(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pid, SIGKILL); // whatever the child left behind in its group
    return status;
}

std::mutex detachedLock;
// Children started without anyone waiting for them. They stay listed until reaped, as an ended
// child would otherwise remain a zombie while this program runs.
std::vector<pid_t> detached;

void reapFinishedDetached()
{
    std::lock_guard<std::mutex> lock(detachedLock);
    for (auto it = detached.begin(); it != detached.end();) {
        int status = 0;
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        // Drops a child that has just been reaped, and one that the system no longer knows as
        // ours. A result of 0 means it still runs, so it stays listed.
        if (r == *it || (r < 0 && errno == ECHILD))
            it = detached.erase(it);
        else
            ++it;
    }
}

} // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options)
{
    ChildResult result;
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.error = errorText("pipe", errno);
        return result;
    }
    // Wrapped before the second pipe is made, so a failure there still closes the first pair.
    FileDescriptor outRead(outPipe[0]), outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.error = errorText("pipe", errno);
        return result;
    }
    FileDescriptor errRead(errPipe[0]), errWrite(errPipe[1]);

    pid_t pid = 0;
    if (spawn(argv, options.environment, options.workingDirectory, options.inputFile, outWrite.get(),
            errWrite.get(), &pid, &result.error, true)
        != 0)
        return result;
    // The parent must give up its own write ends, or the reads below would never report end of
    // file after the child has closed its streams.
    outWrite.reset();
    errWrite.reset();

    LineSplitter outLines(ChildStream::Output, options), errLines(ChildStream::Error, options);
    bool outOpen = true, errOpen = true, cancelled = false;
    char buffer[8192];
    while ((outOpen || errOpen) && !cancelled) {
        if (options.cancelled && options.cancelled()) {
            cancelled = true;
            break;
        }
        // poll skips an entry whose descriptor is -1, so a closed stream no longer wakes the loop.
        pollfd fds[2]
            = { { outOpen ? outRead.get() : -1, POLLIN, 0 }, { errOpen ? errRead.get() : -1, POLLIN, 0 } };
        // Without a cancel callback there is nothing to ask in between, so the wait has no limit;
        // otherwise the loop wakes at least every pollMilliseconds to ask.
        int timeout = options.cancelled ? options.pollMilliseconds : -1;
        int n = ::poll(fds, 2, timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = errorText("poll", errno);
            cancelled = true; // cannot follow the child any more: stop it
            break;
        }
        struct Source {
            pollfd& fd;
            bool& open;
            LineSplitter& lines;
        } sources[2] = { { fds[0], outOpen, outLines }, { fds[1], errOpen, errLines } };
        bool read = false;
        for (auto& src : sources) {
            // A hang-up counts as readable too: at the end of a stream it may come without POLLIN,
            // and only the read that returns 0 closes the stream here.
            if (!src.open || !(src.fd.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // One read of at most 8192 bytes per stream and round, so a busy stream holds up
            // neither the other one nor the cancel test.
            ssize_t got = ::read(src.fd.fd, buffer, sizeof buffer);
            if (got > 0) {
                src.lines.feed(buffer, static_cast<size_t>(got));
                read = true;
            } else if (got == 0 || errno != EINTR) {
                src.lines.finish();
                src.open = false;
            }
        }
        // A short pause lets more output collect for the next read, which saves rounds. It is
        // capped by pollMilliseconds to keep cancelling prompt: gather 50 with poll 20 pauses 20
        // ms.
        if (read && options.gatherMilliseconds > 0)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(options.gatherMilliseconds, options.pollMilliseconds)));
    }

    // A request made while the last output was handled still counts.
    if (!cancelled && options.cancelled && options.cancelled())
        cancelled = true;
    if (cancelled) {
        stop(pid);
        // The flag is also set when poll fails; the error text tells that case from a real cancel
        // request.
        if (result.error.empty()) {
            result.status = ChildResult::Status::Cancelled;
        } else {
            result.status = ChildResult::Status::Failed;
        }
        return result;
    }
    // Both streams are closed; a child may still run on (having handed its output to
    // another process), so the cancel test keeps working until it ends.
    int status = 0;
    for (;;) {
        // With a cancel callback the wait must not block. Without one it does, so r == 0 cannot
        // occur and the callback below is called only when it exists.
        pid_t r = ::waitpid(pid, &status, options.cancelled ? WNOHANG : 0);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (r == 0) {
            if (options.cancelled()) {
                stop(pid);
                result.status = ChildResult::Status::Cancelled;
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pollMilliseconds));
        }
    }
    // Real wait statuses are not negative, so -1 from the loop marks a failed wait, with errno
    // still as waitpid left it.
    if (status < 0) {
        result.error = errorText("waitpid", errno);
        return result;
    }
    if (WIFEXITED(status)) {
        result.status = ChildResult::Status::Exited;
        // The exit code is only a part of the raw status: on Linux 0x0300 stands for exit code 3.
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.status = ChildResult::Status::Signalled;
        result.signal = WTERMSIG(status);
    }
    return result;
}

namespace
{

// Starts a child with its output discarded, after reaping the detached children that ended.
bool startQuietly(const std::vector<std::string>& argv, pid_t* pid, std::string* error)
{
    // No thread watches detached children, so each new start clears away those that have ended
    // since.
    reapFinishedDetached();
    std::string why;
    // Not tied, so the child may outlive both the calling thread and this program.
    if (spawn(argv, {}, {}, {}, -1, -1, pid, &why) != 0) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void detach(pid_t pid)
{
    std::lock_guard<std::mutex> lock(detachedLock);
    detached.push_back(pid);
}

} // namespace

bool StartDetachedChild(const std::vector<std::string>& argv, std::string* error)
{
    pid_t pid = 0;
    if (!startQuietly(argv, &pid, error))
        return false;
    detach(pid);
    return true;
}

// Gives the handler graceMs to fail visibly. An exit with 0 or still running at the deadline
// counts as success; any other end gives false and a reason.
bool StartDesktopHandler(const std::vector<std::string>& argv, int graceMs, std::string* error)
{
    pid_t pid = 0;
    if (!startQuietly(argv, &pid, error))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            if (error) {
                // -1 stands for death by signal, which no real exit code can equal.
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // The exit codes of xdg-open.
                *error = code == 3 ? argv[0] + " found no program that opens it"
                    : code == 2    ? argv[0] + " found no such file"
                    : code == 4    ? argv[0] + " could not open it"
                    : code >= 0    ? argv[0] + " failed with exit status " + std::to_string(code)
                                   : argv[0] + " was killed by signal " + std::to_string(WTERMSIG(status));
            }
            return false;
        }
        if (r < 0 && errno != EINTR) {
            if (error)
                *error = errorText("waitpid", errno);
            return false;
        }
        // Tested after the wait, so even a graceMs of 0 allows one look at the child.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: the pid goes on the list so that a later call reaps it. A child that ended
    // above was already reaped and must not be listed.
    detach(pid);
    return true;
}

int WaitForDetachedChildren()
{
    std::vector<pid_t> pids;
    {
        // The list is taken over under the lock, but the waiting happens without it, so other
        // threads can start children meanwhile.
        std::lock_guard<std::mutex> lock(detachedLock);
        pids.swap(detached);
    }
    int reaped = 0;
    // Blocks until each listed child has ended, however long that takes. A child that can no
    // longer be waited for is not counted.
    for (pid_t pid : pids)
        if (waitFor(pid) >= 0)
            ++reaped;
    return reaped;
}

} // namespace outside
