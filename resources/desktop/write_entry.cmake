# Run by `cmake --install` (and by cpack, which installs the same way): writes the menu entry
# with Exec= naming the installed program by its absolute path, so that the entry starts it
# whatever the user's PATH holds (~/.local/bin, for one, is on it only from the next login).
# Set before this runs: palmcrest_entry_source (the entry as the source tree has it, with
# Exec=palmcrest), palmcrest_entry_staged (where the written entry is kept: in the build tree,
# with the source's file name) and palmcrest_entry_dir and palmcrest_bindir (the folders of
# the install rules).
foreach(dir palmcrest_entry_dir palmcrest_bindir)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_full "${${dir}}")
  else()
    set(${dir}_full "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(program "${palmcrest_bindir_full}/palmcrest")

# The desktop's quoting of an Exec= argument: in double quotes when it holds a reserved
# character, with ", `, $ and \ escaped by a backslash; then the string value's own escapes
# (each backslash doubled) and a literal % doubled.
set(argument "${program}")
set(reserved " \t\n\"'\\><~|&;$*?#()`[]")
string(LENGTH "${reserved}" count)
math(EXPR last "${count} - 1")
foreach(at RANGE ${last})
  string(SUBSTRING "${reserved}" ${at} 1 character)
  string(FIND "${argument}" "${character}" found)
  if(found GREATER -1)
    set(quote ON)
  endif()
endforeach()
if(quote)
  string(REPLACE "\\" "\\\\" argument "${argument}")
  foreach(character "\"" "`" "$")
    string(REPLACE "${character}" "\\${character}" argument "${argument}")
  endforeach()
  set(argument "\"${argument}\"")
endif()
string(REPLACE "\\" "\\\\" argument "${argument}")
string(REPLACE "%" "%%" argument "${argument}")

file(READ "${palmcrest_entry_source}" entry)
string(REPLACE "\nExec=palmcrest\n" "\nExec=${argument}\n" written "${entry}")
if(written STREQUAL entry)
  message(FATAL_ERROR "${palmcrest_entry_source} has no line Exec=palmcrest")
endif()
file(WRITE "${palmcrest_entry_staged}" "${written}")
file(INSTALL DESTINATION "${palmcrest_entry_dir_full}" TYPE FILE FILES "${palmcrest_entry_staged}")
