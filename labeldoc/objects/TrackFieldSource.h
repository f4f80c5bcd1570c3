#pragma once
// Where texts find the values of their track placeholders ("<title01>", "<albumtitle>") when
// they draw: the document whose pages are drawn registers itself.
#include "platform/mfc/afxstr.h"

class CTrackFieldSource
{
public:
    virtual ~CTrackFieldSource() = default;
    // Replaces the placeholders of the text in place.
    virtual void ExpandTrackFields(CString& text) const = 0;
};

// Null: placeholders stay as they are.
void SetTrackFieldSource(const CTrackFieldSource* source);
const CTrackFieldSource* GetTrackFieldSource();
// The text as it is drawn.
CString ExpandedForDrawing(const CString& text);
