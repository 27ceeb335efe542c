# The host's rooms and the one direction between them (src/host/README.md): a room includes its
# own headers and those of rooms below it, never one above it or beside it, and the rooms that a
# second host shares include no header of a native platform. Run as a test: fails, naming the
# line, when a file breaks either rule or lies outside every room.
# cmake -DHOST_DIR=<src/host> -P CheckHostRooms.cmake
cmake_minimum_required(VERSION 3.25)

# Each room with its level: a room may include the rooms of lower levels.
set(room_levels app=4 window=3 sound=3 video=3 record=2 console=1 shared=0)
# What a second host shares: no SDL, X11, OpenGL, POSIX terminal or FFmpeg header.
set(platform_free record shared)
set(platform_header "^(SDL|X11/|GL/|termios\\.h|sys/ioctl\\.h|libav|libsw)")

foreach(entry ${room_levels})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 room)
    list(GET pair 1 level)
    set(level_${room} ${level})
endforeach()

set(bad "")
file(GLOB_RECURSE files RELATIVE ${HOST_DIR} ${HOST_DIR}/*.h ${HOST_DIR}/*.cpp)
# A folder moved or misnamed would leave nothing to check, and the check would pass.
if(NOT files)
    message(FATAL_ERROR "no source files of the host in ${HOST_DIR}")
endif()
foreach(name ${files})
    string(REGEX MATCH "^([a-z_]+)/[^/]+$" in_room ${name})
    if(NOT in_room OR NOT DEFINED level_${CMAKE_MATCH_1})
        string(APPEND bad "\n  ${name}: not in a room")
        continue()
    endif()
    set(room ${CMAKE_MATCH_1})
    file(STRINGS ${HOST_DIR}/${name} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        if(line MATCHES "\"host/([a-z_]+)/")
            set(other ${CMAKE_MATCH_1})
            if(NOT DEFINED level_${other})
                string(APPEND bad "\n  ${name}: ${line} (no such room)")
            elseif(NOT other STREQUAL room AND NOT level_${other} LESS level_${room})
                string(APPEND bad "\n  ${name}: ${line} (${other} is not below ${room})")
            endif()
        elseif(line MATCHES "\"host/")
            string(APPEND bad "\n  ${name}: ${line} (outside every room)")
        elseif(line MATCHES "<([^>]+)>" AND room IN_LIST platform_free)
            if(CMAKE_MATCH_1 MATCHES "${platform_header}")
                string(APPEND bad "\n  ${name}: ${line} (a platform header in ${room}, which the web host shares)")
            endif()
        endif()
    endforeach()
endforeach()
if(bad)
    message(FATAL_ERROR "the host's rooms include against their direction:${bad}")
endif()
