/*
 * Routes seven events of control 1020 to the Rec handlers, which log them and then call the
 * dialog's own; other events fall through to CCantrelDlg's map.
 */
#include "RecordingDlg.h"

namespace cantrel_test
{

BEGIN_EVENTSINK_MAP(CRecordingDlg, CCantrelDlg)
ON_EVENT(CRecordingDlg, 1020, 5, RecCancelled, VTS_NONE)
ON_EVENT(CRecordingDlg, 1020, 6, RecComplete, VTS_NONE)
ON_EVENT(CRecordingDlg, 1020, 9, RecTrackStart, VTS_I2 VTS_I4)
ON_EVENT(CRecordingDlg, 1020, 10, RecProgress, VTS_I2 VTS_I4 VTS_I2)
ON_EVENT(CRecordingDlg, 1020, 11, RecError, VTS_I4 VTS_I4)
ON_EVENT(CRecordingDlg, 1020, 12, RecClosingTrack, VTS_I2)
ON_EVENT(CRecordingDlg, 1020, 23, RecFileError, VTS_I4 VTS_BSTR)
END_EVENTSINK_MAP()

} // namespace cantrel_test
