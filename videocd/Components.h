#pragma once
// The shared dialog components the S/VCD burner's windows hold.
#include "controls/HyperlinkStatic.h"
#include "controls/IconButton.h"
#include "controls/ShadedProgress.h"
#include "videocd/controls/BitmapBgDialog.h"
#include "videocd/controls/DiscTimeRuler.h"
#include "videocd/controls/LabelCtrl.h"
