# The program's icon is drawn at build time from the demo's art by
# qzgfx-icons: one PNG for each of the usual hicolor sizes, which the package
# installs, and the window's icon as a source file of the SDL back end.
set(QZGFX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QZGFX_ICON_DIR ${PROJECT_BINARY_DIR}/generated/icons)
set(QZGFX_WINDOW_ICON_SOURCE ${QZGFX_ICON_DIR}/window_icon_pixels.cpp)

set(icon_pngs)
foreach(size IN LISTS QZGFX_ICON_SIZES)
  list(APPEND icon_pngs ${QZGFX_ICON_DIR}/qzgfx-${size}.png)
  install(FILES ${QZGFX_ICON_DIR}/qzgfx-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME qzgfx.png)
endforeach()

add_custom_command(
  OUTPUT ${icon_pngs} ${QZGFX_WINDOW_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QZGFX_ICON_DIR}
  COMMAND qzgfx-icons ${QZGFX_ICON_DIR} ${QZGFX_ICON_SIZES}
  DEPENDS qzgfx-icons
  COMMENT "Drawing the program's icons from the demo's art"
  VERBATIM)
# The one target that runs the command: the SDL back end, which compiles the
# window's icon, waits for it (two targets that ran it could run it at once).
add_custom_target(qzgfx_icon_files ALL DEPENDS ${icon_pngs} ${QZGFX_WINDOW_ICON_SOURCE})
unset(icon_pngs)
