# The screen's 8x8 glyphs come from the system's console font; the build turns
# that font into a source file so the repository carries no font data.
if(NOT EXISTS "${QZGFX_CONSOLE_FONT}")
  message(FATAL_ERROR
    "Console font '${QZGFX_CONSOLE_FONT}' not found. Install Debian's console-setup-linux "
    "package, or set QZGFX_CONSOLE_FONT to another PSF1 8x8 font with a Unicode table.")
endif()

add_executable(qzgfx-fontgen
  ${PROJECT_SOURCE_DIR}/tools/fontgen/psf_to_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp)
target_include_directories(qzgfx-fontgen PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qzgfx-fontgen PRIVATE ZLIB::ZLIB)

set(QZGFX_GLYPHS_SOURCE ${PROJECT_BINARY_DIR}/generated/glyphs_8x8.cpp)
add_custom_command(
  OUTPUT ${QZGFX_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND qzgfx-fontgen ${QZGFX_CONSOLE_FONT} ${QZGFX_GLYPHS_SOURCE}
  DEPENDS qzgfx-fontgen ${QZGFX_CONSOLE_FONT}
  COMMENT "Converting ${QZGFX_CONSOLE_FONT} into the screen glyphs"
  VERBATIM)
