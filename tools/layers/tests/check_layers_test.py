#!/usr/bin/env python3
"""The layer check on small trees: what it lets pass and what it reports."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_layers  # noqa: E402

# Headers every case can include.
TREE = [
    "platform/win/windows.h", "platform/mfc/afx.h", "platform/mfc/internal/Skin_p.h",
    "platform/aspi/wnaspi32.h", "platform/aspi/InProcess.h",
    "engine/core/Log.h", "engine/disc/Toc.h", "engine/jobs/CdrEngine.h", "writer/CdWriterControl.h", "writer/hosted/CDWriterXP.h",
    "controls/DiscScale.h", "labeldoc/Doc.h", "testing/TempDir.h",
    "videocd/VqCDRDlg.h", "videocd/tests/ShellCommands.h", "datadisc/TessalyDlg.h",
    "resources/morvell/resource.h", "resources/zelvane/resource.h", "audiocd/Local.h",
    "platform/mfc/afxwin.h", "platform/mfc/afxarch.h", "platform/mfc/afxcoll.h", "platform/mfc/gdi/AfxGdi.h",
    "platform/outside/LocalFiles.h", "platform/outside/ErrorCapture.h", "platform/outside/audio/AudioDecoder.h", "platform/outside/skin/SkinKit.h",
    "platform/outside/VcdImager.h", "platform/outside/UserFolder.h", "platform/outside/tests/OutsideTestSupport.h",
    "platform/aspi/sim/Codec.h", "platform/cdcodec/Codec.h",
    "videocd/dialogs/Dialogs.h", "videocd/jobs/DiscRoad.h", "videocd/project/MovieList.h",
    "platform/mfc/gdi/PrinterDC.h", "platform/mfc/controls/ListView_p.h", "platform/mfc/gdi/Printing.h",
    "platform/aspi/sg/SgBackend.h",
]

# What some of those headers hold (the rest hold only "#pragma once").
CONTENT = {
    "platform/mfc/gdi/PrinterDC.h": "#include <QPrinter>",
    "platform/mfc/gdi/Printing.h": '#include "PrinterDC.h"',  # private through another header
    "platform/aspi/sg/SgBackend.h": "#include <linux/sg.h>",
}

# (file, include line, reported)
CASES = [
    ("videocd/A.cpp", '#include "engine/core/Log.h"', False),
    ("videocd/A.cpp", '#include "controls/DiscScale.h"', False),
    ("videocd/A.cpp", '#include "resources/morvell/resource.h"', False),
    ("videocd/A.cpp", '#include "resources/zelvane/resource.h"', True),  # another program's
    ("audiocd/A.cpp", '#include "Local.h"', False),  # beside the file
    ("audiocd/A.cpp", '#include "datadisc/TessalyDlg.h"', True),  # programs not each other
    ("videocd/controls/tests/T.cpp", '#include "platform/mfc/internal/Skin_p.h"', False),  # listed exception
    ("datadisc/tests/T.cpp", '#include "platform/mfc/internal/Skin_p.h"', True),
    ("engine/core/A.cpp", '#include "videocd/VqCDRDlg.h"', True),
    ("engine/jobs/A.cpp", '#include "engine/disc/Toc.h"', False),  # an area below
    ("engine/disc/A.cpp", '#include "engine/jobs/CdrEngine.h"', True),  # an area above
    ("engine/core/A.cpp", '#include "engine/disc/Toc.h"', True),
    ("engine/newarea/A.cpp", '#include "engine/core/Log.h"', True),  # an area without a rule
    ("engine/disc/tests/T.cpp", '#include "engine/jobs/CdrEngine.h"', False),  # tests: any area
    ("engine/core/A.cpp", '#include "writer/CdWriterControl.h"', True),
    ("engine/scsi/A.cpp", '#include "platform/aspi/wnaspi32.h"', False),  # one header of the layer
    ("engine/scsi/A.cpp", '#include "platform/aspi/InProcess.h"', True),
    ("engine/core/A.cpp", '#include "platform/aspi/wnaspi32.h"', True),
    ("engine/core/tests/T.cpp", '#include "platform/aspi/InProcess.h"', False),  # simulated drives
    ("engine/core/tests/T.cpp", '#include "testing/TempDir.h"', False),
    ("engine/core/A.cpp", '#include "testing/TempDir.h"', True),
    ("engine/core/A.cpp", '#include "platform/mfc/afx.h"', True),  # no windows
    ("platform/win/A.cpp", '#include "platform/mfc/afx.h"', True),
    ("platform/mfc/A.cpp", '#include "platform/win/windows.h"', False),
    ("platform/aspi/A.cpp", '#include "engine/core/Log.h"', True),
    ("controls/A.cpp", '#include "writer/hosted/CDWriterXP.h"', True),
    ("controls/erase/A.cpp", '#include "writer/hosted/CDWriterXP.h"', False),
    ("controls/A.cpp", '#include "videocd/VqCDRDlg.h"', True),
    ("writer/A.cpp", '#include "platform/mfc/afx.h"', True),  # only the hosted wrapper
    ("writer/hosted/A.cpp", '#include "platform/mfc/afx.h"', False),
    ("writer/A.cpp", '#include "controls/DiscScale.h"', True),
    ("labeldoc/A.cpp", '#include "controls/DiscScale.h"', True),
    ("labelapp/A.cpp", '#include "labeldoc/Doc.h"', False),
    ("labelapp/A.cpp", '#include "platform/mfc/internal/Skin_p.h"', True),
    ("platform/outside/A.cpp", '#include "platform/mfc/internal/Skin_p.h"', False),
    # the label document: drawing, strings, collections, files and archives; no windows
    ("labeldoc/A.cpp", '#include "platform/mfc/afxarch.h"', False),
    ("labeldoc/A.cpp", '#include "platform/mfc/gdi/AfxGdi.h"', False),
    ("labeldoc/A.cpp", '#include "platform/mfc/afxwin.h"', True),
    ("labeldoc/A.cpp", '#include "platform/mfc/afx.h"', True),  # the umbrella holds the windows
    ("labeldoc/document/tests/T.cpp", '#include "platform/mfc/afx.h"', True),
    ("labeldoc/print/tests/T.cpp", '#include "platform/mfc/afx.h"', False),  # the print flow
    # its document class stands on the window layer's documents
    ("labeldoc/docclass/A.cpp", '#include "platform/mfc/afxwin.h"', False),
    ("labeldoc/docclass/A.cpp", '#include "labeldoc/Doc.h"', False),
    ("labeldoc/docclass/A.cpp", '#include "controls/DiscScale.h"', True),
    # the writer: the window-free outside components it uses, by name
    ("writer/A.cpp", '#include "platform/outside/LocalFiles.h"', False),
    ("writer/A.cpp", '#include "platform/outside/audio/AudioDecoder.h"', False),
    ("writer/A.cpp", '#include "platform/outside/ErrorCapture.h"', False),
    ("writer/A.cpp", '#include "platform/outside/skin/SkinKit.h"', True),
    ("writer/A.cpp", '#include "platform/outside/VcdImager.h"', True),
    ("writer/tests/T.cpp", '#include "platform/outside/tests/OutsideTestSupport.h"', False),
    ("writer/hosted/A.cpp", '#include "platform/outside/skin/SkinKit.h"', False),
    # the S/VCD burner's model: no windows, no dialogs
    ("videocd/jobs/A.cpp", '#include "videocd/project/MovieList.h"', False),
    ("videocd/project/A.cpp", '#include "platform/mfc/afxcoll.h"', False),
    ("videocd/jobs/A.cpp", '#include "platform/outside/VcdImager.h"', False),
    ("videocd/jobs/A.cpp", '#include "engine/core/Log.h"', False),
    ("videocd/jobs/A.cpp", '#include "platform/mfc/afx.h"', True),
    ("videocd/project/A.cpp", '#include "platform/mfc/afxwin.h"', True),
    ("videocd/jobs/A.cpp", '#include "videocd/dialogs/Dialogs.h"', True),
    ("videocd/project/A.cpp", '#include "controls/DiscScale.h"', True),
    ("videocd/jobs/A.cpp", '#include "platform/outside/UserFolder.h"', True),
    ("videocd/dialogs/A.cpp", '#include "videocd/jobs/DiscRoad.h"', False),  # the windows on their model
    # the CD codec: a home of its own under the simulated drives and the imager
    ("platform/outside/A.cpp", '#include "platform/cdcodec/Codec.h"', False),
    ("platform/outside/A.cpp", '#include "platform/aspi/sim/Codec.h"', True),
    ("platform/aspi/A.cpp", '#include "platform/cdcodec/Codec.h"', False),
    ("platform/cdcodec/A.cpp", '#include "platform/win/windows.h"', True),
    ("videocd/A.cpp", "#include <QWidget>", True),  # Qt only in platform/
    ("engine/core/A.cpp", "#include <unistd.h>", True),
    ("engine/core/A.cpp", "#include <cstdio>", False),
    ("videocd/tests/T.cpp", "#include <QWidget>", False),
    ("platform/mfc/A.cpp", "#include <QWidget>", False),
    # headers of the platform that bring Qt or the system, or are named _p.h, are its own
    ("labelapp/A.cpp", '#include "platform/mfc/gdi/PrinterDC.h"', True),
    ("labelapp/A.cpp", '#include "platform/mfc/gdi/Printing.h"', True),
    ("datadisc/A.cpp", '#include "platform/mfc/controls/ListView_p.h"', True),
    ("labeldoc/print/A.cpp", '#include "platform/mfc/gdi/PrinterDC.h"', True),
    ("platform/mfc/print/A.cpp", '#include "platform/mfc/gdi/PrinterDC.h"', False),
    ("labeldoc/print/tests/T.cpp", '#include "platform/mfc/gdi/PrinterDC.h"', False),  # tests use Qt
    ("datadisc/tests/T.cpp", '#include "platform/mfc/controls/ListView_p.h"', True),
    ("engine/scsi/A.cpp", '#include "platform/aspi/sg/SgBackend.h"', True),
    ("engine/scsi/tests/T.cpp", '#include "platform/aspi/sg/SgBackend.h"', False),
    ("testing/drive/K.h", '#include "platform/aspi/sg/SgBackend.h"', False),
]


class CheckLayersTest(unittest.TestCase):
    def run_case(self, path, line):
        with tempfile.TemporaryDirectory() as root:
            for f in TREE + [path]:
                os.makedirs(os.path.join(root, os.path.dirname(f)), exist_ok=True)
                with open(os.path.join(root, f), "w") as out:
                    out.write(line + "\n" if f == path else CONTENT.get(f, "#pragma once") + "\n")
            return check_layers.check(root)

    def test_cases(self):
        for path, line, reported in CASES:
            with self.subTest(path=path, line=line):
                problems = self.run_case(path, line)
                self.assertEqual(bool(problems), reported, problems)
                if reported:
                    self.assertTrue(problems[0].startswith(path + ":1: "), problems)


if __name__ == "__main__":
    unittest.main()
