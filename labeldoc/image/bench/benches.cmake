# Included by labeldoc/CMakeLists.txt when benchmarks are built.
# B7 resizes with ImageMagick's library in the same process, linked for the benchmark only.
pkg_check_modules(MAGICKCORE REQUIRED IMPORTED_TARGET MagickCore)
suite_add_bench(image_bench PLAIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageBench.cpp LINK labeldoc_image
  testing_bench PkgConfig::MAGICKCORE)
# B4 compares with giflib, linked for the benchmark only.
find_library(GIF_LIBRARY gif REQUIRED)
suite_add_bench(image_codec_bench PLAIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodecBench.cpp
  LINK labeldoc_image testing_bench ${GIF_LIBRARY})
