#pragma once
// The start of an audio write's preparation on a thread of its own: the private folder and the
// check of every track's file, after which the decoders run on their own threads while the
// write reads the tracks. `done` is called on the starting thread when the decoders run (or the
// start failed or was cancelled); the result is read on the control's thread after that.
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
    // Stops the decoding and waits for every thread; the temporary files go with the object.
    ~AudioWorker();
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;

    void cancel() { preparation_.cancel(); }
    // After `done`: waits for the starting thread and returns how the start ended.
    PrepareResult result();
    const AudioPreparation& preparation() const { return preparation_; }

private:
    AudioPreparation preparation_;
    PrepareResult result_ = PrepareResult::Failed;
    std::thread thread_;
};

} // namespace writer
