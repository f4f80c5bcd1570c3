// Cantrel, the audio-CD burner: the application object (the entry point is the framework's).
#include "audiocd/CantrelApp.h"

CCantrelApp theApp;
