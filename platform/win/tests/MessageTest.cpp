// Message queues, cross-thread SendMessage, filters, timers and the pump hooks.
#include "platform/win/windows.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Message-only windows whose procedure is a std::function, passed through CREATESTRUCT.
LRESULT CALLBACK functionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handler pointer comes with the creation data and has to be stored before later messages
    // can find it. This message never reaches the handler, and returning FALSE would cancel the
    // creation.
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return TRUE;
    }
    // The window keeps a pointer to the caller's std::function, not a copy. The function must
    // therefore outlive the window, and assigning a new one to it changes the behaviour of a
    // window that already exists. An empty function leaves everything to DefWindowProc.
    auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (handler && *handler)
        return (*handler)(hwnd, message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Creates a message-only window owned by the calling thread. The class is registered once, by the
// initialiser of a static local, which C++ runs a single time even if several threads arrive
// together. The result is null if the handler refuses WM_CREATE.
HWND makeWindow(Handler* handler)
{
    static const ATOM atom = [] {
        WNDCLASS wc {};
        wc.lpfnWndProc = functionProc;
        wc.lpszClassName = "SuiteTestWindow";
        return RegisterClass(&wc);
    }();
    EXPECT_NE(atom, 0);
    return CreateWindowEx(0, "SuiteTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, handler);
}

// A thread that owns one window and runs a GetMessage loop until WM_QUIT.
class WindowThread
{
public:
    explicit WindowThread(Handler handler)
        : handler_(std::move(handler))
    {
        // The constructor returns only after the thread has stored its id and window, so both
        // accessors can be read without a lock.
        HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        // Started in the body rather than the initialiser list: `hwnd_` and `threadId_` are
        // declared after `thread_`, and their initialisers could otherwise overwrite what the
        // thread has stored.
        thread_ = std::thread([this, ready] {
            threadId_ = GetCurrentThreadId();
            hwnd_ = makeWindow(&handler_);
            SetEvent(ready);
            MSG msg;
            // GetMessage gives 0 for WM_QUIT and -1 for an error, so the test has to be for
            // greater than 0.
            while (GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
        });
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~WindowThread()
    {
        // WM_QUIT ends the loop. The join must come before the members go, because the thread uses
        // `handler_` and destroying a joinable std::thread ends the program.
        PostThreadMessage(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    DWORD threadId() const { return threadId_; }

private:
    Handler handler_;
    std::thread thread_;
    HWND hwnd_ = nullptr;
    DWORD threadId_ = 0;
};

// Passed by address in lParam: the receiver reads `in` and `text` and writes `out` straight into
// the sender's variable.
struct Record {
    int in;
    char text[32];
    int out;
};

TEST(SendMessage, CrossThreadRecordIsValidDuringTheCall)
{
    DWORD handledOn = 0;
    WindowThread receiver([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_USER + 1)
            return 0;
        handledOn = GetCurrentThreadId();
        auto* r = reinterpret_cast<Record*>(lParam);
        // With i = 10, `out` becomes 10 * 2 + 3 = 23, while the return value is 41 + 1 = 42 in
        // every round. So both ways back to the sender are checked.
        r->out = r->in * 2 + static_cast<int>(std::string(r->text).size());
        return static_cast<LRESULT>(wParam) + 1;
    });
    for (int i = 0; i < 50; ++i) {
        Record r { i, "abc", 0 };
        EXPECT_EQ(SendMessage(receiver.hwnd(), WM_USER + 1, 41, reinterpret_cast<LPARAM>(&r)), 42);
        EXPECT_EQ(r.out, i * 2 + 3);
    }
    EXPECT_EQ(handledOn, receiver.threadId());
    EXPECT_FALSE(InSendMessage());
}

TEST(SendMessage, SameThreadCallsTheProcedureDirectly)
{
    // Starts as true so that the check below also fails if the handler never runs.
    bool inSend = true;
    Handler h = [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER)
            inSend = InSendMessage();
        return message == WM_USER ? 7 : 0;
    };
    HWND w = makeWindow(&h);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);
    EXPECT_FALSE(inSend);
    DestroyWindow(w);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessage, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    // Main owns `mine`; the worker owns `theirs`. Both send at the same moment, and the
    // worker's handler also sends back to main while main is blocked sending to it.
    std::atomic<int> mineHandled { 0 };
    // Answers ten times wParam. Main sends 1 to the worker, whose handler sends 2 back here, gets
    // 20 and returns 21. The worker's own send of 5 gets 50.
    Handler mineHandler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_APP)
            return 0;
        ++mineHandled;
        return static_cast<LRESULT>(wParam) * 10;
    };
    HWND mine = makeWindow(&mineHandler);

    HWND theirs = nullptr;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    LRESULT workerGot = 0;
    Handler theirHandler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_APP)
            return 0;
        return SendMessage(mine, WM_APP, wParam + 1, 0) + 1; // back to the blocked sender
    };
    std::thread worker([&] {
        theirs = makeWindow(&theirHandler);
        SetEvent(ready);
        WaitForSingleObject(go, INFINITE);
        workerGot = SendMessage(mine, WM_APP, 5, 0); // main is sending to us meanwhile
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            DispatchMessage(&msg);
    });
    WaitForSingleObject(ready, INFINITE);
    SetEvent(go);
    EXPECT_EQ(SendMessage(theirs, WM_APP, 1, 0), 21);
    // The worker's own send finishes once main handles it (here, or while main was blocked).
    MSG msg;
    // Two sends must arrive: the one from the worker's handler and the worker's own. The second
    // may still be waiting once main has its answer, and PeekMessage delivers waiting sends even
    // when it returns FALSE. The wait of 10 ms keeps the loop from spinning.
    while (mineHandled.load() < 2)
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) == FALSE)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    // The thread id is looked up while the window still exists, since the window goes when the
    // worker ends.
    DWORD workerId = GetWindowThreadProcessId(theirs, nullptr);
    PostThreadMessage(workerId, WM_QUIT, 0, 0);
    worker.join();
    EXPECT_EQ(workerGot, 50);
    EXPECT_FALSE(IsWindow(theirs)); // destroyed with its thread
    CloseHandle(ready);
    CloseHandle(go);
    DestroyWindow(mine);
}

