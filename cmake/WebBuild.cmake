# The web page (scripts/web): the show, the PC model, what the hosts share and the page's own
# host (src/web) as one WebAssembly module, built with Emscripten. The built-in data comes from
# the generators of a native build (INTRO_NATIVE_GENERATED: its generated/ folder), since a
# generator must run on the machine that builds.
#
# Writes the site into INTRO_SITE_DIR: index.html, the page's scripts, intro.js and intro.wasm,
# and what only ?verify loads: intro-verify.js and .wasm, and the digests.

set(INTRO_NATIVE_GENERATED "" CACHE PATH "generated/ of a native build, with the built-in data")
set(INTRO_SITE_DIR ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "where the site is written")
if(NOT EXISTS ${INTRO_NATIVE_GENERATED}/assets.cmake)
    message(FATAL_ERROR "INTRO_NATIVE_GENERATED must name a native build's generated/ folder "
                        "(scripts/web makes one)")
endif()
# The generators' sources, as the native build lists them (its target assets-cpp makes them).
include(${INTRO_NATIVE_GENERATED}/assets.cmake)
set(asset_sources ${INTRO_ASSET_SOURCES})
file(GLOB_RECURSE pc_sources CONFIGURE_DEPENDS src/pc/*.cpp)
file(GLOB_RECURSE show_sources CONFIGURE_DEPENDS src/intro/*.cpp)
file(GLOB web_sources CONFIGURE_DEPENDS src/web/*.cpp)
set(shared_sources src/host/shared/effect_names.cpp src/host/shared/frame_hash.cpp
    src/host/shared/frame_image.cpp src/host/shared/option_values.cpp src/host/shared/pacer.cpp
    src/host/shared/scaling.cpp src/host/shared/show_digests.cpp src/host/shared/time_of_day.cpp
    src/host/shared/frame_trace.cpp)

# Compiled once for both modules.
add_library(intro_web OBJECT ${web_sources} ${shared_sources} ${show_sources} ${pc_sources}
            ${asset_sources})
target_include_directories(intro_web PRIVATE src)
# The show's exits (DOS function 4Ch) and the model's faults are C++ exceptions.
target_compile_options(intro_web PRIVATE -fexceptions)
set(web_exports _web_configure _web_play _web_key _web_rgba _web_type _web_skip _web_discount
    _web_lengthen_lead _web_plan _web_verify_show _web_verify_line _web_study _web_trace _web_dac
    _web_seed _web_keys _web_survey
    _malloc _free)
# The effects' names, for the page's chooser.
list(APPEND web_exports _web_effects)
list(JOIN web_exports "," web_exports)
set(module_options
    -fexceptions
    -sMODULARIZE=1 -sEXPORT_NAME=createIntro -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=[${web_exports}]
    -sEXPORTED_RUNTIME_METHODS=[ccall,stringToUTF8,lengthBytesUTF8,UTF8ToString,HEAPU8,HEAP32]
    -sINCOMING_MODULE_JS_API=[page,print,printErr,onAbort]
    --closure=0)

# The page's module: the show blocks as a DOS program does, and page_wait unwinds it to the
# page and back (ASYNCIFY), which costs every call on the way a little.
add_executable(intro $<TARGET_OBJECTS:intro_web>)
target_link_options(intro PRIVATE ${module_options}
    -sASYNCIFY=1 -sASYNCIFY_IMPORTS=[page_wait] -sASYNCIFY_STACK_SIZE=65536)
# ?verify's: it plays both shows straight through and never waits, so it goes without. It also
# runs in a worker (web/verify_worker.js), which plays the second show beside the page.
add_executable(intro-verify $<TARGET_OBJECTS:intro_web>)
target_link_options(intro-verify PRIVATE ${module_options} -sENVIRONMENT=web,worker)

# The page and its modules, each file of web/ as it is.
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
     ${CMAKE_SOURCE_DIR}/web/*.json)
# The page's icons are the desktop's, which the native build draws (tools/icon).
get_filename_component(native_build ${INTRO_NATIVE_GENERATED} DIRECTORY)
set(icon_sizes 16 32 48 128 256)
set(icon_copies "")
foreach(size ${icon_sizes})
    list(APPEND icon_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
         ${native_build}/share/icons/hicolor/${size}x${size}/apps/intro.png
         ${INTRO_SITE_DIR}/icons/intro-${size}.png)
endforeach()
# What the service worker keeps for a visit without the network: all that playing loads.
set(offline_files ./ LICENSE.txt intro.js intro.wasm preview.png)
foreach(file ${page_files})
    get_filename_component(name ${file} NAME)
    list(APPEND offline_files ${name})
endforeach()
foreach(size ${icon_sizes})
    list(APPEND offline_files icons/intro-${size}.png)
endforeach()
list(JOIN offline_files "\n" offline_list)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/offline-files.txt CONTENT "${offline_list}\n")
# Copied on every build, the page's files as they are edited.
add_custom_target(site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${INTRO_SITE_DIR}/digests
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} $<TARGET_FILE_DIR:intro>/intro.js
            $<TARGET_FILE_DIR:intro>/intro.wasm $<TARGET_FILE_DIR:intro>/intro-verify.js
            $<TARGET_FILE_DIR:intro>/intro-verify.wasm ${INTRO_SITE_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${INTRO_SITE_DIR}/icons
    ${icon_copies}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/offline-files.txt
            ${INTRO_SITE_DIR}/offline-files.txt
    # The picture a link to the page is previewed with.
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/docs/screens/rotozoom.png
            ${INTRO_SITE_DIR}/preview.png
    # The licence the page's bar links to, as text that any server sends as text.
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/LICENSE
            ${INTRO_SITE_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/digests/seed1-y25.txt
            ${CMAKE_SOURCE_DIR}/digests/seed1-n.txt ${INTRO_SITE_DIR}/digests
    COMMENT "Writing the site into ${INTRO_SITE_DIR}")
add_dependencies(site intro intro-verify)
