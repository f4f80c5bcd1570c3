// A track read by the write while its decoder writes it: reads wait for what is published, end
// at the padded length, and end with -1 for every reader once the feed fails or is cancelled.
#include "writer/tracks/TrackFeed.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace writer;
using testing_support::TempDir;

namespace
{

// One sector of audio: 588 stereo samples of 4 bytes each, so a track of 3 * 588 samples is 7056
// bytes.
constexpr uint64_t kSector = 2352;

// Reads a source to its end (0) or a failure (-1) on a thread of its own.
struct Reader {
    explicit Reader(std::shared_ptr<BlockSource> source)
        : source_(std::move(source))
        , thread_([this] {
            uint8_t buffer[3000];
            for (;;) {
                const int64_t n = source_->read(buffer, sizeof buffer);
                if (n <= 0) {
                    // `last` is stored before `ended`, so a test that sees `ended` may read `last`
                    // and `data` without a lock.
                    last.store(int(n));
                    ended.store(true);
                    return;
                }
                data.append(reinterpret_cast<const char*>(buffer), size_t(n));
                got.store(data.size());
            }
        })
    {
    }
    // The join returns only after a read gave 0 or -1, so a test has to complete or stop the
    // source before its Reader goes out of scope.
    ~Reader() { thread_.join(); }

    std::shared_ptr<BlockSource> source_;
    std::string data; // read on the reader's thread until `ended`
    std::atomic<size_t> got { 0 };
    std::atomic<bool> ended { false };
    // 1 is a value the loop never stores, as it stores only 0 or less.
    std::atomic<int> last { 1 };
    // Declared last because members are initialized in this order: the thread uses all those above
    // as soon as it starts.
    std::thread thread_;
};

bool waitFor(const std::function<bool()>& done)
{
    // Gives up after 6000 sleeps of 5 ms, about 30 seconds.
    for (int i = 0; i < 6000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

} // namespace

TEST(TrackFeed, AReadWaitsForWhatItsDecoderPublishedAndEndsAtThePaddedLength)
{
    TempDir dir;
    const std::string path = dir.file("track01.raw");
    const std::string bytes = writer_test::content(3 * kSector, 7);
    std::ofstream out(path, std::ios::binary);
    auto feed = std::make_shared<TrackFeed>(std::vector<PreparedTrack> { { path, 3 * 588 } });
    {
        Reader reader(TrackFeed::source(feed, 0));
        out.write(bytes.data(), std::streamsize(kSector + 100));
        // Flushed before publishing, or the published bytes could still sit in the stream's buffer
        // when the reader looks for them in the file.
        out.flush();
        feed->publish(0, kSector); // written beyond what is published
        ASSERT_TRUE(waitFor([&] { return reader.got.load() == kSector; }));
        // Time for a read that ignores the published limit to pick up the 100 extra bytes: `got`
        // would then pass 2352.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(reader.got.load(), kSector);
        EXPECT_FALSE(reader.ended.load());

        out.write(bytes.data() + kSector + 100, std::streamsize(bytes.size() - kSector - 100));
        out.flush();
        // The count is the total from the track's start, not what was added: 2352 before, 7056
        // now.
        feed->publish(0, bytes.size());
        ASSERT_TRUE(waitFor([&] { return reader.ended.load(); }));
        EXPECT_EQ(reader.last.load(), 0);
        EXPECT_EQ(reader.data, bytes);
    }
    EXPECT_FALSE(feed->stopped());
}

TEST(TrackFeed, AFailureOrACancelEndsEveryWaitingRead)
{
    TempDir dir;
    enum class End { Failure, Cancel, SourceCancel };
    for (const End end : { End::Failure, End::Cancel, End::SourceCancel }) {
        SCOPED_TRACE(int(end));
        std::vector<PreparedTrack> tracks { { dir.file("a.raw"), 588 }, { dir.file("b.raw"), 588 } };
        auto feed = std::make_shared<TrackFeed>(tracks);
        std::shared_ptr<BlockSource> first = TrackFeed::source(feed, 0);
        Reader reader(first);
        // Nothing published: the read waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(reader.ended.load());
        const PrepareFailure failure { PrepareFailure::Decoding, "/music/b.mp3", "damaged" };
        if (end == End::Failure) {
            feed->stop(&failure);
            const PrepareFailure later { PrepareFailure::Writing, tracks[0].rawPath, "full" };
            // The first failure is kept: the check of failure().file below still expects b.mp3.
            feed->stop(&later);
        } else if (end == End::Cancel) {
            // Stopping without a failure is a cancel: stopped() turns true and failed() stays
            // false.
            feed->stop(nullptr);
        } else {
            first->cancel();
        }
        ASSERT_TRUE(waitFor([&] { return reader.ended.load(); }));
        EXPECT_EQ(reader.last.load(), -1);
        uint8_t buffer[16];
        EXPECT_EQ(first->read(buffer, sizeof buffer), -1);
        // A source cancelled by the write stops only itself.
        EXPECT_EQ(feed->stopped(), end != End::SourceCancel);
        EXPECT_EQ(feed->failed(), end == End::Failure);
        if (end == End::Failure) {
            EXPECT_EQ(feed->failure().file, "/music/b.mp3");
            // A source made after the stop, for the other track, fails as well instead of waiting.
            EXPECT_EQ(TrackFeed::source(feed, 1)->read(buffer, sizeof buffer), -1);
        }
    }
}
