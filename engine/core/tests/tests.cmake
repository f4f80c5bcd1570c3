# Included by engine/CMakeLists.txt: the engine-thread harness (testing/engine/).
if(TARGET engine_core_tests)
  target_link_libraries(engine_core_tests PRIVATE testing_engine)
endif()
