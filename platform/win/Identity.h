#pragma once
// Who and where the program runs: the user's login name and the computer's host name.
#include "platform/win/wintypes.h"

#define UNLEN 256

// The login name of the user the program runs as. `size` holds the buffer's size and
// receives the name's length with its terminator; a buffer too small gets nothing,
// ERROR_INSUFFICIENT_BUFFER and the size needed. FALSE when the system knows no name.
BOOL GetUserName(LPSTR buffer, LPDWORD size);
// The host name. `size` holds the buffer's size and receives the name's length without its
// terminator; a buffer too small gets nothing, ERROR_BUFFER_OVERFLOW and the size needed.
BOOL GetComputerName(LPSTR buffer, LPDWORD size);
