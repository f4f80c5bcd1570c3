# Included by engine/CMakeLists.txt; paths are relative to engine/.
suite_add_fuzzer(cddb_reply SOURCE ${CMAKE_CURRENT_LIST_DIR}/CddbReplyFuzz.cpp
  CORPUS cddb/tests/fixtures/replies LINK engine)
suite_add_fuzzer(cddb_wire SOURCE ${CMAKE_CURRENT_LIST_DIR}/CddbWireFuzz.cpp CORPUS cddb/fuzz/wire LINK engine)
