// WRITE(10) to a drive whose buffer may be full: the block is sent again until it is taken.
#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <climits>

int CdrDriverWrite::sendBufferedWrite(const char* where, long lba, const unsigned char* data, long count,
    long length, BufferFullTest full, bool addressed)
{
    unsigned char cdb[10] = { 0x2A };
    if (addressed)
        putBigEndian32(cdb + 2, lba);
    putBigEndian16(cdb + 7, count);
    const uint64_t started = GetTickCount64();
    for (;;) {
        // Without a busy test every failure is final: the transport reports it at once.
        const int result = sendCmd(cdb, 10, data, int(count * length), nullptr, 0, full ? 0 : 1);
        if (result == 0)
            return 0;
        if (!full)
            return 1;
        int senseCount = 0;
        const unsigned char* sense = result == 2 && device_ ? device_->senseData(&senseCount) : nullptr;
        if (sense && full(sense, senseCount)) {
            // The drive takes the blocks once it has written some of its buffer.
            if (threadAbortRequested()) {
                logMessage(logERR, where, "Waiting for the drive was aborted on user request.");
                return 1;
            }
            if (GetTickCount64() - started < kBusyWriteLimitMs) {
                Sleep(40);
                continue;
            }
            logMessage(logERR, where, "The drive stayed busy for %d seconds.", int(kBusyWriteLimitMs / 1000));
            if (device_)
                device_->noteWaitLimit();
        } else if (result == 2 && device_) {
            device_->printError();
        }
        return 1;
    }
}

int CdrDriverWrite::writeBufferedBlocks(const char* where, long& lba, const unsigned char* buffer, long count,
    long length, BufferFullTest full, bool addressed)
{
    if (count <= 0)
        return 0;
    if (blocksPerWrite_ <= 0 || length <= 0 || !buffer || blocksPerWrite_ * length > INT_MAX) {
        logMessage(logIntErr, where, "No write block count set for the driver.");
        logMessage(logERR, where, "Write data failed.");
        return 1;
    }
    return sendChunks(where, lba, count, [&](long at, long first, long n) {
        return sendBufferedWrite(where, at, buffer + first * length, n, length, full, addressed);
    });
}

int CdrDriverWrite::sendChunks(
    const char* where, long& lba, long count, const std::function<int(long at, long first, long n)>& send)
{
    for (long first = 0; first < count;) {
        const long n = std::min(blocksPerWrite_, count - first);
        if (send(lba, first, n) != 0) {
            logMessage(logERR, where, "Write data failed.");
            return 1;
        }
        lba += n;
        first += n;
    }
    return 0;
}
