#pragma once
// libisofs as the writer uses it: the library set up once for the process (UTF-8 names, no
// message queue, a file read error aborting the image), and the burn sources it hands out.
#include <cstdint>
#define LIBISOFS_WITHOUT_LIBBURN 1
#include <libisofs/libisofs.h>

namespace writer
{

void initIsoLibrary();
// Drops our reference to a burn source; the last one frees it (joining its thread).
void releaseBurnSource(burn_source* source);
// read_xt or read, whichever the source has.
int readBurnSource(burn_source* source, uint8_t* buffer, int size);

} // namespace writer
