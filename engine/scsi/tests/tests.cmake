# Included by engine/CMakeLists.txt: the scripted ASPI library and the simulated drives
# (testing/drive/).
if(TARGET engine_scsi_tests)
  target_link_libraries(engine_scsi_tests PRIVATE testing_drive)
endif()
