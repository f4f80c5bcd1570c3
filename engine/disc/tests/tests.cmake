# Included by engine/CMakeLists.txt: the cue-sheet tests decode CD-TEXT packs with libcdio.
if(TARGET engine_disc_tests)
  pkg_check_modules(DISC_TEST_PEERS REQUIRED IMPORTED_TARGET libcdio)
  target_link_libraries(engine_disc_tests PRIVATE PkgConfig::DISC_TEST_PEERS)
endif()
