# Tests and fuzz target of the metafile layer (gdi/metafile/), included by the CMakeLists.txt
# that builds the drawing library; its sources are part of that library.
file(RELATIVE_PATH metafile_dir ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
if(SUITE_BUILD_TESTS)
  suite_add_tests(platform_metafile_tests DIR ${metafile_dir}/tests LINK platform_mfc testing GUI LABELS gui)
endif()
suite_add_fuzzer(metafile_bits SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz/MetafileFuzz.cpp
  CORPUS ${metafile_dir}/fuzz/corpus LINK platform_mfc)
if(SUITE_FUZZ)
  # Reading and playing one input must stay cheap: a slower input is a finding.
  target_compile_definitions(fuzz_metafile_bits PRIVATE METAFILE_FUZZ_SECONDS=2)
endif()
