# The desktop's view of the program: its menu entry, and its icon in the sizes the icon theme
# looks for. Included after the executable's own install rule.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.example.palmcrest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/palmcrest-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME palmcrest.png)
endforeach()
