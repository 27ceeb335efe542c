# Where `cmake --install` and the Debian package (debian/rules) put the program and what comes
# with it. The README, the copyright and the change log are the package's own (dh_installdocs,
# dh_installchangelogs).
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
    set(video_libraries "libavformat, libavcodec and libavutil")
endif()
target_compile_definitions(intro_host PRIVATE INTRO_VIDEO_LIBRARIES="${video_libraries}")

# The manual page and the completions, from the options table and the README; the icon, from
# the title picture. Made with every build, so that a change to either shows at once.
set(share_dir ${CMAKE_BINARY_DIR}/share)
set(manual_page ${share_dir}/man/intro.1)
set(bash_completion ${share_dir}/bash-completion/intro)
set(zsh_completion ${share_dir}/zsh/_intro)
file(MAKE_DIRECTORY ${share_dir}/man ${share_dir}/bash-completion ${share_dir}/zsh)
add_custom_command(
    OUTPUT ${manual_page} ${manual_page}.gz ${bash_completion} ${zsh_completion}
    COMMAND intro_manual_tool --readme ${CMAKE_SOURCE_DIR}/README.md --version ${PROJECT_VERSION}
            --man ${manual_page} --bash ${bash_completion} --zsh ${zsh_completion}
    # Debian's manual pages are compressed as hard as gzip can, with no time stamp.
    COMMAND gzip -9nkf ${manual_page}
    DEPENDS intro_manual_tool ${CMAKE_SOURCE_DIR}/README.md
    COMMENT "Writing the manual page and the shell completions")
set(icon_sizes 16 24 32 48 64 128 256)
set(icons "")
foreach(size ${icon_sizes})
    list(APPEND icons ${share_dir}/icons/hicolor/${size}x${size}/apps/intro.png)
endforeach()
add_custom_command(
    OUTPUT ${icons}
    COMMAND intro_icon ${share_dir}/icons/hicolor
    DEPENDS intro_icon
    COMMENT "Drawing the desktop icon")
add_custom_target(desktop_files ALL DEPENDS ${manual_page}.gz ${bash_completion} ${zsh_completion}
                                            ${icons})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS intro RUNTIME DESTINATION bin)
# A module is opened, never run: no execute bits.
install(TARGETS intro_video LIBRARY DESTINATION ${INTRO_MODULE_DESTINATION}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${manual_page}.gz DESTINATION share/man/man1)
install(FILES ${bash_completion} DESTINATION share/bash-completion/completions)
install(FILES ${zsh_completion} DESTINATION share/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/intro.desktop DESTINATION share/applications)
install(DIRECTORY ${share_dir}/icons DESTINATION share)
