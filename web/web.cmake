# The browser build, configured by emcmake (scripts/build-web.sh): the libraries come from
# POPWAVE_WEB_DEPS (built there by the script), tests and benchmarks stay native, and the
# game links into a page: popwave.js, popwave.wasm, popwave.data (content and UI font)
# beside our own index.html.

set(POPWAVE_TESTS OFF CACHE BOOL "Build the test suite" FORCE)
set(POPWAVE_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(POPWAVE_WEB_DEPS "" CACHE PATH "Install prefix of the libraries built for the browser")
if(NOT IS_DIRECTORY "${POPWAVE_WEB_DEPS}/lib")
  message(FATAL_ERROR "POPWAVE_WEB_DEPS (${POPWAVE_WEB_DEPS}) holds no libraries: build with scripts/build-web.sh")
endif()

# pkg-config sees only the browser libraries, never the system's.
set(ENV{PKG_CONFIG_LIBDIR} "${POPWAVE_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# The toolchain's C++ library lacks <coroutine>; web/include supplies it.
# clang 14 then says that std::experimental coroutines are deprecated (in LLVM 15, whose
# library has <coroutine>): true, and nothing to act on here.
add_compile_options(-isystem ${CMAKE_SOURCE_DIR}/web/include -Wno-deprecated-experimental-coroutine)
# Errors are C++ exceptions, here as on a desktop.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The page's file system holds the content here.
set(POPWAVE_CONTENT_DIR /content)

set(POPWAVE_WEB_FONT_DIR /usr/share/fonts/truetype/quicksand)

# Links target as the page's program and copies the page beside it.
function(popwave_web_page target)
  set(web_dir ${CMAKE_SOURCE_DIR}/web)
  # SHELL: keeps each flag with its value (CMake drops repeated link options otherwise).
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
  foreach(font Quicksand-Regular.ttf Quicksand-Medium.ttf Quicksand-Bold.ttf)
    list(APPEND preload "SHELL:--preload-file ${POPWAVE_WEB_FONT_DIR}/${font}@${POPWAVE_WEB_FONT_DIR}/${font}")
  endforeach()
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576
    -sEXIT_RUNTIME=0
    -sMIN_WEBGL_VERSION=1
    # SDL's audio calls these from JavaScript (without emscripten's own SDL port nothing else
    # pulls them in). From a file: CMake's escaping would mangle the '$' in their names.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-functions.json
    "-sEXPORTED_FUNCTIONS=['_main','_popwave_saved_int','_popwave_set_saved_int','_popwave_touches_json','_popwave_safe_area_json']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
    -lidbfs.js
    "SHELL:--pre-js ${web_dir}/popwave-pre.js"
    ${preload})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_dir}/popwave-pre.js)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_dir}/index.html $<TARGET_FILE_DIR:${target}>/index.html)
endfunction()
