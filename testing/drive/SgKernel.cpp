/*
 * Imitates the kernel's SG_IO interface on top of simulated drives: paths name nodes, `open` hands
 * out descriptors for them, and `sgIo` checks a request and has the drive carry it out. Refusals,
 * delays and failures are set by path. The mutex guards the nodes, the descriptors and the call
 * log, but is released while the drive works. Delays and time-outs are spent on the clock given to
 * the constructor.
 */
#include "testing/drive/SgKernel.h"

#include "platform/aspi/wnaspi32.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace testing_support
{

namespace
{

constexpr uint16_t kDidOk = 0x00, kDidTimeOut = 0x03, kDidError = 0x07;
constexpr uint16_t kDriverSense = 0x08;

// The header as the caller saw it after the call, without its pointers into the caller's memory.
sg_io_hdr_t withoutPointers(const sg_io_hdr_t& h)
{
    // The log outlives the request, so a pointer kept in it could refer to memory the caller has
    // since freed.
    sg_io_hdr_t copy = h;
    copy.cmdp = nullptr;
    copy.dxferp = nullptr;
    copy.sbp = nullptr;
    copy.usr_ptr = nullptr;
    return copy;
}

bool isBlockNode(const std::string& path)
{
    // True when the file name begins with "sr": /dev/sr0 is a block node, /dev/sg0 is not.
    return std::filesystem::path(path).filename().string().rfind("sr", 0) == 0;
}

} // namespace

SgKernel::SgKernel(std::shared_ptr<aspi::sim::Clock> clock)
    : clock_(std::move(clock))
{
}

void SgKernel::attach(const std::string& path, std::shared_ptr<aspi::sim::SimDevice> drive)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An existing node is reused, so refusals, delays and failures set for the path before the
    // drive was attached still apply.
    Node& n = nodes_[path];
    n.drive = std::move(drive);
    n.block = isBlockNode(path);
}

void SgKernel::refuseOpen(const std::string& path, int error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An error of 0 lifts the refusal. On a path without a drive, `open` still reports ENOENT,
    // whatever is set here.
    nodes_[path].openError = error;
}

void SgKernel::holdExclusive(const std::string& path, bool held)
{
    std::lock_guard<std::mutex> lock(mutex_);
    nodes_[path].exclusive = held;
}

void SgKernel::delay(const std::string& path, int opcode, uint64_t ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An opcode of -1 sets the delay for commands that have no entry of their own.
    nodes_[path].delays[opcode] = ms;
}

void SgKernel::fail(const std::string& path, const Failure& failure)
{
    std::lock_guard<std::mutex> lock(mutex_);
    nodes_[path].failures.push_back(failure);
}

std::vector<SgKernel::Call> SgKernel::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

int SgKernel::openCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(fds_.size());
}

int SgKernel::open(const std::string& path, int& error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto n = nodes_.find(path);
    error = 0;
    // The order decides which error is seen: a missing drive hides a scripted refusal, which in
    // turn hides an exclusive holder.
    if (n == nodes_.end() || !n->second.drive || n->second.gone)
        error = ENOENT;
    else if (n->second.openError)
        error = n->second.openError;
    else if (n->second.exclusive)
        error = EBUSY; // the sg driver with O_NONBLOCK, and a block device, while another holds O_EXCL
    if (error)
        return -1;
    // Numbers are not handed out again after a close, so a stale descriptor gives EBADF instead of
    // reaching another node.
    const int fd = nextFd_++;
    fds_[fd] = path;
    return fd;
}

void SgKernel::close(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fds_.erase(fd);
}

int SgKernel::sgIo(int fd, sg_io_hdr_t* h, int& error)
{
    error = 0;
    Call call;
    std::shared_ptr<aspi::sim::SimDevice> drive;
    uint64_t delay = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto f = fds_.find(fd);
        if (f == fds_.end()) {
            error = EBADF;
            return -1;
        }
        call.path = f->second;
        Node* node = &nodes_[call.path];
        // The checks of the sg driver and of the block layer, in their order.
        if (node->gone)
            error = ENODEV;
        else if (!h)
            error = EFAULT;
        else if (h->interface_id != 'S')
            error = node->block ? EINVAL : ENOSYS;
        else if (!h->cmdp || h->cmd_len > 16 || (!node->block && h->cmd_len < 6))
            error = node->block ? EINVAL : EMSGSIZE;
        else if (h->dxfer_direction != SG_DXFER_NONE && h->dxfer_direction != SG_DXFER_TO_DEV
            && h->dxfer_direction != SG_DXFER_FROM_DEV && h->dxfer_direction != SG_DXFER_TO_FROM_DEV)
            error = EINVAL;
        else if (h->dxfer_direction != SG_DXFER_NONE && h->dxfer_len > 0 && !h->dxferp)
            error = EFAULT;
        // Scripted failures are met only by requests that pass the checks above, so a malformed
        // request does not use one up.
        if (!error) {
            call.cdb.assign(h->cmdp, h->cmdp + h->cmd_len);
            // The first entry that is due wins, and a negative opcode matches every command. With
            // `after` = 2, two matching commands pass and the third fails. An entry still counting
            // down does not stop a later one from failing the same command.
            for (auto it = node->failures.begin(); it != node->failures.end(); ++it) {
                if (it->opcode >= 0 && it->opcode != h->cmdp[0])
                    continue;
                if (it->after > 0) {
                    --it->after;
                    continue;
                }
                error = it->error;
                // After an unplug, further requests get ENODEV and new opens ENOENT.
                node->gone = it->unplug;
                // Each failure strikes once. Erasing invalidates `it`, so its fields are read
                // before this and the loop is left at once.
                node->failures.erase(it);
                break;
            }
        }
        if (error) {
            call.result = -1;
            call.error = error;
            // A null header is itself one of the errors recorded here.
            if (h)
                call.header = withoutPointers(*h);
            calls_.push_back(call);
            return -1;
        }
        // A delay set for this opcode goes before the general one under -1.
        auto d = node->delays.find(h->cmdp[0]);
        if (d == node->delays.end())
            d = node->delays.find(-1);
        delay = d == node->delays.end() ? 0 : d->second;
        // The shared pointer keeps the drive alive once the lock is released.
        drive = node->drive;
    }

    // Runs without the lock, so that a slow command does not hold up calls on other descriptors.
    // Calls are therefore logged in the order they finish, not the order they start.
    const int result = answer(drive, delay, h);
    call.result = result;
    call.error = error;
    call.header = withoutPointers(*h);
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    return result;
}

