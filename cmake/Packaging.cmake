# The program as its users receive it: the version that --version prints, the manual page,
# the AppStream metadata, the package's documents, and the Debian package CPack makes of the
# install tree (cpack -G DEB in a Release build). The version is project()'s, read from NEWS.
# Included after the executable and its desktop entry are defined.

# PALMCREST_RELEASE_DATE, the day of the release project() names, comes with the version from
# NEWS (cmake/News.cmake); the metadata and the manual show it.
set(PALMCREST_APP_ID org.example.palmcrest)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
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

# Documents compressed the Debian way: gzip -9 without a name or a time stamp, so the same
# source gives the same bytes. Written at configure time, which a changed template reruns.
# A plain document (no @VARIABLE@ to fill in) is given with COPYONLY.
function(palmcrest_gzip_document template output)
  if(NOT ARGN)
    set(ARGN @ONLY)
  endif()
  configure_file(${template} ${generated_dir}/${output} ${ARGN})
  execute_process(COMMAND gzip -9n -c ${generated_dir}/${output}
    OUTPUT_FILE ${generated_dir}/${output}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()

palmcrest_gzip_document(${packaging_dir}/palmcrest.6.in palmcrest.6)
# The upstream changelog is NEWS itself, in plain text; the metadata's releases are its items.
# The package cpack makes is native (no Debian revision), so its changelog.gz is read as a
# Debian changelog: that package gets NEWS written as one instead (games_layout.cmake).
palmcrest_gzip_document(${PALMCREST_NEWS_FILE} changelog COPYONLY)
palmcrest_news_native_changelog(native_changelog)
file(CONFIGURE OUTPUT ${generated_dir}/native/changelog CONTENT "${native_changelog}" @ONLY)
execute_process(COMMAND gzip -9n -c ${generated_dir}/native/changelog
  OUTPUT_FILE ${generated_dir}/native/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
palmcrest_news_metainfo(PALMCREST_METAINFO_RELEASES)
configure_file(${packaging_dir}/${PALMCREST_APP_ID}.metainfo.xml.in ${generated_dir}/${PALMCREST_APP_ID}.metainfo.xml @ONLY)

install(FILES ${generated_dir}/palmcrest.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${generated_dir}/${PALMCREST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/palmcrest)
install(FILES ${generated_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/palmcrest)

# The Debian package: palmcrest_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palmcrest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Palmcrest developers")
set(CPACK_PACKAGE_CONTACT "The Palmcrest developers <developers@palmcrest.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3D viewer of a small tropical island")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Palmcrest draws a small tropical island in real time: a sky, the land, a
sea that rises and falls with the tide, palms, crates, a tilted raft with
a waving flag and seagulls circling overhead, with shadows, positional
sound and a General MIDI music track. Fly over it with the arrow keys and
the mouse; the menu hides and shows each part of the scene.
.
The viewer needs a sound device: without one it shows a message at
start-up and ends. To run it silently anyway, give OpenAL Soft its null
output: ALSOFT_DRIVERS=null palmcrest")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://palmcrest.example.org/)
# Depends comes from the binary's shared libraries, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The music needs a General MIDI soundfont and the loading text the outline font; without
# them the viewer still runs (silent music, no loading text).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm | timgm6mb-soundfont, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian keeps games in /usr/games: the package moves the program there from the bin/ that
# `cmake --install` gives, after staging and before the package is made of the staged files;
# and it takes NEWS as a Debian changelog.
# The desktop entry starts it by name, through PATH, which has /usr/games on Debian's desktops:
# the entry's Exec=, which `cmake --install` writes with the installed path, is put back to it.
file(CONFIGURE OUTPUT ${generated_dir}/games_layout.cmake CONTENT [[
set(staged "${CPACK_TEMPORARY_DIRECTORY}@CPACK_PACKAGING_INSTALL_PREFIX@")
file(MAKE_DIRECTORY "${staged}/games")
# Made with the umask's permissions: the package's folders are rwxr-xr-x whatever the umask.
file(CHMOD "${staged}/games"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${staged}/@CMAKE_INSTALL_BINDIR@/palmcrest" "${staged}/games/palmcrest")
file(GLOB left "${staged}/@CMAKE_INSTALL_BINDIR@/*")
if(left)
  message(FATAL_ERROR "the package would keep ${left} in @CMAKE_INSTALL_BINDIR@/")
endif()
file(REMOVE_RECURSE "${staged}/@CMAKE_INSTALL_BINDIR@")
set(entry "${staged}/@CMAKE_INSTALL_DATADIR@/applications/@PALMCREST_APP_ID@.desktop")
file(READ "${entry}" lines)
string(REGEX REPLACE "\nExec=[^\n]*\n" "\nExec=palmcrest\n" lines "${lines}")
file(WRITE "${entry}" "${lines}")
# A native package's changelog.gz is its Debian changelog: NEWS written as one.
file(COPY_FILE "@generated_dir@/native/changelog.gz" "${staged}/@CMAKE_INSTALL_DATADIR@/doc/palmcrest/changelog.gz")
]] @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${generated_dir}/games_layout.cmake)
# Every file and the archives carry the time of the last commit (SOURCE_DATE_EPOCH, unless
# the environment gives one), so that two builds of one commit give the same bytes. Read when
# cpack starts, not when the build is configured: a commit since then counts. Without git
# (a source archive), the release day.
file(CONFIGURE OUTPUT ${generated_dir}/source_date.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND date -u +%s -d "@PALMCREST_RELEASE_DATE@"
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${generated_dir}/source_date.cmake)
include(CPack)
