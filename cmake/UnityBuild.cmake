# Unity builds (SUITE_UNITY, on in the test builds): CMake writes each target's sources into
# batches of SUITE_UNITY_BATCH files, one #include after the other, and compiles a batch as one
# file. File-local names (anonymous namespaces, static functions and variables) of the files
# in a batch then share one scope; a file whose local name is the same as its neighbour's is
# compiled on its own instead, listed below with the file it clashes with and the name.
if(SUITE_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH})
endif()

# Paths from the project root.
set(SUITE_UNITY_APART
  # audiocd
  audiocd/TrackListUi.cpp                    # BurnUi.cpp: notice
  audiocd/tests/BurnFaultsTest.cpp           # BurnTest.cpp: largestDifference, samples
  # controls
  controls/HyperlinkStatic.cpp               # IconButton.cpp: kToolId
  controls/tests/BackgroundAndRulerTests.cpp # ScaleTests.cpp, TestDialog.h: columnHas, kRuler, pixel
  # engine
  engine/core/tests/LogChannelTest.cpp       # CdrThreadTest.cpp: isLine
  engine/disc/TocFileLexer.cpp               # CueFileParser.cpp: isBlank, isDigit, Keyword...
  engine/disc/tests/CueVcdImagerTest.cpp     # TocFileVcdImagerTest.cpp, TrackBlockReaderTest.cpp: kFixtures, bcd
  engine/disc/tests/TrackTest.cpp            # TocTest.cpp: silentTrack
  engine/drivers/CdrDriverRead.cpp           # CdrDriverBase.cpp: kShouldNotComeHere
  engine/drivers/vendor/SonyCDU920.cpp       # YamahaCDR10x.cpp: bcd, appendEntry
  engine/drivers/vendor/TeacCdr55.cpp        # YamahaCDR10x.cpp: bcd
  engine/drivers/tests/SonyCDU920Test.cpp    # YamahaCDR10xTest.cpp: tocWithEntries
  engine/drivers/tests/TeacCdr55Test.cpp     # DriverDeviceTest.cpp: checkCondition
  engine/drivers/tests/YamahaCDR10xTest.cpp  # DriverDeviceTest.cpp: checkCondition
  engine/drivers/tests/CDD2600Test.cpp       # using namespace chain_test: VendorDrive of VendorSim.h
  engine/drivers/tests/PlextorReaderTest.cpp # using namespace chain_test: VendorDrive of VendorSim.h
  engine/encode/tests/PQChannelEncoderTest.cpp # CdTextEncoderTest.cpp: text
  engine/jobs/Operations.cpp                 # JobMain.cpp: kMainWhere
  engine/read/tests/SimulatedDiscTest.cpp    # CdTextReadTest.cpp: textOf
  engine/scsi/tests/SimulatedDriveTest.cpp   # AspiLayerTest.cpp: kTestUnitReady
  engine/scsi/tests/TransportTest.cpp        # AspiLayerTest.cpp: kTestUnitReady
  # label designer
  labelapp/tracks/CddbParse.cpp              # CddbHttp.cpp, Playlist.cpp: isMultiLine, startsWith
  labelapp/view/ViewTools.cpp                # ViewCommands.cpp: objectOf
  labelapp/view/tests/RenderTest.cpp         # PrintTest.cpp: kRed
  labeldoc/docclass/tests/UndoTest.cpp       # ZelvaneDocTest.cpp: newDocument
  labeldoc/document/tests/PictureFileTest.cpp # DocumentFileTest.cpp: objectAt
  labeldoc/image/GifDecode.cpp               # JpegDecode.cpp, IconDecode.cpp: kNoMemory, bitCountOf
  labeldoc/image/PngDecode.cpp               # JpegDecode.cpp: kNoMemory, decodeStep
  labeldoc/image/PngEncode.cpp               # JpegEncode.cpp: encodeStep
  labeldoc/image/tests/PcxTgaWbmpTest.cpp    # GifCodecTest.cpp, JpegCodecTest.cpp: pilRgb, decodeFile
  # platform
  platform/aspi/sim/vendor/VendorCommands.cpp # sim/Codec.cpp: isrcChar
  platform/aspi/tests/SgRoadTest.cpp         # SgBackendTest.cpp, SimImageGoneTest.cpp: diagnostics, kTestUnitReady
  platform/mfc/controls/ComboBoxEx.cpp       # ShellAddressCombo.cpp, ScrollBars.cpp: RoleIndent, notify
  platform/mfc/shell/ShellFolderTree.cpp     # ShellAddressCombo.cpp: RolePath
  platform/mfc/print/PrintDialog.cpp         # ColorDialogs.cpp: script
  platform/mfc/tests/HostingTests.cpp        # DialogTests.cpp: g_log
  platform/mfc/tests/LifetimeTests.cpp       # DialogTests.cpp: g_log
  platform/mfc/tests/ShellControlTests.cpp   # ComboBoxExTests.cpp, TreeViewTests.cpp: kCombo, kTree
  platform/mfc/gdi/Blit.cpp                  # Bitmaps.cpp: kBlack, kWhite
  platform/mfc/gdi/UiDraw.cpp                # Icons.cpp: kWhite
  platform/mfc/gdi/Icons.cpp                 # Bitmaps.cpp: kBlack
  platform/mfc/gdi/tests/BlitTest.cpp        # BitmapsTest.cpp: kBlack, kWhite
  platform/mfc/gdi/tests/IconsTest.cpp       # BitmapsTest.cpp: fixture
  platform/mfc/gdi/tests/LinesAndShapesTest.cpp # BitmapsTest.cpp: kBlack, kWhite
  platform/mfc/gdi/tests/MappingAndClipTest.cpp # BitmapsTest.cpp: kBlack, kWhite
  platform/mfc/gdi/tests/OffscreenAndPrintTest.cpp # BitmapsTest.cpp, LinesAndShapesTest.cpp: kWhite, kRed
  platform/win/Sockets.cpp                   # Error.cpp: t_lastError
  platform/win/Identity.cpp                  # Files.cpp: copyOut
  platform/win/Module.cpp                    # Mci.cpp: State, state
  platform/win/Registry.cpp                  # Profile.cpp: parse
  platform/win/TemplateDialog.cpp            # internal/Kernel.h, used by Messages.cpp: current
  # videocd
  videocd/dialogs/MovieListUi.cpp            # ImageMaker.cpp: kMostMovies, readable
  videocd/dormant/PbcDialogs.cpp             # Pbc.cpp: loadString
  videocd/tests/ImageRoadsTest.cpp           # EndToEndTest.cpp: kSvcd, kVcd
  videocd/tests/SgRoadTest.cpp               # EndToEndTest.cpp: kSvcd, kVcd
  videocd/tests/MovieListUiTest.cpp          # DiscJobsTest.cpp: fixture
  # writer
  writer/iso/SessionImport.cpp               # SourceStream.cpp: sourceOpen, sourceRead...
  writer/tests/TrackListTest.cpp             # AudioBurnTest.cpp: made
  writer/tests/SessionImportTest.cpp         # LayoutModelTest.cpp: listing
)

# Every folder of the build, below <dir> (for source properties, which each folder keeps apart).
function(suite_unity_folders dir var)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(all ${dir})
  foreach(s ${subs})
    suite_unity_folders(${s} below)
    list(APPEND all ${below})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# suite_unity_apart_files(): marks the files above to compile on their own, in whichever folder
# a target lists them (the top CMakeLists.txt calls it after every folder).
function(suite_unity_apart_files)
  if(NOT SUITE_UNITY)
    return()
  endif()
  suite_unity_folders(${PROJECT_SOURCE_DIR} folders)
  foreach(f ${SUITE_UNITY_APART})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${f})
      message(FATAL_ERROR "cmake/UnityBuild.cmake lists ${f}, which is gone: take it off the list")
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} DIRECTORY ${folders}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
