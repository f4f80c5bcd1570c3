# The engine-thread harness (testing/engine/) and the simulated drives (testing/drive/).
if(TARGET engine_jobs_tests)
  target_link_libraries(engine_jobs_tests PRIVATE testing_engine testing_drive)
endif()
