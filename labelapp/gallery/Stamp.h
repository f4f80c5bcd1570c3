#pragma once
// Stamps dropped from the art gallery onto the page: where they land and the object each
// becomes.
#include "labeldoc/document/CoverPage.h"
#include "platform/mfc/afxwin.h"

class CZelvaneView;

// The page point (0.01 mm) under a point of the view's work surface (client plus scroll):
// divided by the zoom, less the margins divided by the zoom, each step truncated, then through
// the back buffer from device to logical units.
CPoint StampDropPoint(CDC& backBuffer, CPoint surface, float zoom, int marginX, int marginY);

// The object a stamp file becomes at a page point: a vector image cut to the page when the
// file is a metafile (one as large as the page sits at the page's origin), else an image;
// null when it is neither.
CBaseObject* MakeStamp(LPCTSTR path, POINT at, const CCoverPage& page);
