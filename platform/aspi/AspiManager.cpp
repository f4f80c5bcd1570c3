/*
 * Carries out ASPI request blocks against the targets of the adapters. send() picks a handler by
 * command code; a SCSI command is checked, copied into a Request and run on the caller's thread or
 * posted to the target's Worker, and either way complete() writes the outcome into the caller's
 * block. Unfinished requests wait in pending_, where abort() finds them. The manager's mutex
 * guards pending_, workers_ and the abandoned flags; it may be held while a worker's own mutex is
 * taken, but not the other way round.
 */
#include "platform/aspi/AspiManager.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

namespace aspi
{

namespace
{

DiagnosticSink g_sink = nullptr;

// Callers of this fill the other fields of a block first and store the status last, so a thread
// that reads the new status with acquire ordering also sees those fields.
void storeStatus(BYTE* field, BYTE value)
{
    // The caller may poll the status without waiting for its event.
    __atomic_store_n(field, value, __ATOMIC_RELEASE);
}

// Pads with spaces and writes no terminating zero: "ASPI for Linux" (14 characters) in a 16-byte
// field ends in two spaces. Longer text is cut at the field's size.
void copyText(BYTE* field, size_t size, const std::string& text)
{
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

} // namespace

void diagnostic(const std::string& text)
{
    if (g_sink)
        g_sink(text);
    else
        std::fprintf(stderr, "aspi: %s\n", text.c_str());
}

DiagnosticSink setDiagnosticSink(DiagnosticSink sink)
{
    DiagnosticSink previous = g_sink;
    g_sink = sink;
    return previous;
}

// Shared between pending_ and the worker's queue, so an aborted request lives on after leaving
// pending_ until the worker has let go of it.
struct Manager::Request {
    SRB_ExecSCSICmd* srb = nullptr; // the caller's block: written only under the lock, never once abandoned
    std::shared_ptr<Target> target;
    ScsiCommand command;
    // The target works on this copy instead of the caller's buffer, so a command still running
    // after an abort cannot reach memory the caller has taken back.
    std::vector<uint8_t> bounce; // data of worker requests
    bool abandoned = false;
    bool onWorker = false;
};

// Runs the commands of one target that may block, one at a time, so that the caller can
// give up on a command (time-out and abort) while the hardware still holds it.
class Manager::Worker
{
public:
    explicit Worker(Manager& manager)
        : manager_(manager)
        , thread_([this] { run(); })
    {
    }
    // The join waits for the command in progress and for the queue to drain.
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void post(std::shared_ptr<Request> request)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(request));
        }
        cv_.notify_all();
    }

private:
    void run()
    {
        for (;;) {
            std::shared_ptr<Request> request;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                // An empty queue here means stop_ was set. With requests still queued the loop
                // goes on after a stop and takes each of them out first.
                if (queue_.empty())
                    return;
                request = std::move(queue_.front());
                queue_.pop_front();
            }
            bool skip;
            {
                // A request aborted while it was still queued never reaches the target.
                std::lock_guard<std::mutex> lock(manager_.mutex_);
                skip = request->abandoned;
            }
            // Runs with neither mutex held, so send() and abort() keep working while the hardware
            // blocks.
            if (!skip)
                request->target->execute(request->command);
            HANDLE event = nullptr;
            {
                std::lock_guard<std::mutex> lock(manager_.mutex_);
                // Checked again because the abort may have come during execute(); the result is
                // then dropped and no event is signalled.
                if (!request->abandoned) {
                    manager_.complete(request);
                    if (request->srb->SRB_Flags & SRB_EVENT_NOTIFY)
                        event = request->srb->SRB_PostProc;
                }
            }
            // Signalled after unlocking, so the woken caller can send its next command without
            // waiting for this thread to release the mutex.
            if (event && manager_.notifier_)
                manager_.notifier_(event);
        }
    }

    Manager& manager_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<Request>> queue_;
    bool stop_ = false;
    // Declared last so that the mutex, condition variable, queue and stop flag exist before run()
    // starts using them.
    std::thread thread_;
};

Manager::Manager(std::vector<Adapter> adapters)
    : adapters_(std::move(adapters))
{
}

