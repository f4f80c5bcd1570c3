#pragma once
// A CD Tracks Information dialog shown over a document of its own, and what the tests read of
// it: the rows, the cell editor, key presses on the editor.
#include "labelapp/tracksdlg/InPlaceEdit.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "platform/mfc/mfctesting.h"
#include "resources/zelvane/resource.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tracks_test
{

using Row = std::vector<std::string>; // columns 0 to 3

inline void pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

class DialogTest : public ::testing::Test
{
protected:
    void AddTrack(const char* artist, const char* title, const char* time)
    {
        auto* track = new CTrackInfo;
        track->m_strArtist = artist;
        track->m_strTitle = title;
        track->m_strPlayTime = time;
        doc.m_tracks.push_back(track);
    }

    void Open()
    {
        dlg = std::make_unique<CTrackInfoDlg>(&doc);
        ASSERT_TRUE(dlg->Create(IDD_TRACKINFO));
        dlg->ShowWindow(SW_SHOW);
        pump();
    }

    void TearDown() override
    {
        if (dlg && ::IsWindow(dlg->m_hWnd))
            dlg->DestroyWindow();
        pump();
    }

    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        for (int r = 0; r < dlg->m_list.GetItemCount(); ++r) {
            Row row;
            for (int c = 0; c < 4; ++c)
                row.push_back(std::string(dlg->m_list.GetItemText(r, c)));
            rows.push_back(row);
        }
        return rows;
    }

    // The open cell editor, null when there is none.
    CInPlaceEdit* Editor() const
    {
        return dynamic_cast<CInPlaceEdit*>(dlg->m_list.GetDlgItem(IDC_INPLACE_EDIT));
    }

    // A key pressed and released on the cell editor, as the user types it.
    void Press(Qt::Key key)
    {
        CInPlaceEdit* edit = Editor();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(mfc_testing::widgetOf(edit->m_hWnd), key);
        pump();
    }

    void Type(const char* text)
    {
        CInPlaceEdit* edit = Editor();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(mfc_testing::widgetOf(edit->m_hWnd), text);
        pump();
    }

    CZelvaneDoc doc;
    std::unique_ptr<CTrackInfoDlg> dlg;
};

} // namespace tracks_test
