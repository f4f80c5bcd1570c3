#pragma once
// What the shared components do in the audio-CD burner.
#include "controls/ComponentConfig.h"

const controls::ComponentConfig& CantrelComponents();
