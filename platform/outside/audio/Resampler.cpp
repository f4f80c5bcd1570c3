/*
 * Changes the rate of interleaved stereo floats through one libsoxr stream, which create opens,
 * process and flush both drive through run, and the destructor deletes.
 */
#include "platform/outside/audio/Resampler.h"

#include <soxr.h>

namespace audio
{

std::unique_ptr<Resampler> Resampler::create(int inputRate, int outputRate, AudioError* error)
{
    soxr_error_t status = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_t handle = soxr_create(double(inputRate), double(outputRate), 2, &status, &io, &quality, &runtime);
    if (!handle) {
        failWith(error, AudioFailure::Output, std::string("resampler: ") + (status ? status : "unavailable"));
        return nullptr;
    }
    return std::unique_ptr<Resampler>(new Resampler(handle, double(outputRate) / double(inputRate)));
}

Resampler::~Resampler()
{
    soxr_delete(handle_);
}

bool Resampler::run(const float* in, size_t frames, std::vector<float>& out)
{
    size_t consumed = 0;
    for (;;) {
        // Output expected from the input left, plus slack so that the room is not zero even in a
        // flush: 1000 frames from 44100 to 48000 Hz give 1088 + 256 = 1344.
        size_t room = size_t(double(frames - consumed) * ratio_) + 256;
        size_t base = out.size();
        out.resize(base + 2 * room);
        size_t used = 0, produced = 0;
        error_ = soxr_process(handle_, in ? in + 2 * consumed : nullptr, frames - consumed, &used,
            out.data() + base, room, &produced);
        // Drops the unused part of the room, also on failure, so that out ends with real frames.
        out.resize(base + 2 * produced);
        if (error_)
            return false;
        consumed += used;
        // Input fully taken and the output not cut short by the room given: done.
        if (consumed >= frames && produced < room)
            return true;
    }
}

bool Resampler::process(const float* in, size_t frames, std::vector<float>& out)
{
    // An empty input stops here, since a null pointer handed on to soxr_process would end the
    // stream.
    return frames == 0 || run(in, frames, out);
}

bool Resampler::flush(std::vector<float>& out)
{
    return run(nullptr, 0, out);
}

} // namespace audio
