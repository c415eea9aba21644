# The Windows edition, cross-compiled with MinGW-w64 (cmake/windows-toolchain.cmake)
# against the libraries that scripts/windows-libs builds, and run under wine
# (CMAKE_CROSSCOMPILING_EMULATOR) for the build's own generators and the
# tests. The programs are linked statically, C++ runtime and all: a program
# that misses a DLL of the compiler's ends under wine with status 53 and
# without a word, and on Windows with a box that names the DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_link_options(-static)
# The programs' own names for their folders in the zip: all in one.
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_DOCDIR .)

# Every program reads its arguments and the system's names in UTF-8 (the
# manifest's code page), and the viewer has the program's icon.
set(QZGFX_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(QZGFX_WINDOWS_GENERATED ${PROJECT_BINARY_DIR}/generated/windows)
set(QZGFX_MANIFEST ${QZGFX_WINDOWS_DIR}/qzgfx.manifest)
configure_file(${QZGFX_WINDOWS_DIR}/program.rc.in ${QZGFX_WINDOWS_GENERATED}/program.rc @ONLY)

# Gives a program of the build (a tool or a test) the manifest.
function(qzgfx_windows_program target)
  target_sources(${target} PRIVATE ${QZGFX_WINDOWS_GENERATED}/program.rc)
  get_target_property(folder ${target} SOURCE_DIR)
  set_source_files_properties(${QZGFX_WINDOWS_GENERATED}/program.rc DIRECTORY ${folder}
                              PROPERTIES OBJECT_DEPENDS ${QZGFX_MANIFEST})
endfunction()

# The four programs once they are defined: the viewer a program of the
# desktop, without a console window of its own, with its icon.
function(qzgfx_windows_programs)
  foreach(program qzgfx-replay qzgfx-sprites qzgfx-mkdemo)
    qzgfx_windows_program(${program})
  endforeach()
  # The icon is drawn by then (cmake/Icons.cmake).
  configure_file(${QZGFX_WINDOWS_DIR}/viewer.rc.in ${QZGFX_WINDOWS_GENERATED}/viewer.rc @ONLY)
  target_sources(qzgfx PRIVATE ${QZGFX_WINDOWS_GENERATED}/viewer.rc)
  set_source_files_properties(${QZGFX_WINDOWS_GENERATED}/viewer.rc DIRECTORY ${PROJECT_SOURCE_DIR}/src/platform/sdl
                              PROPERTIES OBJECT_DEPENDS "${QZGFX_MANIFEST};${QZGFX_ICON_DIR}/qzgfx.ico")
  set_target_properties(qzgfx PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

# The zip that scripts/windows makes (CPack): the programs, the README and
# the licence as text files that Notepad opens.
foreach(document README.md LICENSE)
  get_filename_component(name ${document} NAME_WE)
  file(READ ${PROJECT_SOURCE_DIR}/${document} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${QZGFX_WINDOWS_GENERATED}/${name}.txt "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${document})
  install(FILES ${QZGFX_WINDOWS_GENERATED}/${name}.txt DESTINATION .)
endforeach()
unset(text)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qzgfx)
set(CPACK_PACKAGE_VENDOR "The QZGFX developers")
set(QZGFX_WINDOWS_ZIP qzgfx-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${QZGFX_WINDOWS_ZIP})
set(CPACK_STRIP_FILES ON)
include(CPack)
