# The program as users receive it (the Release build, which the Debian package is made from)
# gets Debian's hardening: what `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives
# (fortified string and memory functions, the strong stack protector, format checks, a
# position-independent executable, read-only relocations bound at start-up), plus the stack
# clash protection that newer Debian releases add. Their control-flow protection is left out:
# Debian 12's C start files carry no mark for it, so no program linked here can have it.
# Every target of the build takes the flags, so that no object of the program is left out.
# Other build types keep their own settings, and the sanitizer build never takes these (the
# sanitizers bring their own checks, which fortified functions would partly hide).
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR PALMCREST_SANITIZE)
  return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# A compiler may define _FORTIFY_SOURCE itself: ours replaces it, without a redefinition warning.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong;-fstack-clash-protection>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wformat;-Werror=format-security>")
add_link_options(LINKER:-z,relro LINKER:-z,now)
