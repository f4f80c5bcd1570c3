# Included by engine/CMakeLists.txt: the CDDB tests check disc ids against libdiscid.
if(TARGET engine_cddb_tests)
  pkg_check_modules(LIBDISCID REQUIRED IMPORTED_TARGET libdiscid)
  target_link_libraries(engine_cddb_tests PRIVATE PkgConfig::LIBDISCID)
endif()
