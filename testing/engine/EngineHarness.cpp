#include "testing/engine/EngineHarness.h"
#include "platform/aspi/wnaspi32.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine_test
{

namespace
{

constexpr UINT kRunMessage = WM_APP + 1;
// Bounds only a failing wait: a job that takes a second alone can take a minute on a loaded
// 2-core machine running the suite in parallel.
constexpr auto kPatience = std::chrono::seconds(120);

// windowProc is a static callback without an object, so it finds the receiver here.
Receiver* g_receiver = nullptr; // one receiver at a time

std::function<int(cdrEngine*, CdrJob*)> g_entry;

// A std::function with captures does not convert to a plain function pointer, so this function is
// installed and forwards to g_entry.
int entryTrampoline(cdrEngine* engine, CdrJob* job)
{
    return g_entry(engine, job);
}

// An ASPI library that works and has no host adapters.
aspi::EntryPoints noAdapters()
{
    aspi::EntryPoints e;
    // The status sits in the second byte and the adapter count in the low byte, which stays 0: the
    // layer works but has nothing to scan.
    e.supportInfo = [] { return DWORD(SS_COMP << 8); };
    e.send = [](LPSRB) { return DWORD(SS_INVALID_HA); };
    return e;
}

} // namespace

Receiver::Receiver()
{
    g_receiver = this;
    thread_ = std::thread([this] { loop(); });
    std::unique_lock<std::mutex> lock(mutex_);
    // Until the loop has set window_ and threadId_, neither may be handed out; after this wait
    // both stay fixed.
    changed_.wait(lock, [this] { return ready_; });
}

Receiver::~Receiver()
{
    PostThreadMessage(threadId_, WM_QUIT, 0, 0);
    // Joined before g_receiver is cleared, so the window procedure cannot lose its receiver while
    // messages are still handled.
    thread_.join();
    g_receiver = nullptr;
}

void Receiver::loop()
{
    // A window class can be registered only once per process under its name, so later receivers
    // reuse it.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc {};
        wc.lpfnWndProc = windowProc;
        wc.lpszClassName = "EngineTestReceiver";
        RegisterClass(&wc);
        registered = true;
    }
    HWND window
        = CreateWindowEx(0, "EngineTestReceiver", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    MSG msg;
    // Makes sure the thread has a message queue before its id is published: PostThreadMessage
    // fails without one.
    PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        window_ = window;
        threadId_ = GetCurrentThreadId();
        ready_ = true;
    }
    changed_.notify_all();
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // Thread messages have no window and DispatchMessage would drop them, so they are run
        // here.
        if (msg.hwnd == nullptr && msg.message == kRunMessage) {
            auto* f = reinterpret_cast<std::function<void()>*>(msg.lParam);
            (*f)();
            continue;
        }
        DispatchMessage(&msg);
    }
    DestroyWindow(window);
}

LRESULT CALLBACK Receiver::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_receiver && (message == WM_CDR_LOG || message == WM_CDR_REPLY)) {
        g_receiver->record(message, wParam, lParam);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Copies the progress or the strings while the message is handled, so an entry does not need the
// sender's memory later; only the raw lParam is kept as it came. hasWhere and hasText tell a null
// pointer from an empty string.
void Receiver::record(UINT message, WPARAM wParam, LPARAM lParam)
{
    Received r;
    r.message = message;
    r.level = static_cast<int>(wParam);
    r.lParam = lParam;
    r.thread = GetCurrentThreadId();
    if (message == WM_CDR_LOG) {
        if (wParam == logPROGRESS) {
            r.progress = *reinterpret_cast<const CdrProgress*>(lParam);
        } else if (wParam == logFINISHED) {
            r.serial = finishedSerial_.load();
        } else if (wParam != logABORTABLE && lParam) {
            const auto* line = reinterpret_cast<const CdrLogText*>(lParam);
            r.hasWhere = line->where != nullptr;
            r.hasText = line->text != nullptr;
            r.where = line->where ? line->where : "";
            r.text = line->text ? line->text : "";
        }
    }
    std::function<void(const Received&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(r);
        // Copied so that the handler runs without the lock and may itself call received() or
        // setHandler().
        handler = handler_;
    }
    // Waiters wake before the handler runs, so a returned waitFor() does not mean that the handler
    // has finished.
    changed_.notify_all();
    if (handler)
        handler(r);
}

std::vector<Received> Receiver::received()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::string Receiver::describe()
{
    std::string out;
    for (const Received& r : received()) {
        out += std::to_string(r.message) + " " + std::to_string(r.level) + " [" + r.where + "] " + r.text
            + " (" + std::to_string(r.lParam) + ")\n";
    }
    return out;
}

// Counts over the whole list, which is not emptied between jobs: the end of a second job is
// waitFinished(2), and messages already there count at once. `pred` runs under the lock and must
// not call received(). Gives false after kPatience.
bool Receiver::waitFor(size_t count, const std::function<bool(const Received&)>& pred)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] {
        size_t n = 0;
        for (const Received& r : received_)
            if (pred(r))
                ++n;
        return n >= count;
    });
}

bool Receiver::waitFinished(size_t count)
{
    return waitFor(
        count, [](const Received& r) { return r.message == WM_CDR_LOG && r.level == logFINISHED; });
}

void Receiver::runOnWindowThread(std::function<void()> f)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::function<void()> call = [&] {
        f();
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    };
    // Only the address of `call` is posted, so this frame must stay until the call is done; hence
    // the abort on a time-out instead of a return. Calling this on the window thread itself would
    // block the loop that has to run it.
    PostThreadMessage(threadId_, kRunMessage, 0, reinterpret_cast<LPARAM>(&call));
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, kPatience, [&] { return done; })) {
        std::fprintf(stderr, "the window thread did not finish its call: deadlock\n");
        std::abort();
    }
}

void Receiver::setHandler(std::function<void(const Received&)> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

EngineThread::EngineThread(Receiver& receiver, int outputMode)
    : aspi_(noAdapters())
{
    params_.window = receiver.window();
    params_.outputMode = outputMode;
    params_.finishedSerial = &receiver.finishedSerial();
    params_.readyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The thread gets a pointer to params_, a member so that it lasts as long as this object.
    // aspi_ is already in place by now.
    handle_ = CreateThread(nullptr, 0, cdrThread, &params_, 0, &id_);
    WaitForSingleObject(params_.readyEvent, INFINITE);
    CloseHandle(params_.readyEvent);
    params_.readyEvent = nullptr;
}

EngineThread::~EngineThread()
{
    if (handle_)
        quit();
}

bool EngineThread::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostThreadMessage(id_, message, wParam, lParam);
}

// The engine signals the event passed in lParam, then the thread's own end is awaited. Success
// clears handle_, so the destructor does not quit twice; after a time-out it stays set and the
// destructor tries again.
bool EngineThread::quit()
{
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    post(WM_CDR_QUIT, 0, reinterpret_cast<LPARAM>(done));
    bool ok = WaitForSingleObject(done, DWORD(std::chrono::milliseconds(kPatience).count())) == WAIT_OBJECT_0;
    CloseHandle(done);
    if (ok) {
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    return ok;
}

JobEntry::JobEntry(std::function<int(cdrEngine*, CdrJob*)> entry)
{
    // Filled before the trampoline is installed and emptied only after it is taken out, as calling
    // an empty std::function throws.
    g_entry = std::move(entry);
    previous_ = setCdrJobEntry(entryTrampoline);
}

JobEntry::~JobEntry()
{
    setCdrJobEntry(previous_);
    g_entry = nullptr;
}

} // namespace engine_test
