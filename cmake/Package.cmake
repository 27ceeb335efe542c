# Where `cmake --install` and the Debian package put the program and what comes with it.
#
# The program goes in bin, the video module in the program's library folder lib/intro, where
# the program looks for it when there is none beside it (host/video/video_loader.cpp).
set(INTRO_MODULE_DESTINATION lib/intro)
file(RELATIVE_PATH module_dir_from_program /bin /${INTRO_MODULE_DESTINATION})
target_compile_definitions(intro_host PRIVATE INTRO_VIDEO_MODULE_DIR="${module_dir_from_program}")

# What --record tells a user to install when the module loads but FFmpeg's libraries do not:
# the Debian packages that hold the libraries it was linked with, where dpkg knows them.
set(video_packages "")
find_program(DPKG_QUERY dpkg-query)
foreach(library ${FFMPEG_LINK_LIBRARIES})
    file(REAL_PATH ${library} library_file)
    if(DPKG_QUERY)
        execute_process(COMMAND ${DPKG_QUERY} -S ${library_file} OUTPUT_VARIABLE owner
                        RESULT_VARIABLE failed ERROR_QUIET)
    else()
        set(failed 1)
    endif()
    if(failed)
        set(video_packages "")
        break()
    endif()
    string(REGEX REPLACE "[:,].*" "" owner "${owner}")
    list(APPEND video_packages ${owner})
endforeach()
if(video_packages)
    list(JOIN video_packages " " video_packages)
    set(video_libraries "apt install ${video_packages}")
else()
    set(video_libraries "libavformat, libavcodec, libavutil and libswscale")
endif()
target_compile_definitions(intro_host PRIVATE INTRO_VIDEO_LIBRARIES="${video_libraries}")

install(TARGETS intro RUNTIME DESTINATION bin)
# A module is opened, never run: no execute bits.
install(TARGETS intro_video LIBRARY DESTINATION ${INTRO_MODULE_DESTINATION}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
