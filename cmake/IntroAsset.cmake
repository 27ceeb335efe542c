# intro_asset(NAME <tool> SOURCES <tool sources...> [INPUTS <files the tool reads...>] [HOST])
#
# Builds the generator program <tool>, runs it at build time as `<tool> --cpp FILE` to write
# the C++ source of its built-in data, and adds that source to the show's library (or to the
# host's, with HOST). `<tool> --png DIR` writes the same data as PNG for review; the target
# assets-png runs every generator so.
function(intro_asset)
    cmake_parse_arguments(A "HOST" "NAME" "SOURCES;INPUTS" ${ARGN})
    add_executable(${A_NAME} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tools/common/asset_tool.cpp)
    target_link_libraries(${A_NAME} PRIVATE intro_png ZLIB::ZLIB)
    target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
    set(out ${INTRO_GENERATED_DIR}/${A_NAME}.cpp)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${A_NAME} --cpp ${out}
        DEPENDS ${A_NAME} ${A_INPUTS}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        COMMENT "Generating ${A_NAME}.cpp")
    if(A_HOST)
        set_property(GLOBAL APPEND PROPERTY INTRO_HOST_ASSET_SOURCES ${out})
        set(library intro_host)
    else()
        set_property(GLOBAL APPEND PROPERTY INTRO_ASSET_SOURCES ${out})
        set(library intro_show)
    endif()
    # A custom command's rule lives in the directory that adds it, so the library (in the
    # top directory) waits for a target here that runs it; the library exists only later.
    add_custom_target(${A_NAME}-cpp DEPENDS ${out})
    # (Deferred calls read variables when they run, so the names are spelled out now.)
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL add_dependencies ${library} ${A_NAME}-cpp)")
    add_custom_target(${A_NAME}-png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/assets
        COMMAND ${A_NAME} --png ${CMAKE_BINARY_DIR}/assets
        DEPENDS ${A_NAME} ${A_INPUTS}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    add_dependencies(assets-png ${A_NAME}-png)
    add_dependencies(assets-cpp ${A_NAME}-cpp)
endfunction()