int SgKernel::answer(const std::shared_ptr<aspi::sim::SimDevice>& drive, uint64_t delay, sg_io_hdr_t* h)
{
    const uint64_t start = clock_->nowMs();
    aspi::ScsiCommand c;
    // `sgIo` has already refused a null command and lengths above 16.
    std::memcpy(c.cdb, h->cmdp, h->cmd_len);
    c.cdbLength = h->cmd_len;
    const uint32_t length = h->dxfer_direction == SG_DXFER_NONE ? 0 : h->dxfer_len;
    // The drive works on a zeroed copy, so the caller's buffer receives only the bytes the drive
    // delivered.
    std::vector<uint8_t> bounce(length, 0);
    if (h->dxfer_direction == SG_DXFER_TO_DEV || h->dxfer_direction == SG_DXFER_TO_FROM_DEV)
        std::memcpy(bounce.data(), h->dxferp, length);
    // A length of zero means no transfer, whatever direction the header names.
    // SG_DXFER_TO_FROM_DEV counts as input, though the caller's bytes were copied in first.
    c.direction = length == 0                   ? aspi::ScsiCommand::None
        : h->dxfer_direction == SG_DXFER_TO_DEV ? aspi::ScsiCommand::Out
                                                : aspi::ScsiCommand::In;
    c.data = bounce.data();
    c.dataLength = length;
    c.timeoutMs = h->timeout;

    // The result fields are reset first, so that a header used again carries nothing over from its
    // last command.
    h->status = 0;
    h->masked_status = 0;
    h->msg_status = 0;
    h->host_status = kDidOk;
    h->driver_status = 0;
    h->sb_len_wr = 0;
    h->resid = 0;
    h->info = SG_INFO_OK;

    // `start` was read before this, so the delay counts in the reported duration.
    if (delay > 0)
        clock_->sleepMs(delay);
    if (!drive->execute(c)) {
        // The drive never answers: the command times out, the error handling resets the drive.
        waitOut(h->timeout);
        h->host_status = kDidTimeOut;
        // Nothing was transferred, so the whole length is left over. The call itself still returns
        // 0, and the time-out shows only in the header.
        h->resid = static_cast<int>(length);
        h->duration = static_cast<unsigned>(clock_->nowMs() - start);
        h->info = SG_INFO_CHECK;
        // Leaves a unit attention with the drive, the condition a SCSI device reports after a
        // reset.
        aspi::sim::Fault reset;
        reset.kind = aspi::sim::Fault::UnitAttention;
        drive->addFault(reset);
        return 0;
    }

    h->status = c.targetStatus;
    // The status shifted right by one bit: a check condition, 0x02, becomes 0x01.
    h->masked_status = static_cast<unsigned char>((c.targetStatus >> 1) & 0x7F);
    if (c.srbStatus != SS_COMP)
        h->host_status = kDidError;
    if (c.targetStatus == STATUS_CHKCOND) {
        h->driver_status = kDriverSense;
        // Limited by what the drive gave, by the caller's room and by the size of the source
        // array; `sb_len_wr` tells the caller how much arrived.
        const int n = std::min<int>({ c.senseLength, h->mx_sb_len, int(sizeof c.sense) });
        if (n > 0 && h->sbp) {
            std::memcpy(h->sbp, c.sense, n);
            h->sb_len_wr = static_cast<unsigned char>(n);
        }
    }
    // Capped at the length, as a larger residual would make the unsigned subtraction below wrap.
    // With 2048 bytes asked for and a residual of 48, 2000 are copied.
    const uint32_t resid = std::min(c.residual, length);
    h->resid = static_cast<int>(resid);
    if (c.direction == aspi::ScsiCommand::In)
        std::memcpy(h->dxferp, bounce.data(), length - resid); // the rest of the buffer stays as it was
    h->duration = static_cast<unsigned>(clock_->nowMs() - start);
    // Any of the three statuses raises the check flag, so a caller can test `info` alone.
    if (h->masked_status || h->host_status || h->driver_status)
        h->info = SG_INFO_CHECK;
    return 0;
}

void SgKernel::waitOut(uint64_t ms)
{
    // In steps, each with a moment of real time, so that a caller whose own shorter time-out
    // passes on the way finds its command still pending and gives up on it first, as on a
    // machine where the kernel's time-out comes seconds after the caller's.
    constexpr uint64_t kStep = 20;
    // The last step is cut to what remains: 50 ms passes as 20, 20 and 10.
    for (uint64_t waited = 0; waited < ms; waited += kStep) {
        clock_->sleepMs(std::min(kStep, ms - waited));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace testing_support
