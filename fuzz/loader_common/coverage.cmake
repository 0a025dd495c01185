# The loader fuzz targets reach the backend through its module objects: those are built with
# coverage feedback for libFuzzer too (this build makes fuzz targets only).
foreach(module tonalink tonalink_openal)
  target_compile_options(${module} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()
set(PALMCREST_LOADER_FUZZ_SOURCES ${CMAKE_CURRENT_LIST_DIR}/loader_harness.cpp)
