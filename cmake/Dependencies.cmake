# Third-party libraries, gathered into one interface target that the modules link.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
include(${wxWidgets_USE_FILE})
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
find_package(Threads REQUIRED)

add_library(palmcrest_deps INTERFACE)
target_link_libraries(palmcrest_deps INTERFACE
  ${wxWidgets_LIBRARIES} PkgConfig::GTK3
  OpenGL::GL OpenGL::GLU OpenGL::GLX X11::X11 X11::Xrandr
  Freetype::Freetype Fontconfig::Fontconfig
  PkgConfig::OPENAL PkgConfig::PULSE PkgConfig::SNDFILE PkgConfig::FLUIDSYNTH Threads::Threads)
