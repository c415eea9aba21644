# The program's icon is drawn at build time from the demo's art by
# qzgfx-icons: one PNG for each of the usual hicolor sizes, which the package
# installs, the window's icon as a source file of the SDL back end, and on
# Windows the program's icon file, which qzgfx.exe holds as a resource.
set(QZGFX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QZGFX_ICON_DIR ${PROJECT_BINARY_DIR}/generated/icons)
set(QZGFX_WINDOW_ICON_SOURCE ${QZGFX_ICON_DIR}/window_icon_pixels.cpp)

set(icon_files)
foreach(size IN LISTS QZGFX_ICON_SIZES)
  list(APPEND icon_files ${QZGFX_ICON_DIR}/qzgfx-${size}.png)
  if(NOT WIN32)
    install(FILES ${QZGFX_ICON_DIR}/qzgfx-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME qzgfx.png)
  endif()
endforeach()
set(windows_icon)
if(WIN32)
  set(windows_icon --ico)
  list(APPEND icon_files ${QZGFX_ICON_DIR}/qzgfx.ico)
endif()

add_custom_command(
  OUTPUT ${icon_files} ${QZGFX_WINDOW_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QZGFX_ICON_DIR}
  COMMAND qzgfx-icons ${QZGFX_ICON_DIR} ${windows_icon} ${QZGFX_ICON_SIZES}
  DEPENDS qzgfx-icons
  COMMENT "Drawing the program's icons from the demo's art"
  VERBATIM)
# The one target that runs the command: the SDL back end, which compiles the
# window's icon, waits for it (two targets that ran it could run it at once).
add_custom_target(qzgfx_icon_files ALL DEPENDS ${icon_files} ${QZGFX_WINDOW_ICON_SOURCE})
unset(icon_files)
unset(windows_icon)
