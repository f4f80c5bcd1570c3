/*
 * Draws its answers from one drive query, without asking the drive again. discStatus sorts the
 * disc into a state, and the other answers build on it, except discRewritable, which reads the
 * query itself.
 */
#include "writer/drive/DiscState.h"

namespace writer
{

DiscStatus discStatus(const CdrDriveQuery& query)
{
    if (query.unitReady != 0 || !query.discKnown || !query.disc.valid.empty)
        return DISC_UNKNOWN;
    if (query.disc.state.empty)
        return DISC_EMPTY;
    if (!query.disc.valid.appendable)
        return DISC_UNKNOWN;
    return query.disc.state.appendable ? DISC_APPENDABLE : DISC_CLOSED;
}

bool discRewritable(const CdrDriveQuery& query)
{
    return query.unitReady == 0 && query.discKnown && query.disc.valid.rewritable
        && query.disc.state.rewritable;
}

bool discIncomplete(const CdrDriveQuery& query)
{
    return discStatus(query) == DISC_CLOSED && query.disc.state.incomplete;
}

bool writableMediaLoaded(const CdrDriveQuery& query)
{
    const DiscStatus status = discStatus(query);
    // A closed disc counts only when it can be erased.
    return status == DISC_EMPTY || status == DISC_APPENDABLE
        || (status == DISC_CLOSED && discRewritable(query));
}

long freeBlocks(const CdrDriveQuery& query)
{
    const DiscStatus status = discStatus(query);
    if ((status != DISC_EMPTY && status != DISC_APPENDABLE) || !query.disc.valid.capacity)
        return 0;
    // An appendable disc with capacity 300,000 whose session starts at 100,000 has 200,000 blocks
    // free; a start past the capacity gives 0.
    const long start = status == DISC_EMPTY ? 0 : query.disc.thisSessionLba;
    const long free = long(query.disc.capacity) - start;
    return free > 0 ? free : 0;
}

} // namespace writer
