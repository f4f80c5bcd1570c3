#pragma once
// The data-disc burner's configuration of the shared dialog components.
#include "controls/ComponentConfig.h"

const controls::ComponentConfig& TessalyComponents();