TEST(SendMessage, SenderIsReleasedWhenTheReceiverEnds)
{
    HWND target = nullptr;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE sent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Handler h;
    std::thread owner([&] {
        target = makeWindow(&h);
        SetEvent(ready);
        // Ends without ever reading its queue.
        WaitForSingleObject(sent, INFINITE);
    });
    WaitForSingleObject(ready, INFINITE);
    std::thread sender([&] { EXPECT_EQ(SendMessage(target, WM_USER, 0, 0), 0); });
    // Gives the sender time to queue its message while the owner is still alive. If it is slower
    // than that, the window is already gone and the send returns 0 as well, so the check does not
    // depend on the timing.
    Sleep(20);
    SetEvent(sent);
    owner.join();
    sender.join();
    CloseHandle(ready);
    CloseHandle(sent);
}

TEST(PostMessage, OrderIsKeptAndFiltersLeaveOtherMessagesQueued)
{
    Handler h;
    HWND w = makeWindow(&h);
    DWORD self = GetCurrentThreadId();
    PostMessage(w, WM_USER + 1, 1, 0);
    PostThreadMessage(self, WM_USER + 5, 2, 0);
    PostMessage(w, WM_APP, 3, 0);
    PostThreadMessage(self, WM_USER + 5, 4, 0);
    // The quit request must not overtake the messages posted before it; its exit code 9 arrives as
    // wParam in the last step.
    PostQuitMessage(9);

    MSG m;
    struct Step {
        HWND filter;
        UINT min, max;
        UINT message;
        WPARAM wParam;
    };
    // Each step removes what it finds, so the rows depend on their order. The fourth gets the
    // oldest message only because the first three left it queued.
    const Step steps[] = {
        { nullptr, WM_USER + 5, WM_USER + 5, WM_USER + 5, 2 }, // range: skips the older one
        { (HWND)-1, 0, 0, WM_USER + 5, 4 }, // thread messages only
        { w, WM_APP, WM_APP + 10, WM_APP, 3 }, // window and range
        { nullptr, 0, 0, WM_USER + 1, 1 }, // what is left, in order
        { nullptr, WM_USER, WM_USER, WM_QUIT, 9 }, // WM_QUIT passes any filter
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        ASSERT_TRUE(PeekMessage(&m, s.filter, s.min, s.max, PM_REMOVE));
        EXPECT_EQ(m.message, s.message);
        EXPECT_EQ(m.wParam, s.wParam);
    }
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // A filter on a window that does not exist gives -1, which is neither a message nor a quit.
    EXPECT_EQ(GetMessage(&m, (HWND)0x1234, 0, 0), -1);
    DestroyWindow(w);
}

