#pragma once
// What an add left out of the layout, and why: counted by reason, the first few of each reason
// kept by their local paths, so that the user can be told without a list as long as the tree.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace writer
{

enum class LeftOutReason {
    UnreadableFolder, // its names cannot be listed or looked at: never put on the disc empty
    Unreadable, // cannot be examined (no permission on the way there, or a read failed)
    SpecialFile, // a pipe, a device or a socket
    BrokenLink, // a link to nothing
    LoopingLink, // links that loop, or a folder that holds itself
    DepthLimit, // a folder that would lie deeper than the layout's deepest level
    NotFound, // gone before it could be read
    TooManyEntries, // a folder holding more entries than one add takes: left out whole
};
constexpr size_t kLeftOutReasons = size_t(LeftOutReason::TooManyEntries) + 1;

class LeftOutList
{
public:
    // Paths kept for each reason.
    static constexpr size_t kNamedPerReason = 5;

    void add(LeftOutReason reason, const std::string& localPath);
    void merge(const LeftOutList& other);
    void clear() { *this = {}; }

    bool empty() const { return total_ == 0; }
    uint64_t total() const { return total_; }
    uint64_t count(LeftOutReason reason) const { return reasons_[size_t(reason)].count; }
    // The first local paths left out for `reason`, in the order met.
    const std::vector<std::string>& named(LeftOutReason reason) const
    {
        return reasons_[size_t(reason)].named;
    }

private:
    struct Reason {
        uint64_t count = 0;
        std::vector<std::string> named;
    };
    std::array<Reason, kLeftOutReasons> reasons_ {};
    uint64_t total_ = 0;
};

} // namespace writer
