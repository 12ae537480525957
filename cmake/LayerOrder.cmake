# Checks that the core includes nothing above it:
#   cmake -DSOURCE_DIR=<source tree> -P LayerOrder.cmake
# Fails, naming each file and include, when a core folder includes from a folder it does not build
# on, from a windows part (a folder's ui/, platform/qt/, widgets/, console/, program/, ...) or a
# Qt header.
cmake_minimum_required(VERSION 3.25)

# Each core folder lists the core folders it builds on directly, as its CMake link line does. A
# folder may include from itself and from everything it builds on, directly or through another.
set(CORE_FOLDERS platform console_line engine_state ports usb portmgr script imaging dltool dltool_lean)
set(BUILDS_ON_platform)
set(BUILDS_ON_console_line platform)
set(BUILDS_ON_engine_state platform)
set(BUILDS_ON_ports console_line platform)
set(BUILDS_ON_usb ports console_line platform)
set(BUILDS_ON_portmgr ports usb engine_state console_line platform)
set(BUILDS_ON_script portmgr engine_state console_line platform)
set(BUILDS_ON_imaging script engine_state console_line platform)
set(BUILDS_ON_dltool portmgr usb script console_line platform)
set(BUILDS_ON_dltool_lean dltool platform)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "LayerOrder: SOURCE_DIR is not set")
endif()

# REACH_<folder>: the folder itself and everything below it.
foreach(folder IN LISTS CORE_FOLDERS)
  set(reach ${folder})
  foreach(below IN LISTS BUILDS_ON_${folder})
    list(APPEND reach ${REACH_${below}})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(REACH_${folder} ${reach})
endforeach()

set(violations)
foreach(folder IN LISTS CORE_FOLDERS)
  # Only the folder's own files: its subfolders are its windows.
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(SORT sources)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "include[ \t]*<(Q[^>]*)>")
        list(APPEND violations "${shown}: <${CMAKE_MATCH_1}> is a Qt header")
      elseif(line MATCHES "include[ \t]*\"(([^\"/]+)/[^\"]*)\"")
        set(path ${CMAKE_MATCH_1})
        set(from ${CMAKE_MATCH_2})
        if(NOT from IN_LIST REACH_${folder})
          list(APPEND violations "${shown}: \"${path}\" is not below ${folder}")
        elseif(path MATCHES "^[^/]+/[^/]+/")
          list(APPEND violations "${shown}: \"${path}\" is in a windows part")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " listed)
  message(FATAL_ERROR "LayerOrder: ${count} include(s) break the layers:\n  ${listed}")
endif()
