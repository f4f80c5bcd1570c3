// Fuzz target: document bytes. The first byte picks the form (even: a whole ".zvd" document,
// odd: an object list as layout files and the clipboard hold it). What loads is stored,
// loaded again and stored again (the two stores must agree unless a picture is kept as
// JPEG, which is lossy), then every page is drawn at zoom 2 into a small back buffer, with
// outlines and hit tests.
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/image/fuzz/FuzzSupport.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A picture kept in the JPEG form is encoded again at every store, and JPEG is lossy: its
// bytes need not repeat.
bool storedAsJpeg(CObject* object)
{
    auto* image = dynamic_cast<CImage*>(object);
    return image && image->IsValid() && (image->GetNumColors() == 0 || image->IsGrayScale())
        && !image->GetAlpha() && !image->Info().useTransparentColour;
}

bool holdsJpeg(CLabelDocument& doc)
{
    for (CCoverPage& page : doc.m_pages) {
        if (storedAsJpeg(page.m_pBackground))
            return true;
        for (POSITION pos = page.m_objects.GetHeadPosition(); pos;)
            if (storedAsJpeg(page.m_objects.GetNext(pos)))
                return true;
    }
    return false;
}

void exercise(CLabelDocument& doc)
{
    // One small back buffer for every input (drawing is clipped to it): making and clearing
    // 16 MB for each input, and the leak checks' scans of it, took most of the target's time.
    static CBackBufferDC dc;
    static const bool made = dc.Create(600, 600, nullptr);
    (void)made;
    g_pRefDC = &dc;
    g_fZoom = 2.0f;
    for (CCoverPage& page : doc.m_pages) {
        doc.DrawPage(&dc, &page, TRUE);
        for (POSITION pos = page.m_objects.GetHeadPosition(); pos;) {
            auto* object = static_cast<CBaseObject*>(page.m_objects.GetNext(pos));
            object->DrawTracker(&dc, 0, 0, TRUE);
            object->HitTest(100, -100);
            object->HitTestHandle(POINT { 10, 10 });
            object->IntersectsRect(RECT { 0, 0, 5000, -5000 });
        }
    }
    g_pRefDC = nullptr;
    // The wrappers FromHandle made while drawing, dropped as an idle pass would: kept, every
    // input left more allocations than it freed and libFuzzer scanned the heap for leaks.
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageFuzzSetUp();
    if (size < 1)
        return 0;
    const bool list = data[0] & 1;
    ++data;
    --size;
    CLabelDocument doc(StockDefaults { "", "", "" });
    if (list) {
        CObList objects;
        if (!ObjectListFromBytes(data, size, objects))
            return 0;
        const std::string once = ObjectListBytes(objects);
        for (POSITION pos = objects.GetHeadPosition(); pos;)
            doc.m_pages[0].m_objects.AddTail(objects.GetNext(pos));
        CObList again;
        if (!ObjectListFromBytes(once.data(), once.size(), again))
            abort();
        const bool same = ObjectListBytes(again) == once;
        DeleteObjects(again);
        if (!same && !holdsJpeg(doc))
            abort();
    } else {
        if (!doc.LoadBytes(data, size))
            return 0;
        const std::string once = doc.StoreBytes();
        CLabelDocument other(StockDefaults { "", "", "" });
        if (!other.LoadBytes(once.data(), once.size()) || (other.StoreBytes() != once && !holdsJpeg(doc)))
            abort();
    }
    exercise(doc);
    return 0;
}
