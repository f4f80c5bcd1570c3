// The window directory: each program answers, on a socket in a folder only its user can
// enter, whether it has a top-level window with a given title, and brings it to the front
// when asked. FindWindow asks the others when the title is not one of its own windows.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Shell_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <list>
#include <map>
#include <set>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mfc_internal;

namespace
{

// How long a window taken off the screen waits before it is mapped again.
constexpr int kRemapDelayMs = 250;

std::string directoryPath()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? runtime : "/tmp";
    return base + "/cdsuite-windows-" + std::to_string(getuid());
}

bool safeDirectory(const std::string& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return false;
    return true;
}

// A top-level window of this program that carries the property `name`.
HWND findLocalWithProp(const std::string& name)
{
    for (HWND h : topLevelWindows()) {
        Window* w = find(h);
        if (!w || w->destroying)
            continue;
        for (const auto& [prop, value] : w->props)
            if (value && strcasecmp(prop.c_str(), name.c_str()) == 0)
                return h;
    }
    return nullptr;
}

HWND findLocalTopLevel(const std::string& cls, const std::string& title, bool anyTitle)
{
    for (HWND h : topLevelWindows()) {
        Window* w = find(h);
        if (!w || w->destroying)
            continue;
        if (!cls.empty() && strcasecmp(cls.c_str(), w->className.c_str()) != 0)
            continue;
        if (!anyTitle && w->text != title)
            continue;
        return h;
    }
    return nullptr;
}

struct Directory {
    int fd = -1;
    std::string path;
    QSocketNotifier* notifier = nullptr;
};

Directory& directory()
{
    static Directory d;
    return d;
}

// Not on the screen: minimised, hidden, or shown by us but not mapped by the window system
// (a window manager may drop a window that was withdrawn and mapped again at once).
bool offScreen(HWND h)
{
    Window* w = find(h);
    if (!w || !w->widget)
        return false;
    QWidget* q = w->widget;
    if (!(w->style & WS_VISIBLE) || q->isMinimized() || !q->isVisible())
        return true;
    return !onScreen(w);
}

// Puts the window back on the screen and in front.
void bringBack(HWND h)
{
    Window* w = find(h);
    if (!w || !w->widget)
        return;
    static std::set<HWND> remapping;
    if (remapping.count(h))
        return;
    QWidget* q = w->widget;
    if ((w->style & WS_VISIBLE) && q->isVisible() && !q->isMinimized() && !onScreen(w)) {
        // Shown here but not on the screen: mapped again once the window manager has taken
        // the withdrawal.
        remapping.insert(h);
        q->hide();
        QTimer::singleShot(kRemapDelayMs + testMapDelayMs(), qApp, [h] {
            remapping.erase(h);
            Window* x = find(h);
            if (x && x->widget && (x->style & WS_VISIBLE)) {
                x->shownAt = std::chrono::steady_clock::now();
                x->widget->showNormal();
                SetForegroundWindow(GetLastActivePopup(h));
            }
        });
        return;
    }
    ShowWindow(h, SW_RESTORE);
}

