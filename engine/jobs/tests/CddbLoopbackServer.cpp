// The CDDB client tests' loopback server, built into this binary for the READ_CDDB job.
#include "engine/cddb/tests/LoopbackServer.cpp"
