#pragma once
// The shared dialog components the S/VCD burner's windows hold, and the burner's configuration
// of them.
#include "controls/BitmapBgDialog.h"
#include "controls/ComponentConfig.h"
#include "controls/DiscTimeRuler.h"
#include "controls/HyperlinkStatic.h"
#include "controls/IconButton.h"
#include "controls/ShadedProgress.h"
#include "videocd/controls/LabelCtrl.h"

// The burner's templates declare plain push buttons (their style is read when they are
// attached), its drop-down menus open at the pointer, its progress bars show the number alone
// over an erased background; it has no links About box and no please-wait box. Installed at
// start-up (controls::SetComponentConfig).
const controls::ComponentConfig& MorvellComponents();
