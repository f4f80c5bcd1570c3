// The program entry for programs built on the class library: the application object's
// InitInstance and Run, as the original runtime started them.
#include "platform/mfc/afxwin.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
