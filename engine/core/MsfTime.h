#pragma once
// A disc time or length, counted in blocks of 1/75 second (4500 blocks per minute).
#include <cstdint>
#include <string>

class MsfTime
{
public:
    static constexpr int32_t kBlocksPerSecond = 75;
    static constexpr int32_t kBlocksPerMinute = 4500;
    static constexpr uint32_t kSamplesPerBlock = 588;
    static constexpr uint32_t kAudioBlockBytes = 2352;

    MsfTime() = default;
    MsfTime(int32_t blocks); // NOLINT: implicit on purpose, block counts are MsfTime values
    MsfTime(int32_t minute, int32_t second, int32_t frame);
    MsfTime(const MsfTime&) = default;
    MsfTime& operator=(const MsfTime&) = default;
    virtual ~MsfTime() = default;

    int32_t minute() const { return minute_; }
    int32_t second() const { return second_; }
    int32_t frame() const { return frame_; }
    int32_t blocks() const { return blocks_; }
    // Audio samples of 4 bytes in that many blocks.
    int64_t samples() const { return int64_t(blocks_) * kSamplesPerBlock; }

    // "mm:ss:ff"
    std::string text() const;

    friend MsfTime operator+(const MsfTime& a, const MsfTime& b) { return MsfTime(a.blocks_ + b.blocks_); }
    friend MsfTime operator-(const MsfTime& a, const MsfTime& b) { return MsfTime(a.blocks_ - b.blocks_); }
    friend bool operator==(const MsfTime& a, const MsfTime& b) { return a.blocks_ == b.blocks_; }
    friend auto operator<=>(const MsfTime& a, const MsfTime& b) { return a.blocks_ <=> b.blocks_; }

private:
    int32_t minute_ = 0;
    int32_t second_ = 0;
    int32_t frame_ = 0;
    int32_t blocks_ = 0;
};
