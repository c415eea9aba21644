# What an installed QZGFX needs beside its programs (the desktop entry, the
# manual pages, the licence and the changelog) and the Debian package that
# scripts/package makes of the release build with CPack.
set(QZGFX_MAINTAINER "The QZGFX developers <qzgfx@example.org>")
set(QZGFX_MANUAL_PAGES qzgfx qzgfx-replay qzgfx-sprites qzgfx-mkdemo)

# The release build is what the package holds, so it is hardened as Debian
# hardens its own packages' programs.
add_compile_options("$<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")

# The package's version is the project's, and its changelog must say so.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^qzgfx \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${changelog_top}', not with version ${PROJECT_VERSION}")
endif()
unset(changelog_top)

# Debian wants manual pages and changelogs compressed, without a time stamp
# so that the same sources give the same package.
find_program(QZGFX_GZIP gzip REQUIRED)
# Makes output.gz from a copy of source named output.
function(qzgfx_compress source output)
  add_custom_command(
    OUTPUT ${output}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
    COMMAND ${QZGFX_GZIP} -9 -n -f ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
set(docs_dir ${PROJECT_BINARY_DIR}/generated/docs)
file(MAKE_DIRECTORY ${docs_dir})
set(compressed_docs)
foreach(page IN LISTS QZGFX_MANUAL_PAGES)
  qzgfx_compress(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${docs_dir}/${page}.1)
  list(APPEND compressed_docs ${docs_dir}/${page}.1.gz)
  install(FILES ${docs_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
qzgfx_compress(${PROJECT_SOURCE_DIR}/packaging/changelog ${docs_dir}/changelog)
list(APPEND compressed_docs ${docs_dir}/changelog.gz)
add_custom_target(qzgfx_compressed_docs ALL DEPENDS ${compressed_docs})
unset(compressed_docs)
unset(docs_dir)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/qzgfx.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/generated/docs/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qzgfx)
set(CPACK_PACKAGE_VENDOR "The QZGFX developers")
set(CPACK_PACKAGE_CONTACT ${QZGFX_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Stripped as Debian strips programs, without the compiler's notes either.
set(CPACK_QZGFX_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DropCompilerNotes.cmake)
# Folders as Debian has them, whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QZGFX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The menu entry's folder chooser, and the X core fonts that SDL's message
# box draws its text in where neither chooser is there to show it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity | kdialog, xfonts-base")
# CPack indents the lines after the first, which are the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "viewer for the graphics archives of the role-playing game QZ
QZGFX shows every frame of every shape in the game's archives (the world's
shapes, the interface graphics and the fonts) on a 320x200, 256-colour
screen in the game's own palette, in a window, driven by the keyboard. It
saves frames as 8-bit BMP files and only ever reads the game's files.
.
The package also holds qzgfx-replay, which runs the viewer without a window
on a list of keys and writes what the screen showed; qzgfx-sprites, which
exports the frames as PNG pictures and builds archives again from them; and
qzgfx-mkdemo, which writes a folder of demo data of QZGFX's own making, so
that no game files are needed to try it.")
include(CPack)
