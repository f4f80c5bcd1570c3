/*
 * Runs the preparation's start() on a thread of its own and stores the result before calling
 * `done`; result() joins that thread first, so the value needs no lock.
 */
#include "writer/write/AudioWorker.h"

namespace writer
{

AudioWorker::AudioWorker(std::vector<Track> tracks, std::function<void()> done)
    : preparation_(std::move(tracks))
{
    thread_ = std::thread([this, done = std::move(done)] {
        result_ = preparation_.start();
        done();
    });
}

AudioWorker::~AudioWorker()
{
    preparation_.cancel();
    if (thread_.joinable())
        thread_.join();
}

PrepareResult AudioWorker::result()
{
    if (thread_.joinable())
        thread_.join();
    return result_;
}

} // namespace writer
