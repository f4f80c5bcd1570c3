# Included by labeldoc/CMakeLists.txt; corpus paths are relative to labeldoc/.
set(image_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
suite_add_fuzzer(image_jpeg_decode SOURCE ${image_fuzz_dir}/JpegDecodeFuzz.cpp
  CORPUS image/tests/fixtures/corpus/jpeg LINK labeldoc_image)
suite_add_fuzzer(image_png_decode SOURCE ${image_fuzz_dir}/PngDecodeFuzz.cpp
  CORPUS image/tests/fixtures/corpus/png LINK labeldoc_image)
suite_add_fuzzer(image_archive_form SOURCE ${image_fuzz_dir}/ArchiveFormFuzz.cpp
  CORPUS image/tests/fixtures/corpus/archive LINK labeldoc_image)
suite_add_fuzzer(image_stream_ops SOURCE ${image_fuzz_dir}/StreamOpsFuzz.cpp
  CORPUS image/tests/fixtures/corpus/stream LINK labeldoc_image)
suite_add_fuzzer(image_decode_encode SOURCE ${image_fuzz_dir}/DecodeEncodeFuzz.cpp
  CORPUS image/tests/fixtures/corpus/roundtrip LINK labeldoc_image)
suite_add_fuzzer(image_bmp_ico SOURCE ${image_fuzz_dir}/BmpIconFuzz.cpp
  CORPUS image/tests/fixtures/corpus/bmp LINK labeldoc_image)
suite_add_fuzzer(image_gif SOURCE ${image_fuzz_dir}/GifFuzz.cpp
  CORPUS image/tests/fixtures/corpus/gif LINK labeldoc_image)
suite_add_fuzzer(image_pcx_tga_wbmp SOURCE ${image_fuzz_dir}/PcxTgaWbmpFuzz.cpp
  CORPUS image/tests/fixtures/corpus/pcx LINK labeldoc_image)
suite_add_fuzzer(image_tiff SOURCE ${image_fuzz_dir}/TiffFuzz.cpp
  CORPUS image/tests/fixtures/corpus/tiff LINK labeldoc_image)
suite_add_fuzzer(image_metafile SOURCE ${image_fuzz_dir}/MetafileFuzz.cpp
  CORPUS image/tests/fixtures/corpus/metafile LINK labeldoc_image)
