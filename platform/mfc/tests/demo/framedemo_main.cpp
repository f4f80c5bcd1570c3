// The frame demo program (see FrameDemo.h).
#include "platform/mfc/tests/demo/FrameDemo.h"

CDemoApp theApp;
