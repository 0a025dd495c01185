# The desktop's view of the program: its menu entry, and its icon in the hicolor theme, at
# every size the program embeds (each ICON of resources/ui.manifest, named palmcrest-<size>.png)
# and as the scalable picture of the same palm. Included after the executable's own install rule.
# The entry names the installed program by its path (write_entry.cmake); the Debian package
# puts back the plain name (cmake/Packaging.cmake).
install(CODE "set(palmcrest_entry_source \"${CMAKE_CURRENT_LIST_DIR}/org.example.palmcrest.desktop\")
set(palmcrest_entry_staged \"${PROJECT_BINARY_DIR}/generated/desktop/org.example.palmcrest.desktop\")
set(palmcrest_entry_dir \"${CMAKE_INSTALL_DATADIR}/applications\")
set(palmcrest_bindir \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/write_entry.cmake)
# The icons the program embeds: the committed ones, or those the build made of them.
set(icons_dir ${PALMCREST_ASSETS_DIR}/icons)
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/ui.manifest icon_lines REGEX "^ICON ")
foreach(line IN LISTS icon_lines)
  if(NOT line MATCHES "^ICON +[0-9]+ +icons/palmcrest-([0-9]+)\\.png +[^ ]+$")
    message(FATAL_ERROR "resources/ui.manifest: an icon not named icons/palmcrest-<size>.png: ${line}")
  endif()
  set(size ${CMAKE_MATCH_1})
  install(FILES ${icons_dir}/palmcrest-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME palmcrest.png)
endforeach()
install(FILES ${icons_dir}/palmcrest.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
