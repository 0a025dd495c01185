# Embeds the files a resource manifest names into an object library, with a table that
# platform/resources.cpp searches by type name and id. No file is read at run time.
#
# Manifest lines: TYPE ID PATH NAME (PATH relative to the manifest's folder; NAME the id's
# constant in the generated platform/resource_ids.h, a k and a capital letter, then letters and
# digits); '#' starts a comment.

# palmcrest_manifest_entries(<var> <manifest>): the manifest's resources, in order, as entries
# TYPE|ID|PATH|NAME. A malformed line, or one without a name, stops with the line in the message.
function(palmcrest_manifest_entries var manifest)
  file(STRINGS ${manifest} lines)
  set(entries "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^[A-Z0-9_]+[ \t]+[0-9]+[ \t]+[^ \t]+$")
      message(FATAL_ERROR "${manifest}: '${line}' has no name; a line is TYPE ID PATH NAME")
    endif()
    if(NOT line MATCHES "^([A-Z0-9_]+)[ \t]+([0-9]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)$")
      message(FATAL_ERROR "${manifest}: malformed line '${line}'; a line is TYPE ID PATH NAME")
    endif()
    set(entry "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}|${CMAKE_MATCH_4}")
    set(name ${CMAKE_MATCH_4})
    if(NOT name MATCHES "^k[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${manifest}: '${line}': the name ${name} is not a k, a capital letter, then letters and digits")
    endif()
    list(APPEND entries "${entry}")
  endforeach()
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()

# palmcrest_split_entry(<entry>): sets type, id, path and name from one entry.
macro(palmcrest_split_entry entry)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 type)
  list(GET fields 1 id)
  list(GET fields 2 path)
  list(GET fields 3 name)
endmacro()

# palmcrest_resource_ids(<header> MANIFESTS <file>...): writes <header>, one constant per
# resource with its id, named by the manifests. A name given twice stops with both places.
function(palmcrest_resource_ids header)
  cmake_parse_arguments(arg "" "" "MANIFESTS" ${ARGN})
  set(names "")
  set(places "")
  set(constants "")
  foreach(manifest IN LISTS arg_MANIFESTS)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    endif()
    palmcrest_manifest_entries(entries ${manifest})
    foreach(entry IN LISTS entries)
      palmcrest_split_entry("${entry}")
      list(FIND names ${name} seen)
      if(NOT seen EQUAL -1)
        list(GET places ${seen} first)
        message(FATAL_ERROR "${manifest}: ${type} ${id}: the name ${name} is already given to ${first}")
      endif()
      list(APPEND names ${name})
      list(APPEND places "${type} ${id} (${manifest})")
      string(APPEND constants "inline constexpr int ${name} = ${id};  // ${type} ${path}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT
"// Generated from the resource manifests; do not edit.
// The ids of the embedded resources, by the names the manifests give them.
#pragma once

${constants}" @ONLY)
endfunction()

# palmcrest_resource_table(<target> MANIFESTS <file>... [EXCLUDE "<TYPE> <ID>"...])
# An EXCLUDE leaves a resource out, for test builds that must run without it.
function(palmcrest_resource_table target)
  cmake_parse_arguments(arg "" "" "MANIFESTS;EXCLUDE" ${ARGN})
  set(asm "    .section .note.GNU-stack,\"\",@progbits\n    .section .rodata.palmcrest_resources,\"a\"\n")
  set(decls "")
  set(rows "")
  set(depends "")
  set(index 0)
  foreach(manifest IN LISTS arg_MANIFESTS)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    get_filename_component(base ${manifest} DIRECTORY)
    palmcrest_manifest_entries(entries ${manifest})
    foreach(entry IN LISTS entries)
      palmcrest_split_entry("${entry}")
      set(path ${base}/${path})
      if("${type} ${id}" IN_LIST arg_EXCLUDE)
        continue()
      endif()
      # A file the build makes (PALMCREST_GENERATE_ASSETS) is not there yet at configure time.
      get_source_file_property(made ${path} GENERATED)
      if(NOT EXISTS ${path} AND NOT made)
        message(FATAL_ERROR "${manifest}: ${type} ${id}: no file ${path}")
      endif()
      set(sym palmcrest_res_${index})
      string(APPEND asm "    .balign 16\n    .globl ${sym}_begin\n${sym}_begin:\n    .incbin \"${path}\"\n    .globl ${sym}_end\n${sym}_end:\n")
      string(APPEND decls "extern \"C\" const unsigned char ${sym}_begin[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
      string(APPEND rows "    {\"${type}\", ${id}, ${sym}_begin, ${sym}_end},\n")
      list(APPEND depends ${path})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  if(rows STREQUAL "")
    # An empty table still needs one row for a valid array; the lookup skips it.
    set(rows "    {\"\", -1, nullptr, nullptr},\n")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(CONFIGURE OUTPUT ${out}/resources.S CONTENT "${asm}" @ONLY)
  file(CONFIGURE OUTPUT ${out}/resource_table.cpp CONTENT
"// Generated from the resource manifests; do not edit.
#include \"platform/resources.h\"

${decls}
namespace {
const platform::EmbeddedResource kTable[] = {
${rows}};
}  // namespace

namespace platform {
std::span<const EmbeddedResource> EmbeddedResourceTable() { return kTable; }
}  // namespace platform
" @ONLY)
  set_source_files_properties(${out}/resources.S PROPERTIES OBJECT_DEPENDS "${depends}")
  add_library(${target} OBJECT ${out}/resources.S ${out}/resource_table.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# cmake -DOUTPUT=<header> "-DMANIFESTS=<file>;..." -P cmake/EmbedResources.cmake writes the ids
# header alone, as the build does (the check of the manifests' names runs it on fixtures).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  palmcrest_resource_ids(${OUTPUT} MANIFESTS ${MANIFESTS})
endif()