Manager::~Manager()
{
    std::map<Target*, std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& r : pending_)
            r->abandoned = true;
        pending_.clear();
        // The workers are moved out so that they are joined without the lock: run() takes the
        // manager's mutex, and joining while holding it would deadlock.
        workers.swap(workers_);
    }
    workers.clear(); // joins; their requests are abandoned
}

void Manager::setNotifier(Notifier notifier)
{
    notifier_ = notifier;
}

// The count goes in the low byte and the status in the byte above: two adapters give 0x0102. The
// limit of 255 keeps the count from spilling into the status.
DWORD Manager::supportInfo() const
{
    int count = std::min<int>(static_cast<int>(adapters_.size()), 255);
    if (count == 0)
        return SS_NO_ADAPTERS << 8;
    return SS_COMP << 8 | count;
}

// Gives null for a bus out of range as well as for an address without a device. It needs no lock
// because adapters_ does not change after construction.
std::shared_ptr<Target> Manager::target(int bus, int target, int lun) const
{
    if (bus < 0 || bus >= adapterCount())
        return nullptr;
    auto it = adapters_[bus].targets.find({ target, lun });
    return it == adapters_[bus].targets.end() ? nullptr : it->second;
}

DWORD Manager::send(SRB_Header* srb)
{
    if (!srb)
        return SS_INVALID_SRB;
    switch (srb->SRB_Cmd) {
    case SC_HA_INQUIRY:
        return inquiry(reinterpret_cast<SRB_HAInquiry*>(srb));
    case SC_GET_DEV_TYPE:
        return deviceType(reinterpret_cast<SRB_GDEVBlock*>(srb));
    case SC_EXEC_SCSI_CMD:
        return execute(reinterpret_cast<SRB_ExecSCSICmd*>(srb));
    case SC_ABORT_SRB:
        return abort(reinterpret_cast<SRB_Abort*>(srb));
    case SC_GETSET_TIMEOUTS:
        return timeouts(reinterpret_cast<SRB_GetSetTimeouts*>(srb));
    // Accepted without any action, on the targets or on the adapter list.
    case SC_RESET_DEV:
    case SC_RESCAN_SCSI_BUS:
        storeStatus(&srb->SRB_Status, SS_COMP);
        return SS_COMP;
    default:
        storeStatus(&srb->SRB_Status, SS_INVALID_CMD);
        return SS_INVALID_CMD;
    }
}

DWORD Manager::inquiry(SRB_HAInquiry* srb)
{
    // Filled in before the adapter number is checked, so a caller learns the count even from a
    // request that fails.
    srb->HA_Count = static_cast<BYTE>(std::min<int>(adapterCount(), 255));
    if (srb->SRB_HaId >= adapterCount()) {
        storeStatus(&srb->SRB_Status, SS_INVALID_HA);
        return SS_INVALID_HA;
    }
    srb->HA_SCSI_ID = 7;
    copyText(srb->HA_ManagerId, sizeof srb->HA_ManagerId, "ASPI for Linux");
    copyText(srb->HA_Identifier, sizeof srb->HA_Identifier, adapters_[srb->SRB_HaId].identifier);
    std::memset(srb->HA_Unique, 0, sizeof srb->HA_Unique);
    srb->HA_Unique[0] = 0x03; // buffer alignment mask (4 bytes)
    srb->HA_Unique[3] = 16; // targets per adapter
    DWORD maxTransfer = kMaxTransfer;
    std::memcpy(srb->HA_Unique + 4, &maxTransfer, 4);
    storeStatus(&srb->SRB_Status, SS_COMP);
    return SS_COMP;
}

DWORD Manager::deviceType(SRB_GDEVBlock* srb)
{
    auto t = target(srb->SRB_HaId, srb->SRB_Target, srb->SRB_Lun);
    if (!t) {
        BYTE status = srb->SRB_HaId >= adapterCount() ? SS_INVALID_HA : SS_NO_DEVICE;
        storeStatus(&srb->SRB_Status, status);
        return status;
    }
    srb->SRB_DeviceType = static_cast<BYTE>(t->deviceType());
    storeStatus(&srb->SRB_Status, SS_COMP);
    return SS_COMP;
}

