# Included by engine/CMakeLists.txt: the simulated drives (testing/drive/); the generic MMC
# tests decode the CD-TEXT a recorder received with libcdio.
if(TARGET engine_drivers_tests)
  pkg_check_modules(DRIVERS_TEST_PEERS REQUIRED IMPORTED_TARGET libcdio)
  target_link_libraries(engine_drivers_tests PRIVATE testing_drive PkgConfig::DRIVERS_TEST_PEERS)
endif()
