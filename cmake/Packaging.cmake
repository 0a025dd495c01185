# The program as its users receive it: the version that --version prints. The version is
# project()'s, nowhere else. Included after the executable is defined.

set(generated_dir ${PROJECT_BINARY_DIR}/generated)

file(CONFIGURE OUTPUT ${generated_dir}/palmcrest_version.h CONTENT [[
#pragma once
// Written by the build from project(VERSION); do not edit.
#define PALMCREST_VERSION "@PROJECT_VERSION@"
]] @ONLY)
# Every program built from app/main.cpp links this for the header.
add_library(palmcrest_version INTERFACE)
target_include_directories(palmcrest_version INTERFACE ${generated_dir})
target_link_libraries(palmcrest PRIVATE palmcrest_version)
