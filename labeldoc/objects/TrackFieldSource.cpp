/*
 * Holds the one registered source without owning it; expansion works on a copy, so the caller's
 * text keeps its placeholders.
 */
#include "labeldoc/objects/TrackFieldSource.h"

namespace
{
const CTrackFieldSource* g_source = nullptr;
}

void SetTrackFieldSource(const CTrackFieldSource* source)
{
    g_source = source;
}

const CTrackFieldSource* GetTrackFieldSource()
{
    return g_source;
}

CString ExpandedForDrawing(const CString& text)
{
    CString out = text;
    if (g_source)
        g_source->ExpandTrackFields(out);
    return out;
}
