# Fails, naming file and line, when an include in src/ reaches something the
# "May use" column of docs/HACKING.md's layer table does not give the
# includer's folder.
#   cmake -DSOURCE_DIR=<repository> -DQT_INCLUDE_DIRS=<dir>|<dir>... -P check_layers.cmake
#
# The table is read from HACKING itself, so the rule and its description
# cannot drift apart: what a row does not name is refused. A cell names
# layers in backticks (`device`), Qt modules as "Qt Core", "Qt Core and Gui"
# or "Qt Widgets" (which brings Gui and Core), and libraries by name; the
# standard library and the OS API are open to every folder.
#
# An include is judged by the file it reaches. Headers of the program are
# named by their path from src/; a bare name that reaches the file beside the
# includer is reported too, so the folder (and with it the layer) always
# shows at the include. A Qt header counts for the module whose include
# folder holds it (QT_INCLUDE_DIRS: the Qt<Module> folders).
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_layers.cmake: pass -DSOURCE_DIR=<repository>")
endif()
if(NOT QT_INCLUDE_DIRS)
    message(FATAL_ERROR "check_layers.cmake: pass -DQT_INCLUDE_DIRS=<the Qt module include folders>")
endif()
string(REPLACE "|" ";" QT_INCLUDE_DIRS "${QT_INCLUDE_DIRS}")
set(src ${SOURCE_DIR}/src)
set(hacking ${SOURCE_DIR}/docs/HACKING.md)

# Libraries a cell may name, and the includes that reach each.
set(library_names nettle zlib Squirrel libmgba libfuse3)
set(library_nettle "^nettle/")
set(library_zlib "^zlib\\.h$")
set(library_Squirrel "^(squirrel|sqstd[a-z]*)\\.h$")
set(library_libmgba "^mgba(-util)?/")
set(library_libfuse3 "^fuse3?(/|\\.h$|_)")

