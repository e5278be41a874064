# Fails when a file under SOURCE_DIR includes a header of a layer above its own, when a source
# file is in no library or in the library of another folder, or when a file of a GUI-free layer
# includes a Qt Widgets or Qt GUI header.
#
#   cmake -DSOURCE_DIR=<src> -DLAYERS=<file> -DGUI_INCLUDE_DIRS=<dir;dir> -P check_layers.cmake
#
# LAYERS holds one line "<rank> <folder> [gui-free]" per layer, rank 0 the lowest, and one line
# "source <folder>/<file>.cpp" per source file its library builds. A layer is a folder directly
# under SOURCE_DIR; every file in it is of that layer. GUI_INCLUDE_DIRS are Qt's QtWidgets and
# QtGui include directories: a system header found in one of them is a GUI header.

cmake_policy(VERSION 3.25)

file(STRINGS ${LAYERS} lines)
set(built "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) ([^ ]+)( gui-free)?$")
        set(rank_of_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
        if(CMAKE_MATCH_3)
            set(gui_free_${CMAKE_MATCH_2} TRUE)
        endif()
    elseif(line MATCHES "^source (.+)$")
        list(APPEND built ${CMAKE_MATCH_1})
    endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)

set(faults 0)
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" layer "${file}")
    if(NOT DEFINED rank_of_${layer})
        message(SEND_ERROR "${file}: ${layer}/ is no layer")
        math(EXPR faults "${faults} + 1")
        continue()
    endif()
    if(file MATCHES "\\.cpp$" AND NOT file IN_LIST built)
        message(SEND_ERROR "${file}: in no library (its folder's CMakeLists.txt does not list it)")
        math(EXPR faults "${faults} + 1")
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(include IN LISTS includes)
        if(include MATCHES "\"([^\"]+)\"")
            set(header ${CMAKE_MATCH_1})
            if(NOT EXISTS ${SOURCE_DIR}/${header})
                continue() # a file of the build directory (.moc, .inc beside the source ...)
            endif()
            string(REGEX MATCH "^[^/]+" theirs "${header}")
            if(NOT DEFINED rank_of_${theirs})
                message(SEND_ERROR "${file} (${layer}) includes ${header}, of no layer")
                math(EXPR faults "${faults} + 1")
            elseif(rank_of_${theirs} GREATER rank_of_${layer})
                message(SEND_ERROR "${file} (${layer}) includes ${header} (${theirs}, a layer above)")
                math(EXPR faults "${faults} + 1")
            endif()
        elseif(gui_free_${layer} AND include MATCHES "<([^>]+)>")
            set(header ${CMAKE_MATCH_1})
            foreach(dir IN LISTS GUI_INCLUDE_DIRS)
                get_filename_component(module ${dir} NAME)
                if(EXISTS ${dir}/${header} OR header MATCHES "^${module}/")
                    message(SEND_ERROR "${file} is GUI-free but includes <${header}>")
                    math(EXPR faults "${faults} + 1")
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} fault(s) against the layers")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include within its layer or below")
