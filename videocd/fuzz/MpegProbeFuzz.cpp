// Fuzz target: the MPEG probe of the movie list on a file of outside bytes.
#include "testing/FuzzSupport.h"
#include "videocd/project/MpegProbeFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputFile::write(data, size, ".mpg");
    if (!path)
        return 0;
    try {
        CMpegProbeFile probe(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary);
        probe.IsMpeg1();
        probe.IsMpeg2();
        probe.IsMpeg1Still();
        probe.IsMpeg2Still();
    } catch (CFileException* e) {
        FormatFileError(e, FALSE);
        e->Delete();
    }
    return 0;
}
