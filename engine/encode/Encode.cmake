# Additions of the encoder folder to the engine's build (included by engine/CMakeLists.txt).

# Independent CD-TEXT decoders as test peers: libburn and libcdio (tests only).
if(TARGET engine_encode_tests)
  pkg_check_modules(ENCODE_PEERS REQUIRED IMPORTED_TARGET libburn-1 libcdio)
  target_link_libraries(engine_encode_tests PRIVATE PkgConfig::ENCODE_PEERS)
endif()

if(SUITE_BUILD_BENCHMARKS)
  add_subdirectory(encode/bench)
endif()
