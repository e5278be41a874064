# Fails when a file under SOURCE_DIR includes a header of a layer above its own, or when a file
# of the lowest layer includes a Qt Widgets or Qt GUI header.
#
#   cmake -DSOURCE_DIR=<src> -DLAYERS=<file> -DGUI_INCLUDE_DIRS=<dir;dir> -P check_layers.cmake
#
# LAYERS holds "<rank> <path under SOURCE_DIR>" per source file, rank 0 the lowest. A header
# belongs to the layer of the source file of the same name; a header without one to the lowest
# layer of its directory. GUI_INCLUDE_DIRS are Qt's QtWidgets and QtGui include directories: a
# system header found in one of them is a GUI header.

file(STRINGS ${LAYERS} lines)
set(dir_ranks "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9]+) (.+)$" _ "${line}")
    set(rank_of_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    get_filename_component(dir ${CMAKE_MATCH_2} DIRECTORY)
    if(NOT DEFINED lowest_of_${dir} OR CMAKE_MATCH_1 LESS lowest_of_${dir})
        set(lowest_of_${dir} ${CMAKE_MATCH_1})
    endif()
    if(NOT DEFINED highest_of_${dir} OR CMAKE_MATCH_1 GREATER highest_of_${dir})
        set(highest_of_${dir} ${CMAKE_MATCH_1})
    endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)

# The rank of a file under SOURCE_DIR, into the variable named by out; empty when unknown.
function(rank_of path out)
    if(DEFINED rank_of_${path})
        set(${out} ${rank_of_${path}} PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "\\.h$" ".cpp" source "${path}")
    get_filename_component(dir ${path} DIRECTORY)
    if(DEFINED rank_of_${source})
        set(${out} ${rank_of_${source}} PARENT_SCOPE)
    elseif(DEFINED includer_of_${path})
        set(${out} ${includer_of_${path}} PARENT_SCOPE)
    elseif(DEFINED highest_of_${dir})
        set(${out} ${highest_of_${dir}} PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# A header without a source of its own name (a toolkit's internal header, a plain type) belongs
# to the lowest layer of the files that include it, so that what it includes is checked against
# that layer; one that no source includes (a header for tests) to the highest layer of its
# directory. Headers include headers, so the lowest includer is settled over a few passes.
foreach(pass RANGE 3)
    foreach(file IN LISTS files)
        rank_of(${file} own)
        if(own STREQUAL "")
            continue()
        endif()
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(include IN LISTS includes)
            if(include MATCHES "\"([^\"]+)\"")
                set(header ${CMAKE_MATCH_1})
                string(REGEX REPLACE "\\.h$" ".cpp" source "${header}")
                if(NOT DEFINED rank_of_${source} AND (NOT DEFINED includer_of_${header}
                   OR own LESS includer_of_${header}))
                    set(includer_of_${header} ${own})
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()


set(faults 0)
foreach(file IN LISTS files)
    rank_of(${file} own)
    if(own STREQUAL "")
        message(SEND_ERROR "${file}: in no library")
        math(EXPR faults "${faults} + 1")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(include IN LISTS includes)
        if(include MATCHES "\"([^\"]+)\"")
            set(header ${CMAKE_MATCH_1})
            if(NOT EXISTS ${SOURCE_DIR}/${header})
                continue() # a file of the build directory (.moc, .inc beside the source ...)
            endif()
            rank_of(${header} theirs)
            if(theirs STREQUAL "" OR theirs GREATER own)
                message(SEND_ERROR "${file} (layer ${own}) includes ${header} (layer ${theirs})")
                math(EXPR faults "${faults} + 1")
            endif()
        elseif(own EQUAL 0 AND include MATCHES "<([^>]+)>")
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
    message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include within its layer or below")
