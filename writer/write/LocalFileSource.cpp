/*
 * Reads a file up to its recorded size and compares it with the recorded facts at both ends of the
 * reading. A failure or cancel is final: later reads fail too.
 */
#include "writer/write/LocalFileSource.h"

#include "writer/layout/LocalSource.h"

#include <algorithm>

namespace writer
{

LocalFileSource::LocalFileSource(std::string path, const outside::LocalFileFacts& seen)
{
    recorded_.localPath = std::move(path);
    recordSource(recorded_, seen);
}

int64_t LocalFileSource::fail()
{
    failed_ = true;
    input_.reset();
    return -1;
}

int64_t LocalFileSource::read(uint8_t* buffer, uint64_t bytes)
{
    if (failed_ || cancelled_)
        return fail();
    if (!input_) {
        // The input is closed after the last byte, so a missing input with bytes done means the
        // end, not a file still to be opened.
        if (done_ > 0)
            return 0;
        input_ = outside::LocalFileInput::open(recorded_.localPath, nullptr);
        if (!input_ || !sameSource(recorded_, input_->facts()))
            return fail();
    }
    // Bytes appended since the recording are not read.
    const uint64_t want = std::min<uint64_t>(bytes, recorded_.size - done_);
    if (want == 0)
        return 0;
    const int64_t got = input_->read(buffer, size_t(want));
    if (got < 0 || uint64_t(got) < want)
        return fail();
    done_ += uint64_t(got);
    // The last bytes go out only when the whole file was the one the write was accepted on,
    // and its path still names it.
    if (done_ == recorded_.size) {
        const outside::LocalFileFacts now = input_->facts();
        // The open handle shows a rewrite in place, but keeps referring to the old file after a
        // replacement; only a fresh look at the path shows that.
        const outside::LocalFileFacts named = outside::ExamineLocalPath(recorded_.localPath);
        if (!sameSource(recorded_, now) || named.kind != outside::LocalKind::Regular
            || named.device != now.device || named.inode != now.inode)
            return fail();
        input_.reset();
    }
    return got;
}

} // namespace writer
