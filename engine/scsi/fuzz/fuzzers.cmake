# Included by engine/CMakeLists.txt; paths are relative to engine/.
suite_add_fuzzer(sense_data SOURCE ${CMAKE_CURRENT_LIST_DIR}/SenseFuzz.cpp CORPUS scsi/fuzz/corpus LINK engine)
suite_add_fuzzer(device_scan SOURCE ${CMAKE_CURRENT_LIST_DIR}/DeviceScanFuzz.cpp CORPUS scsi/fuzz/inquiry
  LINK engine platform_aspi)
