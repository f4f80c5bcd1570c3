// Fuzz target: a disc's session imported for a new session over it. The input is the session
// from its primary volume descriptor on (block 16 of the session is the input's first block);
// blocks before it read as zeros, blocks past it as zeros up to a disc end 1000 blocks further,
// where reads fail. What imports is a tree of named entries within the import's limits.
#include "writer/iso/SessionImport.h"

#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstring>

namespace
{

constexpr uint32_t kBlock = 2048;

size_t countEntries(const writer::LayoutNode& node, int depth, int maxDepth)
{
    fuzzCheck(depth <= maxDepth + 1);
    size_t count = 0;
    for (const auto& child : node.children) {
        fuzzCheck(!child->name.empty());
        count += 1 + (child->folder ? countEntries(*child, depth + 1, maxDepth) : 0);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint64_t blocks = size / kBlock;
    const writer::BlockReader reader = [&](uint32_t lba, uint8_t* block) {
        if (lba >= 16 + blocks + 1000)
            return false;
        std::memset(block, 0, kBlock);
        if (lba >= 16) {
            const uint64_t at = uint64_t(lba - 16) * kBlock;
            if (at < size)
                std::memcpy(block, data + at, std::min<uint64_t>(kBlock, size - at));
        }
        return true;
    };
    writer::ImportLimits limits;
    limits.maxDepth = 20;
    limits.maxEntries = 5000;
    writer::ImportedSession session;
    if (!writer::importSession(reader, 0, limits, &session)) {
        fuzzCheck(!session.error.empty());
        return 0;
    }
    fuzzCheck(session.tree && session.image);
    fuzzCheck(countEntries(*session.tree, 1, limits.maxDepth) <= limits.maxEntries);
    return 0;
}
