// Plays one MP3 or WAVE file through the player control as the audio-CD burner hosts it, and
// ends when PlayEnded arrives (CDSUITE_AUDIO chooses the output):
//   build/test/platform/outside/player/player_demo song.mp3
#include "platform/mfc/afx.h"
#include "platform/outside/player/Mp3Play.h"
#include "platform/outside/player/tests/resource.h"

#include <cstdio>
#include <string>

class CPlayerDemoDlg : public CDialog
{
public:
    explicit CPlayerDemoDlg(std::string file)
        : CDialog(IDD_PLAYER)
        , m_file(std::move(file))
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_PLAYER, m_player);
    }
    // The base call comes first because it runs DoDataExchange, which ties m_player to the
    // dialog's control; Open before that would have no control to call.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Only the endings .mp3 and .MP3 choose the first path; song.wav, song.Mp3 or no name at
        // all go to Open as the WAVE path.
        bool mp3 = m_file.size() > 4
            && (m_file.substr(m_file.size() - 4) == ".mp3" || m_file.substr(m_file.size() - 4) == ".MP3");
        short r = m_player.Open(mp3 ? m_file.c_str() : "", mp3 ? "" : m_file.c_str());
        std::printf("Open: %d\n", r);
        // Without this the dialog would wait for a PlayEnded that cannot come.
        if (r != 0 || m_player.Play() != 0)
            EndDialog(IDCANCEL);
        return TRUE;
    }
    void OnPlayEnded()
    {
        std::printf("PlayEnded\n");
        EndDialog(IDOK);
    }
    CMp3Play m_player;
    std::string m_file;
    DECLARE_EVENTSINK_MAP()
};
BEGIN_EVENTSINK_MAP(CPlayerDemoDlg, CDialog)
ON_EVENT(CPlayerDemoDlg, IDC_PLAYER, 2, OnPlayEnded, VTS_NONE)
END_EVENTSINK_MAP()

class CPlayerDemoApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        // Must precede DoModal, which creates the control by its registered class.
        RegisterMp3PlayControl();
        CPlayerDemoDlg dlg(__argc > 1 ? __argv[1] : "");
        m_pMainWnd = &dlg;
        dlg.DoModal();
        // FALSE ends the program without entering the application's message loop; DoModal has
        // already run one of its own.
        return FALSE;
    }
};

CPlayerDemoApp theApp;
