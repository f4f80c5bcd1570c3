// Compiled by two tests: as it stands it must compile; with WRONG_SIGNATURE the handler's
// second parameter does not match VTS_I4 and the sink map must not compile.
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/wnd/CmdTarget.h"

class CSink : public CCmdTarget
{
public:
#ifdef WRONG_SIGNATURE
    void OnProgress(short, short)
    {
    }
#else
    void OnProgress(short, LONG)
    {
    }
#endif
    DECLARE_EVENTSINK_MAP()
};
BEGIN_EVENTSINK_MAP(CSink, CCmdTarget)
ON_EVENT(CSink, 1, 2, OnProgress, VTS_I2 VTS_I4)
END_EVENTSINK_MAP()
