# Additions of the encoder folder to the engine's build (included by engine/CMakeLists.txt).

# Independent CD-TEXT decoders as test peers: libburn and libcdio (tests only).
if(TARGET engine_encode_tests)
  pkg_check_modules(ENCODE_PEERS REQUIRED IMPORTED_TARGET libburn-1 libcdio)
  target_link_libraries(engine_encode_tests PRIVATE PkgConfig::ENCODE_PEERS)
endif()

if(SUITE_BUILD_BENCHMARKS)
  add_subdirectory(encode/bench)
endif()

# Fuzz builds leave the sector codec out of the coverage instrumentation: no branch of it
# depends on outside bytes, and tracing the comparisons of its parity loops took most of the
# time of the fuzzers that write (thousands of encoded blocks per input).
if(SUITE_FUZZ)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/encode/SectorEncoder.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()