DWORD Manager::execute(SRB_ExecSCSICmd* srb)
{
    auto fail = [srb](BYTE status) {
        storeStatus(&srb->SRB_Status, status);
        return DWORD(status);
    };
    if (srb->SRB_HaId >= adapterCount())
        return fail(SS_INVALID_HA);
    auto t = target(srb->SRB_HaId, srb->SRB_Target, srb->SRB_Lun);
    if (!t)
        return fail(SS_NO_DEVICE);
    bool in = srb->SRB_Flags & SRB_DIR_IN, out = srb->SRB_Flags & SRB_DIR_OUT;
    // The limit of 16 is the size of ScsiCommand::cdb, into which the command bytes are copied
    // below.
    if (srb->SRB_CDBLen == 0 || srb->SRB_CDBLen > 16 || (in && out)
        || (srb->SRB_BufLen > 0 && !srb->SRB_BufPointer))
        return fail(SS_INVALID_SRB);
    if (srb->SRB_BufLen > kMaxTransfer)
        return fail(SS_BUFFER_TO_BIG);

    auto request = std::make_shared<Request>();
    request->srb = srb;
    request->target = t;
    ScsiCommand& c = request->command;
    std::memcpy(c.cdb, srb->CDBByte, srb->SRB_CDBLen);
    c.cdbLength = srb->SRB_CDBLen;
    c.dataLength = srb->SRB_BufLen;
    // Without data the direction is None whatever the flags say; data with neither flag set counts
    // as In.
    c.direction = srb->SRB_BufLen == 0 ? ScsiCommand::None : out ? ScsiCommand::Out : ScsiCommand::In;
    srb->SRB_HaStat = 0;
    srb->SRB_TargStat = 0;
    // Must come before the request is posted, or it could overwrite the final status stored by the
    // worker.
    storeStatus(&srb->SRB_Status, SS_PENDING);

    if (t->runsOnWorker()) {
        request->onWorker = true;
        request->bounce.assign(srb->SRB_BufLen, 0);
        if (c.direction == ScsiCommand::Out)
            std::memcpy(request->bounce.data(), srb->SRB_BufPointer, srb->SRB_BufLen);
        c.data = request->bounce.data();
        // The request enters pending_ before the worker can see it, so abort() can find it from
        // the moment it is queued.
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(request);
        workerFor(t).post(request);
        return SS_PENDING;
    }

    // On the caller's thread the target uses the caller's buffer directly; no bounce copy is
    // needed.
    c.data = srb->SRB_BufPointer;
    if (!t->execute(c)) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(request); // completes only through an abort
        return SS_PENDING;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        complete(request);
    }
    notify(srb);
    return srb->SRB_Status;
}

// Turns the target's outcome into ASPI status. The caller holds the lock and has made sure the
// request is not abandoned, since this writes to the caller's block and buffer.
void Manager::complete(const std::shared_ptr<Request>& request)
{
    SRB_ExecSCSICmd* srb = request->srb;
    const ScsiCommand& c = request->command;
    // The whole bounce buffer is copied. It started zeroed, so bytes the target left untouched
    // arrive as zeros.
    if (request->onWorker && c.direction == ScsiCommand::In)
        std::memcpy(srb->SRB_BufPointer, request->bounce.data(), request->bounce.size());
    srb->SRB_HaStat = c.hostStatus;
    srb->SRB_TargStat = c.targetStatus;
    std::memset(srb->SenseArea, 0, sizeof srb->SenseArea);
    BYTE status = c.srbStatus;
    // A command that was carried out can still have failed on the device: CHECK CONDITION is 0x02,
    // and 0x02 & 0x3E is not zero, so it becomes SS_ERR. CONDITION MET also has a bit in the mask
    // but reports success.
    if (status == SS_COMP && (c.targetStatus & 0x3E) != 0 && c.targetStatus != STATUS_CONDMET)
        status = SS_ERR;
    // A data overrun or underrun alone is no error; the caller still finds it in SRB_HaStat.
    if (status == SS_COMP && c.hostStatus != HASTAT_OK && c.hostStatus != HASTAT_DO_DU)
        status = SS_ERR;
    if (c.targetStatus == STATUS_CHKCOND && c.senseLength > 0) {
        // The smallest of the three lengths wins: 18 bytes from the target with an SRB_SenseLen of
        // 8 copies 8.
        int n = std::min<int>({ c.senseLength, srb->SRB_SenseLen, SENSE_LEN });
        std::memcpy(srb->SenseArea, c.sense, n);
    }
    // Removes nothing for a command that finished on the caller's thread, as it never entered
    // pending_.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), request), pending_.end());
    storeStatus(&srb->SRB_Status, status);
}

