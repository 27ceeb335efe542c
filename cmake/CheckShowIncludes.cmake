# The show drives the PC only through pc/platform.h and never sees the host: no SDL, no files,
# no threads. Run as a test: fails, naming the line, when a file of src/intro includes
# anything else than the show's own headers, that one header or a standard header of that kind.
# cmake -DSHOW_DIR=<src/intro> -P CheckShowIncludes.cmake
file(GLOB_RECURSE files ${SHOW_DIR}/*.h ${SHOW_DIR}/*.cpp)
# A folder moved or misnamed would leave nothing to check, and the check would pass.
if(NOT files)
    message(FATAL_ERROR "no source files of the show in ${SHOW_DIR}")
endif()
set(host_headers thread mutex shared_mutex condition_variable future stop_token filesystem fstream
    iostream cstdio)
set(bad "")
foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        set(ok FALSE)
        if(line MATCHES "\"intro/[^\"]+\"" OR line MATCHES "\"pc/platform\\.h\"")
            set(ok TRUE)
        elseif(line MATCHES "<([a-z_]+)>")
            list(FIND host_headers ${CMAKE_MATCH_1} found)
            if(found EQUAL -1)
                set(ok TRUE)
            endif()
        endif()
        if(NOT ok)
            file(RELATIVE_PATH name ${SHOW_DIR}/.. ${file})
            string(APPEND bad "\n  ${name}: ${line}")
        endif()
    endforeach()
endforeach()
if(bad)
    message(FATAL_ERROR "the show includes what only the host may see:${bad}")
endif()