TEST(PostMessage, ManyMessagesFromAnotherThreadArriveInOrder)
{
    Handler h;
    HWND w = makeWindow(&h);
    // Two message numbers alternate, so a queue that kept order only within one number would fail.
    // The index travels in wParam, and WM_USER + 2 marks the end.
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i)
            PostMessage(w, (i % 2) ? WM_USER : WM_APP, static_cast<WPARAM>(i), 0);
        PostMessage(w, WM_USER + 2, 0, 0);
    });
    std::vector<WPARAM> got;
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != WM_USER + 2)
        got.push_back(m.wParam);
    producer.join();
    // The count is checked as well as the order, so a lost message at the end of the run is
    // noticed too.
    ASSERT_EQ(got.size(), 2000u);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], i);
    DestroyWindow(w);
}

TEST(Queue, ExistsOnlyAfterTheThreadFirstLooksAtIt)
{
    HANDLE noQueue = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE queued = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE posted = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    MSG received {};
    DWORD id = 0;
    // The events force the order: the thread reports its id, main's post fails, the thread creates
    // its queue, and main's second post succeeds.
    std::thread t([&] {
        id = GetCurrentThreadId();
        SetEvent(noQueue);
        WaitForSingleObject(posted, INFINITE);
        MSG m;
        PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // creates the queue
        SetEvent(queued);
        // Must return the second post. Had the refused WM_USER been kept after all, it would come
        // out here first.
        GetMessage(&received, nullptr, 0, 0);
    });
    WaitForSingleObject(noQueue, INFINITE);
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 1, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_THREAD_ID);
    SetEvent(posted);
    WaitForSingleObject(queued, INFINITE);
    EXPECT_TRUE(PostThreadMessage(id, WM_USER + 3, 2, 0));
    // `received` is written by the thread, so it is read only after the join.
    t.join();
    EXPECT_EQ(received.message, (UINT)WM_USER + 3);
    EXPECT_EQ(received.hwnd, nullptr);
    for (HANDLE h : { noQueue, queued, posted })
        CloseHandle(h);
}

TEST(Queue, WaitMessageSleepsWhileOnlyOldMessagesAreQueued)
{
    // The engine's loop: take messages of one range, wait for new ones otherwise.
    std::atomic<int> rounds { 0 };
    DWORD id = 0;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread loop([&] {
        id = GetCurrentThreadId();
        MSG m;
        // Creates the queue first, because posting to a thread without one fails, even from the
        // thread itself.
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
        PostThreadMessage(id, WM_APP, 0, 0); // outside the range, stays queued
        SetEvent(ready);
        for (;;) {
            ++rounds;
            if (PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) {
                if (m.message == WM_USER + 1)
                    break;
                continue;
            }
            // The peek above has already looked past WM_APP, so that message no longer counts as
            // new and must not end the wait. If it did, the loop would spin.
            WaitMessage();
        }
        EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, (UINT)WM_APP);
    });
    WaitForSingleObject(ready, INFINITE);
    // Time in which a spinning loop would run up far more rounds. A sleeping one needs about two,
    // one before the wait and one after the wake-up, so the limit of 4 leaves a little room.
    Sleep(50);
    PostThreadMessage(id, WM_USER + 1, 0, 0);
    loop.join();
    EXPECT_LE(rounds.load(), 4);
    CloseHandle(ready);
}

