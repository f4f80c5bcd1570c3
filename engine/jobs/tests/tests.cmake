# The engine-thread harness of the core's tests (a receiver window playing the main window), and
# the simulated drives (testing/drive/).
if(TARGET engine_jobs_tests)
  target_sources(engine_jobs_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../core/tests/EngineHarness.cpp)
  target_link_libraries(engine_jobs_tests PRIVATE testing_drive)
endif()