void Manager::notify(SRB_ExecSCSICmd* srb)
{
    if ((srb->SRB_Flags & SRB_EVENT_NOTIFY) && srb->SRB_PostProc && notifier_)
        notifier_(srb->SRB_PostProc);
}

// Creates the worker at the target's first command and keeps it until the manager is destroyed.
// The raw pointer is a valid key that long because adapters_ holds the target.
Manager::Worker& Manager::workerFor(const std::shared_ptr<Target>& target)
{
    auto& worker = workers_[target.get()];
    if (!worker)
        worker = std::make_unique<Worker>(*this);
    return *worker;
}

// Succeeds only while the request is still in pending_; one that has already completed gives
// SS_ABORT_FAIL. The aborted block gets its status here, and its event is not signalled.
DWORD Manager::abort(SRB_Abort* srb)
{
    std::shared_ptr<Request> found;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& r : pending_)
            if (static_cast<void*>(r->srb) == srb->SRB_ToAbort)
                found = r;
        if (found) {
            // From here on nothing touches the caller's block, buffer or event.
            found->abandoned = true;
            storeStatus(&found->srb->SRB_Status, SS_ABORTED);
            pending_.erase(std::remove(pending_.begin(), pending_.end(), found), pending_.end());
        }
    }
    if (!found) {
        storeStatus(&srb->SRB_Status, SS_ABORT_FAIL);
        return SS_ABORT_FAIL;
    }
    // A worker's command is not interrupted: it runs to its end and run() discards the result.
    // Only a command that execute() left pending is reported to its target.
    if (!found->onWorker)
        found->target->aborted(found->command);
    storeStatus(&srb->SRB_Status, SS_COMP);
    return SS_COMP;
}

// 0xFF in the adapter, target or LUN field matches every value, so one request can cover many
// devices; it fails only when none matched.
DWORD Manager::timeouts(SRB_GetSetTimeouts* srb)
{
    bool set = srb->SRB_Flags & SRB_DIR_OUT;
    int matched = 0;
    for (int bus = 0; bus < adapterCount(); ++bus) {
        if (srb->SRB_HaId != 0xFF && srb->SRB_HaId != bus)
            continue;
        for (auto& [address, t] : adapters_[bus].targets) {
            if ((srb->SRB_Target != 0xFF && srb->SRB_Target != address.first)
                || (srb->SRB_Lun != 0xFF && srb->SRB_Lun != address.second))
                continue;
            ++matched;
            // SRB_Timeout counts half seconds: 20 becomes 10000 ms.
            if (set)
                t->setTimeoutMs(srb->SRB_Timeout * 500u);
        }
    }
    BYTE status = matched ? SS_COMP : SS_NO_DEVICE;
    storeStatus(&srb->SRB_Status, status);
    return status;
}

BOOL Manager::getBuffer(ASPI32BUFF* buffer)
{
    // The upper limit is 16 MiB, sixteen times the largest single transfer.
    if (!buffer || buffer->AB_BufLen == 0 || buffer->AB_BufLen > 16 * kMaxTransfer)
        return FALSE;
    void* memory = nullptr;
    // Alignment to 4096 bytes more than meets the 4-byte alignment that inquiry() reports. The
    // memory is released with std::free in freeBuffer().
    if (posix_memalign(&memory, 4096, buffer->AB_BufLen) != 0)
        return FALSE;
    if (buffer->AB_ZeroFill)
        std::memset(memory, 0, buffer->AB_BufLen);
    buffer->AB_BufPointer = static_cast<BYTE*>(memory);
    return TRUE;
}

BOOL Manager::freeBuffer(ASPI32BUFF* buffer)
{
    if (!buffer || !buffer->AB_BufPointer)
        return FALSE;
    std::free(buffer->AB_BufPointer);
    // Cleared so that a second call with the same block returns FALSE instead of freeing the
    // memory twice.
    buffer->AB_BufPointer = nullptr;
    return TRUE;
}

BOOL Manager::translateAddress(DWORD*, DWORD*)
{
    return FALSE; // no Windows device nodes here
}

} // namespace aspi
