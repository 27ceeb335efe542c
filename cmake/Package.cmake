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

# The manual page and the completions, from the options table and the README; the icon, from
# the title picture. Made with every build, so that a change to either shows at once.
set(share_dir ${CMAKE_BINARY_DIR}/share)
set(manual_page ${share_dir}/man/intro.1)
set(bash_completion ${share_dir}/bash-completion/intro)
set(zsh_completion ${share_dir}/zsh/_intro)
set(changelog ${share_dir}/doc/changelog)
file(MAKE_DIRECTORY ${share_dir}/man ${share_dir}/bash-completion ${share_dir}/zsh ${share_dir}/doc)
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
# The package's change log names the version it is of, as Debian's tools read it.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(INTRO_MAINTAINER "intro maintainers <maintainers@users.noreply.c-seed-87625618.example>"
    CACHE STRING "The Debian package's maintainer, name and address")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${changelog} @ONLY)
add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND gzip -9nkf ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the change log")
add_custom_target(desktop_files ALL DEPENDS ${manual_page}.gz ${bash_completion} ${zsh_completion}
                                            ${icons} ${changelog}.gz)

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
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/debian/copyright
              ${changelog}.gz DESTINATION share/doc/intro)
# The pictures the README shows, where its links look for them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screens DESTINATION share/doc/intro/docs)

# The Debian package: build/package/intro_VERSION_ARCH.deb (scripts/package). Its Depends and
# Recommends are dpkg-shlibdeps' reading of the libraries the program and the module link, the
# module's apart, as only --record needs FFmpeg (cmake/PackageDependencies.cmake.in).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME intro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${INTRO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1990s MS-DOS demoscene intro, played again on a modern PC")
# CPack puts the summary in front of this, as the first line of Debian's Description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Six real-time effects in VGA 320x200 with 256 colours and closing screens, to
a tracker module played on a modelled Gravis UltraSound, as a DOS PC of 1995
showed them. It plays in a window with sound, or headless into video, PNG and
WAV files, bit for bit the same for the same seed and keys; --verify checks a
build against the show's digests.")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package_binaries.cmake CONTENT
     "set(INTRO_PACKAGE_PROGRAM \"$<TARGET_FILE:intro>\")\nset(INTRO_PACKAGE_MODULE \"$<TARGET_FILE:intro_video>\")\n")
configure_file(${CMAKE_SOURCE_DIR}/cmake/PackageDependencies.cmake.in
               ${CMAKE_BINARY_DIR}/PackageDependencies.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageDependencies.cmake)
include(CPack)
