/*
 * Runs the engine on a thread of its own and exchanges messages with it: jobs and scans are posted
 * to that thread, and its answers come to a message-only window on the creating thread. run and
 * scanDrives block their caller in waitFor, which lets sent messages through but dispatches no
 * posted ones. Jobs are told apart by serial number alone, so the count in post must keep step
 * with the engine's own.
 */
#include "writer/drive/WriterEngine.h"

namespace writer
{

namespace
{

constexpr const char* kWindowClass = "WriterEngineWindow";
constexpr UINT kDrainMessage = WM_APP + 54;
constexpr UINT kPreparedMessage = WM_APP + 55;
constexpr UINT kFinishMessage = WM_APP + 56;

void registerWindowClass(WNDPROC proc)
{
    // A second engine in the process finds the class already registered and shares it.
    WNDCLASS existing {};
    if (GetClassInfo(nullptr, kWindowClass, &existing))
        return;
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kWindowClass;
    RegisterClass(&wc);
}

} // namespace

WriterEngine::WriterEngine()
{
    registerWindowClass(windowProc);
    window_ = CreateWindowEx(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Until this is set, windowProc finds no object and leaves messages to DefWindowProc.
    SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    wake_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    params_.window = window_;
    params_.outputMode = 0;
    params_.finishedSerial = &finishedSerial_;
    params_.readyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, cdrThread, &params_, 0, &threadId_);
    // A message posted to a thread without a message queue is lost, so the constructor waits for
    // the ready event. If no thread was created, nothing would signal it and the wait would never
    // end.
    if (thread_)
        WaitForSingleObject(params_.readyEvent, INFINITE);
    CloseHandle(params_.readyEvent);
    params_.readyEvent = nullptr;
}

WriterEngine::~WriterEngine()
{
    if (thread_)
        stopCdrThread(thread_, threadId_);
    // Messages sent while the window is destroyed then no longer reach this object.
    SetWindowLongPtr(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (scanReply_)
        freeDeviceList(scanReply_);
    CloseHandle(wake_);
}

int WriterEngine::post(CdrJob* job)
{
    PostThreadMessage(threadId_, WM_CDR_RUN_JOB, 0, reinterpret_cast<LPARAM>(job));
    return ++posted_;
}

int WriterEngine::run(CdrJob* job)
{
    // The finished notice is handled on this thread inside waitFor, so even a job that ends at
    // once cannot be missed before these fields are set.
    waitingFor_ = post(job);
    waitDone_ = false;
    waitFor([this] { return waitDone_; });
    waitingFor_ = 0;
    return waitResult_;
}

CdrDeviceInfo* WriterEngine::scanDrives()
{
    scanReplied_ = false;
    PostThreadMessage(threadId_, WM_CDR_SCAN_DEVICES, 0, 0);
    waitFor(
        [this] {
            // The answer is posted: take it from the queue without dispatching anything else.
            MSG msg;
            if (PeekMessage(&msg, window_, WM_CDR_REPLY, WM_CDR_REPLY, PM_REMOVE)) {
                if (msg.wParam == 4) {
                    scanReply_ = reinterpret_cast<CdrDeviceInfo*>(msg.lParam);
                    scanReplied_ = true;
                }
            }
            return scanReplied_;
        },
        QS_POSTMESSAGE);
    CdrDeviceInfo* list = scanReply_;
    scanReply_ = nullptr;
    return list;
}

void WriterEngine::postPrepared()
{
    PostMessage(window_, kPreparedMessage, 0, 0);
}

void WriterEngine::postFinish()
{
    PostMessage(window_, kFinishMessage, 0, 0);
}

void WriterEngine::postDrain()
{
    PostMessage(window_, kDrainMessage, 0, 0);
}

void WriterEngine::waitFor(const std::function<bool()>& done, DWORD wakeMask)
{
    while (!done()) {
        // A result of WAIT_OBJECT_0 is the wake event, and one more is a message; either way
        // `done` is asked again.
        DWORD r = MsgWaitForMultipleObjects(1, &wake_, FALSE, INFINITE, QS_SENDMESSAGE | wakeMask);
        if (r == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // handles the sent messages
        }
    }
}

LRESULT CALLBACK WriterEngine::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<WriterEngine*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (self && message == WM_CDR_LOG)
        return self->handle(message, wParam, lParam);
    if (self && message == kPreparedMessage) {
        if (self->onPrepared)
            self->onPrepared();
        return 0;
    }
    if (self && message == kFinishMessage) {
        if (self->onFinish)
            self->onFinish();
        return 0;
    }
    if (self && message == kDrainMessage) {
        // The handler of the event may destroy the engine with the control: a copy runs.
        if (std::function<void()> drain = self->onDrain)
            drain();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT WriterEngine::handle(UINT, WPARAM wParam, LPARAM lParam)
{
    if (int(wParam) == logFINISHED) {
        const int serial = finishedSerial_.load();
        const int result = int(lParam);
        // Serials start at 1, so the 0 that run leaves in waitingFor_ matches no job.
        if (serial == waitingFor_) {
            waitResult_ = result;
            waitDone_ = true;
            SetEvent(wake_);
        }
        if (onFinished)
            onFinished(serial, result);
        return 0;
    }
    if (onReport)
        onReport(int(wParam), lParam);
    return 0;
}

} // namespace writer
