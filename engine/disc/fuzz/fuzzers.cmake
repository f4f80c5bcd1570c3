# Included by engine/CMakeLists.txt; paths are relative to engine/.
suite_add_fuzzer(cue_file_parser SOURCE ${CMAKE_CURRENT_LIST_DIR}/CueFileParserFuzz.cpp
  CORPUS disc/tests/fixtures/cue LINK engine)
suite_add_fuzzer(toc_parser SOURCE ${CMAKE_CURRENT_LIST_DIR}/TocFileParserFuzz.cpp
  CORPUS disc/tests/fixtures/TocFile LINK engine)
suite_add_fuzzer(wav_header SOURCE ${CMAKE_CURRENT_LIST_DIR}/WaveHeaderFuzz.cpp
  CORPUS disc/fuzz/wav LINK engine)
