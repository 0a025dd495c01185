# palmcrest_test_support: what the tests and the benchmarks share (a GL test window, a private
# Xvfb, the shared checks), headers only. Included from the top level, as the benchmarks use it
# in a build without the tests.
add_library(palmcrest_test_support INTERFACE)
target_include_directories(palmcrest_test_support INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(palmcrest_test_support INTERFACE OpenGL::GL OpenGL::GLU OpenGL::GLX X11::X11)
