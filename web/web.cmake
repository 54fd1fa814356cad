# The browser build, configured by emcmake (scripts/build-web.sh): the libraries come from
# POPWAVE_WEB_DEPS (built there by the script), tests and benchmarks stay native, and the
# game links into popwave.js, popwave.wasm and popwave.data (the content but its sounds, and
# the UI font). After the link, scripts/package-web.py turns them into the site in site/:
# the page, its files under content-hashed names, the sounds the page fetches after its
# first frame, the web app manifest, the icons, the service worker and a precompressed copy
# of every file that compresses.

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
# Errors are C++ exceptions, here as on a desktop: WebAssembly's own exceptions (every
# browser since 2022), which make a smaller and faster program than emscripten's emulation
# through JavaScript.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The page's file system holds the content here.
set(POPWAVE_CONTENT_DIR /content)

set(POPWAVE_WEB_FONT_DIR /usr/share/fonts/truetype/quicksand)
# The UI draws in two weights; the page carries no other font file, and of each only the
# characters a European language's text needs (Latin-1, the common punctuation, the euro,
# arrows, times and minus): a third of the download of the whole font.
set(POPWAVE_WEB_FONTS Quicksand-Medium.ttf Quicksand-Bold.ttf)
set(POPWAVE_WEB_FONT_CHARACTERS "U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,U+00D7,U+2212")
set(POPWAVE_WEB_SUBSET_DIR ${CMAKE_BINARY_DIR}/fonts)
foreach(font ${POPWAVE_WEB_FONTS})
  if(NOT EXISTS ${POPWAVE_WEB_SUBSET_DIR}/${font} OR ${POPWAVE_WEB_FONT_DIR}/${font} IS_NEWER_THAN ${POPWAVE_WEB_SUBSET_DIR}/${font})
    file(MAKE_DIRECTORY ${POPWAVE_WEB_SUBSET_DIR})
    execute_process(COMMAND /usr/bin/python3 -m fontTools.subset ${POPWAVE_WEB_FONT_DIR}/${font}
      --unicodes=${POPWAVE_WEB_FONT_CHARACTERS} --layout-features=* --output-file=${POPWAVE_WEB_SUBSET_DIR}/${font}
      RESULT_VARIABLE subset_result ERROR_VARIABLE subset_error)
    if(NOT subset_result EQUAL 0)
      message(FATAL_ERROR "cannot subset ${font} (Debian's python3-fonttools): ${subset_error}")
    endif()
  endif()
endforeach()

# Links target as the page's program and makes the site from it (target_site).
function(popwave_web_page target)
  set(web_dir ${CMAKE_SOURCE_DIR}/web)
  # SHELL: keeps each flag with its value (CMake drops repeated link options otherwise).
  # The sounds stay out of the data the first frame waits for: the page fetches them after
  # it (scripts/package-web.py puts them in the site, the page's web/popwave-pre.js).
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--exclude-file *.wav")
  foreach(font ${POPWAVE_WEB_FONTS})
    list(APPEND preload "SHELL:--preload-file ${POPWAVE_WEB_SUBSET_DIR}/${font}@${POPWAVE_WEB_FONT_DIR}/${font}")
  endforeach()
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576
    -sEXIT_RUNTIME=0
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=1
    # The renderer draws with WebGL 1's core alone; switching on every extension the browser
    # offers cost 18 to 35 ms of the start in headless Chromium, for nothing drawn.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # SDL's audio calls these from JavaScript (without emscripten's own SDL port nothing else
    # pulls them in). From a file: CMake's escaping would mangle the '$' in their names.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-functions.json
    # SDL_GetKeyboardState: the browser test reads whether a key reached SDL.
    "-sEXPORTED_FUNCTIONS=['_main','_popwave_saved_int','_popwave_set_saved_int','_popwave_touches_json','_popwave_take_touch_log_json','_popwave_safe_area_json','_popwave_sounds_arrived','_SDL_GetKeyboardState']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
    -lidbfs.js
    "SHELL:--pre-js ${web_dir}/popwave-pre.js"
    ${preload})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_dir}/popwave-pre.js)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # The site is made again whenever the program or a file of the page changes.
  file(GLOB page_files CONFIGURE_DEPENDS ${web_dir}/*.html ${web_dir}/*.js ${web_dir}/*.svg ${web_dir}/*.webmanifest)
  file(GLOB sound_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/sounds/*.wav)
  set(site_dir ${CMAKE_BINARY_DIR}/site)
  add_custom_command(OUTPUT ${site_dir}/build.json
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/package-web.py
      --built ${CMAKE_BINARY_DIR} --web ${web_dir} --out ${site_dir}
      --later ${CMAKE_SOURCE_DIR}/content/sounds --later-at ${POPWAVE_CONTENT_DIR}/sounds
    DEPENDS ${target} ${page_files} ${sound_files} ${CMAKE_SOURCE_DIR}/scripts/package-web.py
    COMMENT "Packaging the site into ${site_dir}")
  add_custom_target(${target}_site ALL DEPENDS ${site_dir}/build.json)
endfunction()
