# Included by labeldoc/CMakeLists.txt when benchmarks are built.
suite_add_bench(image_bench PLAIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageBench.cpp LINK labeldoc_image
  testing_bench)
# B4 compares with giflib, linked for the benchmark only.
find_library(GIF_LIBRARY gif REQUIRED)
suite_add_bench(image_codec_bench PLAIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodecBench.cpp
  LINK labeldoc_image ${GIF_LIBRARY})