TEST(RegisterWindowMessage, SameNameSameNumberAcrossThreads)
{
    // The names differ only in case and must give one number, in any thread. Registered numbers
    // lie between 0xC000 and 0xFFFF, and an empty name gives 0.
    UINT a = RegisterWindowMessage("vqVCDxBuild_Selvarin_Finished");
    UINT b = 0;
    std::thread([&] { b = RegisterWindowMessage("VQVCDXBUILD_SELVARIN_FINISHED"); }).join();
    UINT c = RegisterWindowMessage("another");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(Window, CreationAndDestructionMessagesInOrder)
{
    std::vector<std::string> seen;
    Handler parentHandler, childHandler;
    // Created while its handler is still empty, so its creation messages are not recorded. The
    // assignment below takes effect because the window holds the address of `parentHandler`.
    HWND parent = makeWindow(&parentHandler);
    parentHandler = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_DESTROY)
            seen.push_back("parent destroy");
        if (m == WM_NCDESTROY)
            seen.push_back("parent ncdestroy");
        return 0;
    };
    childHandler = [&](HWND, UINT m, WPARAM, LPARAM lParam) -> LRESULT {
        // Also checks that the creation parameter arrives unchanged in WM_CREATE.
        if (m == WM_CREATE && reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams == &childHandler)
            seen.push_back("child create");
        if (m == WM_DESTROY)
            seen.push_back("child destroy");
        return 0;
    };
    HWND child
        = CreateWindowEx(0, "SuiteTestWindow", "", 0, 0, 0, 0, 0, parent, nullptr, nullptr, &childHandler);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(IsChild(parent, child));
    // The timer and the posted message are there to be cleaned up: destroying the parent must
    // remove both along with the child, as checked at the end.
    SetTimer(child, 1, 100, nullptr);
    PostMessage(child, WM_USER, 0, 0);

    std::thread([&] {
        EXPECT_FALSE(DestroyWindow(parent)); // only its own thread may
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    }).join();
    EXPECT_TRUE(DestroyWindow(parent));
    // WM_DESTROY goes to the parent before its children, while WM_NCDESTROY reaches the parent
    // only after the child has been destroyed.
    const std::vector<std::string> expected { "child create", "parent destroy", "child destroy",
        "parent ncdestroy" };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)); // its posted message went with it
    EXPECT_FALSE(KillTimer(child, 1));

    // Answering WM_CREATE with -1 cancels the creation, so the caller gets null instead of a
    // window.
    Handler refuse
        = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_CREATE ? -1 : 0; };
    EXPECT_EQ(makeWindow(&refuse), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(Window, RegistryCarriesTheGuiObjectAndDefaultProcedure)
{
    int widget = 0;
    // Registers a window without a class or CreateWindowEx. `proc` hands everything to
    // DefWindowProc, which has to end up in `defProc`: the 0x80 below can only come from there.
    platform::WindowRegistration reg;
    reg.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
    reg.defProc = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == WM_GETDLGCODE ? 0x80 : 0; };
    reg.object = &widget;
    reg.extraBytes = 16;
    HWND w = platform::RegisterWindow(reg);
    EXPECT_EQ(platform::GetWindowObject(w), &widget);
    EXPECT_EQ(SendMessage(w, WM_GETDLGCODE, 0, 0), 0x80);
    // Setting a value returns the previous one, 0 in fresh extra bytes.
    EXPECT_EQ(SetWindowLongPtr(w, 0, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 0), 1234);
    // On a 64-bit build the value takes 8 bytes, so from offset 12 it would end at 20, past the 16
    // that were reserved.
    EXPECT_EQ(GetWindowLongPtr(w, 12), 0); // beyond the extra bytes
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(w, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    platform::UnregisterWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(platform::GetWindowObject(w), nullptr);
}

// A timer procedure is a plain function pointer and cannot capture anything, so it records ids in
// a static list. A test has to clear the list before relying on it.
struct TimerLog {
    static inline std::vector<UINT_PTR> fired;
    static void CALLBACK proc(HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); }
};

TEST(Timer, WindowAndThreadTimersFollowTheClockOneAtATime)
{
    platform::FakeClock clock;
    int ticks = 0;
    Handler h = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_TIMER)
            ++ticks;
        return 0;
    };
    HWND w = makeWindow(&h);
    // A window timer keeps the id it is given. A timer without a window gets a new id, which must
    // be kept from the return value to kill it later.
    EXPECT_EQ(SetTimer(w, 7, 1000, nullptr), 7u);
    TimerLog::fired.clear();
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 200, TimerLog::proc);
    EXPECT_NE(threadTimer, 0u);

    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // The 1000 ms timer has missed five periods and the 200 ms timer twenty-five, yet two messages
    // come out in all. One reaches the window's handler and the other TimerLog::proc.
    clock.advance(5000); // long overdue: still one WM_TIMER per timer
    int got = 0;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&m);
        ++got;
    }
    EXPECT_EQ(got, 2);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(TimerLog::fired, std::vector<UINT_PTR> { threadTimer });

    // GetMessage sleeps until the next timer is due; the clock moves from another thread.
    std::thread mover([&] {
        for (int i = 0; i < 5; ++i)
            Sleep(400);
    });
    // The window filter keeps out the thread timer, which falls due sooner. The mover's five
    // sleeps of 400 ms add up to 2000 ms, enough to reach the 1000 ms period.
    ASSERT_TRUE(GetMessage(&m, w, WM_TIMER, WM_TIMER));
    EXPECT_EQ(m.wParam, 7u);
    mover.join();

    // A forged WM_TIMER never calls an unregistered procedure.
    MSG forged = m;
    forged.hwnd = nullptr;
    forged.lParam = reinterpret_cast<LPARAM>(&TimerLog::proc) + 1;
    DispatchMessage(&forged);

    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(KillTimer(w, 7));
    // Ten seconds would make both timers due if either were still alive.
    clock.advance(10000);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

