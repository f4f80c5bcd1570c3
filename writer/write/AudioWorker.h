#pragma once
// The preparation of an audio write on a thread of its own. `done` is called on that thread
// when it ends; the result is read on the control's thread after that.
#include "writer/tracks/AudioPreparation.h"

#include <atomic>
#include <functional>
#include <thread>

namespace writer
{

class AudioWorker
{
public:
    AudioWorker(std::vector<Track> tracks, std::function<void()> done);
    // Stops the decoding and waits for the thread; the temporary files go with the object.
    ~AudioWorker();
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;

    void cancel() { cancel_.store(true); }
    // After `done`: waits for the thread and returns how the preparation ended.
    PrepareResult result();
    const AudioPreparation& preparation() const { return preparation_; }

private:
    AudioPreparation preparation_;
    std::atomic<bool> cancel_ { false };
    PrepareResult result_ = PrepareResult::Failed;
    std::thread thread_;
};

} // namespace writer
