#pragma once
// Track data made while it is written (an image being generated, for one): the disc writer's
// reader thread reads it once, from start to end, through a source piece of a track.
#include <cstdint>
#include <string>

class BlockSource
{
public:
    virtual ~BlockSource() = default;

    // Up to `bytes` bytes into `buffer`: the number delivered, 0 at the end of the data, -1 on
    // failure (and for every later call). Called from the reader thread only; may block until
    // the data is made.
    virtual int64_t read(uint8_t* buffer, uint64_t bytes) = 0;
    // Makes a read in progress and every later one end with -1. Called from any thread: the
    // engine cancels its sources when a write stops before reading them to the end.
    virtual void cancel() = 0;
    // What the source is, for messages and the job's failure record.
    virtual std::string name() const = 0;
};
