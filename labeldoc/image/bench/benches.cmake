# Included by labeldoc/CMakeLists.txt when benchmarks are built.
suite_add_bench(image_bench PLAIN SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageBench.cpp LINK labeldoc_image)