// Answers one request ("VERB\ttitle") on the peer's socket, then acts on it.
void answer(int client, std::string req)
{
    size_t tab = req.find('\t');
    std::string verb = req.substr(0, tab);
    std::string title = tab == std::string::npos ? "" : req.substr(tab + 1);
    const bool byProp = verb.rfind("PROP", 0) == 0;
    if (byProp)
        verb = verb.substr(4);
    HWND h = byProp ? findLocalWithProp(title) : findLocalTopLevel("", title, false);
    const bool yes = h && (verb != "ICONIC" || offScreen(h));
    const char* reply = yes ? "YES\n" : "NO\n";
    // Answer first: the asking program should not wait on our window manager.
    send(client, reply, strlen(reply), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (!h)
        return;
    if ((verb == "RAISE" || verb == "RESTORE") && offScreen(h))
        bringBack(h);
    if (verb == "RAISE")
        SetForegroundWindow(GetLastActivePopup(h));
}

// A peer whose request is still coming. Its bytes are read as they arrive (the GUI thread
// never waits for a peer), and a peer that sends nothing whole in time, or that the newest
// ones push out, is dropped.
constexpr size_t kMaxRequest = 1023;
constexpr int kRequestTimeoutMs = 2000;
constexpr size_t kMaxPeers = 16;

struct Peer {
    int fd = -1;
    std::string request;
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
};

std::list<Peer*>& peers()
{
    static std::list<Peer*> list;
    return list;
}

// Takes the peer out of the loop: nothing of it is called again. Its socket stays open.
void detach(Peer* peer)
{
    peers().remove(peer);
    peer->notifier->setEnabled(false);
    peer->notifier->deleteLater();
    peer->timer->stop();
    peer->timer->deleteLater();
}

void drop(Peer* peer)
{
    detach(peer);
    close(peer->fd);
    delete peer;
}

void readPeer(Peer* peer)
{
    char buf[1024];
    for (;;) {
        const ssize_t n = recv(peer->fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later
        if (n < 0) {
            drop(peer);
            return;
        }
        peer->request.append(buf, size_t(n));
        if (n == 0 || peer->request.find('\n') != std::string::npos || peer->request.size() >= kMaxRequest)
            break;
    }
    std::string req = peer->request.substr(0, std::min(peer->request.find('\n'), kMaxRequest));
    // Out of the loop before acting: raising a window may run a nested one.
    detach(peer);
    if (!req.empty())
        answer(peer->fd, std::move(req));
    close(peer->fd);
    delete peer;
}

void addPeer(int fd)
{
    if (peers().size() >= kMaxPeers)
        drop(peers().front());
    auto* peer = new Peer;
    peer->fd = fd;
    peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    peer->timer = new QTimer;
    peer->timer->setSingleShot(true);
    peers().push_back(peer);
    QObject::connect(peer->notifier, &QSocketNotifier::activated, [peer] { readPeer(peer); });
    QObject::connect(peer->timer, &QTimer::timeout, [peer] { drop(peer); });
    peer->timer->start(kRequestTimeoutMs);
    readPeer(peer); // what came with the connection
}

int connectTo(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path) {
        close(fd);
        return -1;
    }
    memcpy(a.sun_path, path.c_str(), path.size() + 1);
    // A program that stopped taking connections (stopped, hung, or itself waiting on another)
    // fills its queue and a connect would wait for it for ever: a second at the most. A live
    // program takes the connection into its queue at once, whatever it is doing.
    timeval connecting { 1, 0 };
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connecting, sizeof connecting);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // A busy program answers from its event loop; give it a few seconds.
    timeval tv { 5, 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

bool ask(const std::string& path, const std::string& verb, const std::string& title)
{
    int fd = connectTo(path);
    if (fd < 0) {
        if (errno == ECONNREFUSED)
            unlink(path.c_str()); // a program that ended without cleaning up
        return false;
    }
    std::string req = verb + "\t" + title + "\n";
    bool yes = false;
    if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == (ssize_t)req.size()) {
        char buf[8] = {};
        ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
        yes = n >= 3 && strncmp(buf, "YES", 3) == 0;
    }
    close(fd);
    return yes;
}

struct Remote {
    std::string path;
    std::string title; // or the property's name
    bool byProp = false;
};
std::map<uintptr_t, Remote>& remotes()
{
    static std::map<uintptr_t, Remote> m;
    return m;
}

// Asks the user's other programs in turn; the first that answers yes gives a stand-in handle
// for its window.
HWND askPeers(const std::string& verb, const std::string& text, bool byProp)
{
    std::string dir = directoryPath();
    if (!safeDirectory(dir))
        return nullptr;
    DIR* dp = opendir(dir.c_str());
    if (!dp)
        return nullptr;
    HWND found = nullptr;
    std::string own = std::to_string(getpid());
    while (dirent* e = readdir(dp)) {
        std::string entry = e->d_name;
        // Programs' sockets are named by process id; anything else (a socket still being set
        // up under its temporary name) is not asked, so it is never taken for a stale one.
        if (entry == own || entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string path = dir + "/" + entry;
        if (ask(path, verb, text)) {
            static uintptr_t next = 0x7F000000;
            next += 4;
            remotes()[next] = { path, text, byProp };
            found = reinterpret_cast<HWND>(next);
            break;
        }
    }
    closedir(dp);
    return found;
}

} // namespace

void mfc_internal::startWindowDirectory()
{
    Directory& d = directory();
    if (d.fd >= 0 || !QCoreApplication::instance())
        return;
    std::string dir = directoryPath();
    if (!safeDirectory(dir))
        return;
    d.path = dir + "/" + std::to_string(getpid());
    // Bound and listening under a temporary name, then renamed into place: a peer asking
    // between bind and listen would be refused and take the socket for a stale one.
    const std::string temp = d.path + ".new";
    unlink(temp.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    if (temp.size() >= sizeof a.sun_path) {
        close(fd);
        return;
    }
    memcpy(a.sun_path, temp.c_str(), temp.size() + 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0
        || rename(temp.c_str(), d.path.c_str()) != 0) {
        close(fd);
        unlink(temp.c_str());
        return;
    }
    d.fd = fd;
    d.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(d.notifier, &QSocketNotifier::activated, [] {
        int client;
        while ((client = accept4(directory().fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
            addPeer(client);
    });
    static struct Cleanup {
        ~Cleanup()
        {
            if (directory().fd >= 0) {
                close(directory().fd);
                unlink(directory().path.c_str());
            }
        }
    } cleanup;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    std::string cls = className && !IS_INTRESOURCE(className) ? className : "";
    std::string title = windowName ? windowName : "";
    if (HWND h = findLocalTopLevel(cls, title, windowName == nullptr))
        return h;
    if (!windowName)
        return nullptr;
    // Other programs of this user.
    return askPeers("FIND", title, false);
}

namespace
{

// Asks the program behind a handle FindWindow gave; FALSE for any other handle.
BOOL askRemote(HWND hwnd, const std::string& verb)
{
    auto it = remotes().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == remotes().end())
        return FALSE;
    return ask(it->second.path, (it->second.byProp ? "PROP" : "") + verb, it->second.title);
}

} // namespace

BOOL mfc_internal::foregroundOtherProcess(HWND hwnd)
{
    return askRemote(hwnd, "RAISE");
}

BOOL mfc_internal::iconicInOtherProcess(HWND hwnd)
{
    return askRemote(hwnd, "ICONIC");
}

BOOL mfc_internal::showInOtherProcess(HWND hwnd, int cmd)
{
    // The previous state is not known here: answered as not visible.
    if (cmd != SW_HIDE)
        askRemote(hwnd, "RESTORE");
    return FALSE;
}

HWND FindWindowWithProp(LPCSTR name)
{
    if (!name || !*name)
        return nullptr;
    if (HWND h = findLocalWithProp(name))
        return h;
    return askPeers("PROPFIND", name, true);
}

HWND GetLastActivePopup(HWND hwnd)
{
    // The owned window the user was last in, when it is still up; else the window itself.
    HWND active = GetActiveWindow();
    Window* w = find(active);
    if (w && active != hwnd && w->owner == hwnd && !w->destroying && IsWindowVisible(active))
        return active;
    return hwnd;
}
