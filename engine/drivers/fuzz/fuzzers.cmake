# Included by engine/CMakeLists.txt; paths are relative to engine/.
suite_add_fuzzer(drivers_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/DriversFileFuzz.cpp
  CORPUS drivers/fuzz/corpus LINK engine)
suite_add_fuzzer(drive_answers SOURCE ${CMAKE_CURRENT_LIST_DIR}/DriveAnswersFuzz.cpp
  CORPUS drivers/fuzz/answers LINK engine platform_aspi)
if(SUITE_BUILD_TESTS)
  # Remakes the drive-answers seeds (see the file); not part of the build.
  add_executable(make_drive_answer_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeDriveAnswerSeeds.cpp)
  target_link_libraries(make_drive_answer_seeds PRIVATE engine platform_aspi)
endif()
suite_add_fuzzer(write_answers SOURCE ${CMAKE_CURRENT_LIST_DIR}/WriteAnswersFuzz.cpp
  CORPUS drivers/fuzz/write-answers LINK engine platform_aspi)
