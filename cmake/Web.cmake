# The browser build: the page, and the core's tests run under node. The C
# libraries (zlib with its minizip, libpng, giflib) are built for the browser from
# Debian's sources by scripts/web-libs into the folder that CMAKE_FIND_ROOT_PATH
# names; CLI11 and nlohmann-json are Debian's headers; GoogleTest is built
# from Debian's sources.

# A throw must unwind as on the desktop (CLI11, nlohmann-json and the standard
# library report through exceptions); a program grows its memory as it needs.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# Programs that run under node (the tests, the font converter) see the real
# file system; the page links its own in-memory one instead.
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -sNODERAWFS=1")

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_path(QZGFX_MINIZIP_INCLUDE_DIR minizip/zip.h REQUIRED)
find_library(QZGFX_MINIZIP_LIBRARY minizip REQUIRED)
add_library(minizip STATIC IMPORTED)
set_target_properties(minizip PROPERTIES IMPORTED_LOCATION ${QZGFX_MINIZIP_LIBRARY})
target_include_directories(minizip INTERFACE ${QZGFX_MINIZIP_INCLUDE_DIR})
target_link_libraries(minizip INTERFACE ZLIB::ZLIB)

# Only the three libraries' own folders of the host's headers (CLI11,
# nlohmann-json and stb, whose rectangle packer the atlas uses), never the
# host's C library headers beside them.
set(QZGFX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${QZGFX_HOST_HEADERS})
foreach(folder CLI nlohmann stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} not found: scripts/install-deps installs libcli11-dev, nlohmann-json3-dev and libstb-dev")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${QZGFX_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${QZGFX_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${QZGFX_HOST_HEADERS})
add_library(stb INTERFACE IMPORTED)
target_include_directories(stb SYSTEM INTERFACE ${QZGFX_HOST_HEADERS})

if(QZGFX_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # The page and node run one thread.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
