#include "RecordingDlg.h"

#include "resources/cantrel/resource.h"
#include "writer/events/WriterEvent.h"

namespace cantrel_test
{

using writer::WriterEventId;

BEGIN_EVENTSINK_MAP(CRecordingDlg, CCantrelDlg)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteCancelled), RecCancelled, VTS_NONE)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteComplete), RecComplete, VTS_NONE)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::TrackWriteStart), RecTrackStart, VTS_I2 VTS_I4)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteProgress), RecProgress, VTS_I2 VTS_I4 VTS_I2)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteError), RecError, VTS_I4 VTS_I4)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::ClosingTrack), RecClosingTrack, VTS_I2)
ON_EVENT(CRecordingDlg, IDC_CDWRITER, DISPID(WriterEventId::FileError), RecFileError, VTS_I4 VTS_BSTR)
END_EVENTSINK_MAP()

} // namespace cantrel_test
