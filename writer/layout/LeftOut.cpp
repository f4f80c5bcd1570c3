/*
 * Tallies what was left out by reason; the counts stay exact while the stored paths stop at the
 * cap.
 */
#include "writer/layout/LeftOut.h"

namespace writer
{

void LeftOutList::add(LeftOutReason reason, const std::string& localPath)
{
    Reason& r = reasons_[size_t(reason)];
    ++r.count;
    ++total_;
    if (r.named.size() < kNamedPerReason)
        r.named.push_back(localPath);
}

void LeftOutList::merge(const LeftOutList& other)
{
    for (size_t i = 0; i < kLeftOutReasons; ++i) {
        Reason& r = reasons_[i];
        const Reason& o = other.reasons_[i];
        r.count += o.count;
        // With 4 paths here and 3 in `other`, one is taken, yet the count grows by all of
        // `other`'s.
        for (const std::string& path : o.named)
            if (r.named.size() < kNamedPerReason)
                r.named.push_back(path);
    }
    total_ += other.total_;
}

} // namespace writer
