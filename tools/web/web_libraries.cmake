# The web build's libraries and targets (included by the top-level CMakeLists.txt under emcmake).
# PB_WEB_LIBS: the prefix that tools/web/build-libs.sh printed.
#
# Two programs link the same layers: puzzlebox.js for the page (content preloaded, saves in
# IndexedDB) and puzzlebox-node.js, which runs headless under node with host folders mounted, so
# that the walkthroughs can check the WebAssembly build plays the game as the native one does.
if(NOT PB_WEB_LIBS)
  message(FATAL_ERROR "PB_WEB_LIBS is not set: run tools/web/build-libs.sh and pass its prefix")
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")  # -O3 makes the program larger for no measured gain
list(PREPEND CMAKE_PREFIX_PATH ${PB_WEB_LIBS})
list(PREPEND CMAKE_FIND_ROOT_PATH ${PB_WEB_LIBS})

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# nlohmann-json is header-only: its Debian headers, without the rest of the host's /usr/include.
find_path(pb_nlohmann_dir nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web-include)
file(CREATE_LINK ${pb_nlohmann_dir}/nlohmann ${CMAKE_BINARY_DIR}/web-include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/web-include)

# The names the layers link, as the native build has them.
foreach(pair "SDL2::SDL2=SDL2::SDL2-static" "SDL2_image::SDL2_image=SDL2_image::SDL2_image-static"
             "SDL2_mixer::SDL2_mixer=SDL2_mixer::SDL2_mixer-static" "SDL2_ttf::SDL2_ttf=SDL2_ttf::SDL2_ttf-static")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 wanted)
  list(GET pair 1 real)
  if(NOT TARGET ${wanted})
    add_library(${wanted} INTERFACE IMPORTED)
    set_target_properties(${wanted} PROPERTIES INTERFACE_LINK_LIBRARIES ${real})
  endif()
endforeach()
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION ${PB_WEB_LIBS}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${PB_WEB_LIBS}/include)
add_library(Threads::Threads INTERFACE IMPORTED)  # no threads on the web

# libc++ 13 keeps coroutines under std::experimental; the shim brings them into std.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/tools/web/include)
# clang warns on the shim (by design) and on a deliberate literal split in the save store.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine -Wno-string-concatenation)
add_link_options(-fwasm-exceptions -mtail-call)

function(pb_add_web_targets)
  target_compile_definitions(pb_base PUBLIC PB_DEFAULT_CONTENT_DIR="/content" PB_DEFAULT_GENERATED_DIR="/gen")
  set(common
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576 -sFORCE_FILESYSTEM=1
    -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=[FS,ENV,callMain,ccall]
    # SDL's audio needs these JS helpers (CMake and Ninja would each eat a "$": a response file).
    @${CMAKE_SOURCE_DIR}/tools/web/link-flags.rsp)
  set_target_properties(puzzlebox PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(puzzlebox PRIVATE ${common} -lidbfs.js -sENVIRONMENT=web -sINVOKE_RUN=0
    -sEXPORTED_FUNCTIONS=[_main,_pb_web_back,_pb_web_pointer,_pb_web_fonts_arrived,_pb_web_place_of]
    --pre-js ${CMAKE_SOURCE_DIR}/tools/web/page/pre.js)
  set_property(TARGET puzzlebox APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/page/pre.js)

  add_executable(puzzlebox-node ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(puzzlebox-node PRIVATE pb_app)
  set_target_properties(puzzlebox-node PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(puzzlebox-node PRIVATE ${common} -lnodefs.js -sENVIRONMENT=node -sNODEJS_CATCH_EXIT=0
    --pre-js ${CMAKE_SOURCE_DIR}/tools/web/node-pre.js)
  set_property(TARGET puzzlebox-node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/node-pre.js)
endfunction()
