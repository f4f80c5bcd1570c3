# Included by engine/CMakeLists.txt: the simulated drives (testing/drive/); CD-TEXT read from a
# disc is also decoded by libcdio.
if(TARGET engine_read_tests)
  pkg_check_modules(READ_PEERS REQUIRED IMPORTED_TARGET libcdio)
  target_link_libraries(engine_read_tests PRIVATE testing_drive PkgConfig::READ_PEERS)
endif()
