# Included by engine/CMakeLists.txt; paths are relative to engine/.
suite_add_fuzzer(drivers_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/DriversFileFuzz.cpp
  CORPUS drivers/fuzz/corpus LINK engine)