file(GLOB folders RELATIVE ${src} LIST_DIRECTORIES true ${src}/*)
set(layers "")
foreach(folder ${folders})
    if(IS_DIRECTORY ${src}/${folder})
        list(APPEND layers ${folder})
    endif()
endforeach()

# --- The table --------------------------------------------------------------
file(STRINGS ${hacking} table_lines REGEX "^\\| `(src/[^`]+|emulator/)` \\|")
set(rows "")
foreach(row IN LISTS table_lines)
    # | `src/x` | may use | must not use | why |
    if(NOT row MATCHES "^\\| `([^`]+)` \\|([^|]*)\\|")
        continue()
    endif()
    set(folder ${CMAKE_MATCH_1})
    set(cell ${CMAKE_MATCH_2})
    if(NOT folder MATCHES "^src/([^/]+)$")
        continue() # emulator/: outside src/, not read here
    endif()
    set(layer ${CMAKE_MATCH_1})
    if(NOT layer IN_LIST layers)
        message(FATAL_ERROR "${hacking}: the table has a row for src/${layer}, which does not exist")
    endif()
    list(APPEND rows ${layer})
    set(may_${layer} "")
    # Items are separated by commas; "Qt Core and Gui" is one item, and a
    # remark in brackets is the reader's.
    string(REGEX REPLACE " *\\([^)]*\\)" "" cell "${cell}")
    string(REPLACE "," ";" items "${cell}")
    foreach(item IN LISTS items)
        string(STRIP "${item}" item)
        if(item MATCHES "^`([a-z0-9_]+)`$")
            if(NOT CMAKE_MATCH_1 IN_LIST layers)
                message(FATAL_ERROR "${hacking}: src/${layer} may use `${CMAKE_MATCH_1}`, "
                                    "which is no folder of src/")
            endif()
            list(APPEND may_${layer} ${CMAKE_MATCH_1})
        elseif(item MATCHES "^Qt ([A-Z][a-z]+)( and ([A-Z][a-z]+))?$")
            set(modules ${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
            if("Widgets" IN_LIST modules)
                list(APPEND modules Gui Core)
            endif()
            foreach(module ${modules})
                list(APPEND may_${layer} Qt${module})
            endforeach()
        elseif(item IN_LIST library_names)
            list(APPEND may_${layer} ${item})
        elseif(item STREQUAL "C++17" OR item STREQUAL "the OS API")
            # Open to every folder.
        else()
            message(FATAL_ERROR "${hacking}: src/${layer} may use \"${item}\": not a layer in "
                                "backticks, a Qt module or a known library (${library_names})")
        endif()
    endforeach()
endforeach()
foreach(layer ${layers})
    if(NOT layer IN_LIST rows)
        message(FATAL_ERROR "src/${layer} has no row in the layer table of ${hacking}")
    endif()
endforeach()

# --- The includes -----------------------------------------------------------
file(GLOB_RECURSE sources RELATIVE ${src} ${src}/*.h ${src}/*.cpp)
file(GLOB_RECURSE emulator_headers RELATIVE ${SOURCE_DIR}/emulator ${SOURCE_DIR}/emulator/*.h)

# The layer (first folder under src/, or "emulator") a quoted include reaches
# from the file includer (relative to src/); empty when it reaches neither,
# e.g. a generated header. bare_out is set to the rooted spelling when the
# include names a neighbour without its folder.
function(reached_layer includer name out bare_out)
    get_filename_component(includer_dir ${includer} DIRECTORY)
    set(target "")
    set(rooted "")
    if(EXISTS ${src}/${name})
        set(target ${src}/${name})
    elseif(EXISTS ${src}/${includer_dir}/${name})
        set(target ${src}/${includer_dir}/${name})
        file(RELATIVE_PATH rooted ${src} ${target})
    elseif(name MATCHES "(^|/)emulator/")
        set(target ${SOURCE_DIR}/emulator/${name})
    else()
        get_filename_component(bare ${name} NAME)
        foreach(header ${emulator_headers})
            get_filename_component(header_name ${header} NAME)
            if(header_name STREQUAL bare)
                set(target ${SOURCE_DIR}/emulator/${header})
                break()
            endif()
        endforeach()
    endif()
    set(result "")
    if(target)
        get_filename_component(target ${target} ABSOLUTE)
        file(RELATIVE_PATH from_top ${SOURCE_DIR} ${target})
        if(from_top MATCHES "^src/([^/]+)/")
            set(result ${CMAKE_MATCH_1})
        elseif(from_top MATCHES "^emulator/")
            set(result emulator)
        endif()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
    set(${bare_out} "${rooted}" PARENT_SCOPE)
endfunction()

# What an angle include reaches: Qt<Module>, a library of the table, or
# nothing to judge (the standard library, the OS). A Qt-looking header found
# in no module folder is "Qt?", which no cell allows.
function(reached_by_angle name out)
    set(result "")
    if(name MATCHES "^(Qt[A-Za-z]+)/")
        set(result ${CMAKE_MATCH_1})
    elseif(name MATCHES "^Q")
        set(result "Qt?")
        foreach(dir ${QT_INCLUDE_DIRS})
            get_filename_component(module ${dir} NAME)
            if(module MATCHES "^Qt[A-Za-z]+$" AND EXISTS ${dir}/${name})
                set(result ${module})
                break()
            endif()
        endforeach()
    else()
        foreach(library ${library_names})
            if(name MATCHES "${library_${library}}")
                set(result ${library})
                break()
            endif()
        endforeach()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(crossings 0)
foreach(file ${sources})
    if(NOT file MATCHES "^([^/]+)/")
        continue()
    endif()
    set(layer ${CMAKE_MATCH_1})
    set(allowed ${layer} ${may_${layer}})
    file(READ ${src}/${file} content)
    # Lines become list items; list syntax must not see the source's own
    # semicolons and brackets.
    string(REPLACE ";" "<semicolon>" content "${content}")
    string(REPLACE "[" "<open>" content "${content}")
    string(REPLACE "]" "<close>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(delimiter ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        set(reached "")
        set(rooted "")
        if(delimiter STREQUAL "<")
            reached_by_angle(${name} reached)
        else()
            reached_layer(${file} ${name} reached rooted)
        endif()
        if(rooted)
            message("src/${file}:${number}: includes ${name}: name it from src/ as \"${rooted}\"")
            math(EXPR crossings "${crossings} + 1")
        endif()
        if(reached AND NOT reached IN_LIST allowed)
            string(REPLACE ";" ", " granted "${may_${layer}}")
            if(NOT granted)
                set(granted "no other layer, no library")
            endif()
            message("src/${file}:${number}: includes ${name}: src/${layer} may not use ${reached} "
                    "(it may use: ${granted})")
            math(EXPR crossings "${crossings} + 1")
        endif()
    endforeach()
endforeach()

if(crossings GREATER 0)
    message(FATAL_ERROR "${crossings} include(s) cross a layer line or hide their folder (see docs/HACKING.md)")
endif()
list(LENGTH sources checked)
message(STATUS "Layers: ${checked} files under src/, every include allowed by docs/HACKING.md")
