// Fuzz target: file lists in the shell's drop format from outside bytes. Reading must stay
// inside the block; every name read is non-empty, and a wide list written from the names
// reads back the same.
#include "platform/win/DropFiles.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes on the heap, so a read past them is caught.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return 0;
    if (size) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    platform::DropFileList list;
    if (platform::ReadDropFiles(block, list)) {
        for (const std::string& name : list.names)
            fuzzCheck(!name.empty());
        HGLOBAL again = platform::MakeDropFiles(list.names, list.point, true);
        platform::DropFileList back;
        fuzzCheck(platform::ReadDropFiles(again, back));
        // Wide names come back as they were; narrow ones that are not UTF-8 change on the way
        // through UTF-16, but none is lost.
        DROPFILES head;
        std::memcpy(&head, data, sizeof(head));
        fuzzCheck(head.fWide ? back.names == list.names : back.names.size() == list.names.size());
        GlobalFree(again);
    }
    GlobalFree(block);
    return 0;
}
