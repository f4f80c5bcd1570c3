#include "writer/iso/IsoLibrary.h"

#include <cstdlib>
#include <mutex>

namespace writer
{

void initIsoLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        iso_init();
        iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
        // Messages are not queued or printed: failures come back through each image's state.
        iso_set_msgs_severities(
            const_cast<char*>("NEVER"), const_cast<char*>("NEVER"), const_cast<char*>(""));
        // A file that cannot be read fails the image instead of being padded with zeros.
        iso_set_abort_severity(const_cast<char*>("MISHAP"));
    });
}

void releaseBurnSource(burn_source* source)
{
    if (--source->refcount < 1) {
        if (source->free_data)
            source->free_data(source);
        std::free(source);
    }
}

int readBurnSource(burn_source* source, uint8_t* buffer, int size)
{
    return source->read ? source->read(source, buffer, size) : source->read_xt(source, buffer, size);
}

} // namespace writer