TEST(Pump, HookWakesTheOwnerAndThePumpDeliversSentAndPostedMessages)
{
    // The test thread plays the GUI thread of a foreign event loop: it sleeps on `wake`
    // until the hook fires, then pumps.
    HANDLE wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> hookCalls { 0 };
    // The hook runs on whichever thread queues the message, here also the engine thread, hence the
    // atomic counter. `wake` resets itself after one wait, so several calls may merge into one
    // wake-up and each pump has to deliver all that is waiting.
    platform::SetThreadWakeHook([&] {
        ++hookCalls;
        SetEvent(wake);
    });
    std::vector<std::string> order;
    Handler h = [&](HWND, UINT m, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (m == WM_USER) {
            order.push_back(std::string("sent ") + reinterpret_cast<const char*>(lParam));
            return 99;
        }
        if (m == WM_APP) {
            order.push_back("posted " + std::to_string(wParam));
            if (wParam == 1) {
                // A modal loop inside a handler keeps delivering.
                while (order.size() < 3) {
                    // Waits at most 50 ms, not for ever: the wake-up for the remaining messages
                    // may already have been used up by the wait that led to this handler.
                    WaitForSingleObject(wake, 50);
                    platform::PumpWaitingMessages();
                }
            }
        }
        return 0;
    };
    HWND gui = makeWindow(&h);

    LRESULT answer = 0;
    std::thread engine([&] {
        PostMessage(gui, WM_APP, 1, 0);
        PostMessage(gui, WM_APP, 2, 0);
        const char text[] = "line"; // lives on this stack only during the send
        // Returns only after the handler has run, so the pointer to `text` stays valid for as long
        // as the handler uses it.
        answer = SendMessage(gui, WM_USER, 0, reinterpret_cast<LPARAM>(text));
        PostQuitMessage(0); // on this thread: not the GUI's business
    });
    platform::PumpResult r;
    // One pass may be enough, since the handler for message 1 pumps by itself until all three
    // entries are there.
    while (order.size() < 3) {
        WaitForSingleObject(wake, INFINITE);
        r = platform::PumpWaitingMessages();
    }
    engine.join();
    EXPECT_GE(hookCalls.load(), 1);
    EXPECT_EQ(answer, 99);
    ASSERT_EQ(order.size(), 3u);
    // Sent messages go before posted ones; posted ones keep their order.
    auto at = [&](const std::string& s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    EXPECT_LT(at("posted 1"), at("posted 2"));
    EXPECT_LT(at("sent line"), 3);
    EXPECT_FALSE(r.quit);

    PostQuitMessage(3);
    PostMessage(gui, WM_APP, 5, 0);
    // The pump reports the quit but leaves WM_QUIT in the queue, so an outer loop can still take
    // it together with its exit code 3.
    r = platform::PumpWaitingMessages();
    EXPECT_TRUE(r.quit);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);

    // The hook refers to `hookCalls` and `wake`, so it has to be removed before the event is
    // closed and the locals go.
    platform::SetThreadWakeHook(nullptr);
    DestroyWindow(gui);
    CloseHandle(wake);
}

TEST(Pump, ReportsWhenTheNextTimerIsDue)
{
    platform::FakeClock clock;
    int ticks = 0;
    Handler h = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        ticks += m == WM_TIMER;
        return 0;
    };
    HWND w = makeWindow(&h);
    int hookCalls = 0;
    // A plain counter is enough because the timer is set and the clock is moved on this same
    // thread.
    platform::SetThreadWakeHook([&] { ++hookCalls; });
    SetTimer(w, 1, 250, nullptr);
    // Setting a timer must wake the owner, whose current sleep may be longer than the new timer
    // allows.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(platform::PumpWaitingMessages().msToNextTimer, 250u);
    // 300 ms is past the 250 ms period, so the timer falls due and the hook is called again.
    clock.advance(300);
    EXPECT_EQ(hookCalls, 2);
    platform::PumpResult r = platform::PumpWaitingMessages();
    EXPECT_EQ(ticks, 1);
    // The next period counts from the late delivery at 300 ms, so 250 ms remain. A fixed schedule,
    // due at 500 ms, would leave 200.
    EXPECT_EQ(r.msToNextTimer, 250u);
    KillTimer(w, 1);
    // With no timer left the owner may sleep until a message arrives.
    EXPECT_EQ(platform::PumpWaitingMessages().msToNextTimer, INFINITE);
    platform::SetThreadWakeHook(nullptr);
    DestroyWindow(w);
}

} // namespace
