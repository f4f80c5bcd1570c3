#pragma once
// The system's image lists of small and of large icons (asked through the shell with the root
// of drive C), attached to two image-list objects; the lists stay the system's (detach them
// before the objects go).
#include "platform/mfc/afxcmn.h"

BOOL AttachSystemImageLists(CImageList& small, CImageList& large);
