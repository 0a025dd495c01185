# Embeds the files a resource manifest names into an object library, with a table that
# platform/resources.cpp searches by type name and id. No file is read at run time.
#
# Manifest lines: TYPE ID PATH (PATH relative to the manifest's folder); '#' starts a comment.
#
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
    file(STRINGS ${manifest} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      string(REGEX MATCH "^([A-Z0-9_]+)[ \t]+([0-9]+)[ \t]+(.+)$" ok "${line}")
      if(NOT ok)
        message(FATAL_ERROR "${manifest}: malformed line '${line}'")
      endif()
      set(type ${CMAKE_MATCH_1})
      set(id ${CMAKE_MATCH_2})
      set(path ${base}/${CMAKE_MATCH_3})
      if("${type} ${id}" IN_LIST arg_EXCLUDE)
        continue()
      endif()
      if(NOT EXISTS ${path})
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
