# Included by engine/CMakeLists.txt; paths are relative to engine/.
suite_add_fuzzer(sense_data SOURCE ${CMAKE_CURRENT_LIST_DIR}/SenseFuzz.cpp CORPUS scsi/fuzz/corpus LINK engine)
