# The include check of the layer diagram:
#   cmake [-DQX_ROOT=<tree>] [-DQX_LAYERS=<diagram>] -P cmake/CheckLayers.cmake
# Maps every `#include` of every source file below the tree (default: this repository) to its
# library and fails on an edge that the diagram (default: <tree>/cmake/Layers.cmake) does not
# allow, naming file and line.
# A file below tests/ belongs to the tests of the layer its path below tests/ names: it may use
# what that layer may use, the other files of those tests, and tests/support.
cmake_minimum_required(VERSION 3.25)

if(NOT QX_ROOT)
  get_filename_component(QX_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/LayerGraph.cmake)
if(NOT QX_LAYERS)
  set(QX_LAYERS ${QX_ROOT}/cmake/Layers.cmake)
endif()
include(${QX_LAYERS})

# The layer a path belongs to, as "<layer>" for a source file of ours and "test:<layer>" for a
# file of a layer's tests; empty when it belongs to none.
function(qx_owner out path)
  qx_layer_of(layer "${path}")
  if(NOT layer AND path MATCHES "^tests/(.+)$")
    qx_layer_of(layer "${CMAKE_MATCH_1}")
    if(layer)
      set(layer "test:${layer}")
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# What the files of an owner may include.
function(qx_allowed out owner)
  if(owner MATCHES "^test:(.+)$")
    set(tested ${CMAKE_MATCH_1})
    get_property(reach GLOBAL PROPERTY QX_LAYER_REACH_${tested})
    set(allowed ${reach})
    foreach(layer IN LISTS reach)
      list(APPEND allowed "test:${layer}")
    endforeach()
    get_property(tests_use GLOBAL PROPERTY QX_LAYER_TESTS_USE_${tested})
    foreach(used IN LISTS tests_use)
      get_property(used_reach GLOBAL PROPERTY QX_LAYER_REACH_${used})
      list(APPEND allowed ${used_reach})
    endforeach()
    get_property(support GLOBAL PROPERTY QX_LAYER_OF_FOLDER_tests/support)
    list(APPEND allowed ${support})
  else()
    get_property(allowed GLOBAL PROPERTY QX_LAYER_REACH_${owner})
  endif()
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

# The line of the first occurrence of `text` (which starts with the newline before its line) in
# `content`, which starts with a newline of its own.
function(qx_line_of out content text)
  string(FIND "${content}" "${text}" position)
  string(SUBSTRING "${content}" 0 ${position} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${QX_ROOT} LIST_DIRECTORIES false
     ${QX_ROOT}/*.h ${QX_ROOT}/*.hpp ${QX_ROOT}/*.cpp ${QX_ROOT}/*.cc ${QX_ROOT}/*.c ${QX_ROOT}/*.inl)
# Build folders, hidden folders, the build's own helpers, and the check's fixtures (trees of their
# own, some of them broken on purpose).
list(FILTER files EXCLUDE REGEX "^(build[^/]*|\\.[^/]*|cmake|tests/layers)/")
list(SORT files)

set(faults)
foreach(file IN LISTS files)
  qx_owner(owner "${file}")
  if(NOT owner)
    list(APPEND faults "${file}: belongs to no layer of cmake/Layers.cmake")
    continue()
  endif()
  qx_allowed(allowed "${owner}")
  file(READ ${QX_ROOT}/${file} content)
  # A leading newline lets every directive be found as "\n#include", never inside a line.
  set(content "\n${content}")
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*[<\"][^\">\n]*[\">]" directives "${content}")
  foreach(directive IN LISTS directives)
    string(REGEX REPLACE "^.*include[ \t]*([<\"])([^\">]*)[\">]$" "\\1;\\2" parts "${directive}")
    list(GET parts 0 delimiter)
    list(GET parts 1 included)
    qx_owner(target "${included}")
    if(NOT target)
      # Standard and third-party headers come in angle brackets; ours are quoted and rooted at
      # the repository.
      if(delimiter STREQUAL "\"")
        qx_line_of(line "${content}" "${directive}")
        list(APPEND faults "${file}:${line}: \"${included}\" belongs to no layer of cmake/Layers.cmake")
      endif()
    elseif(NOT target IN_LIST allowed)
      qx_line_of(line "${content}" "${directive}")
      string(REPLACE "test:" "the tests of " owner_text "${owner}")
      string(REPLACE "test:" "the tests of " target_text "${target}")
      list(APPEND faults "${file}:${line}: includes \"${included}\" of ${target_text}, which ${owner_text} may not use")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n" text)
  message("${text}")
  message(FATAL_ERROR "layers: ${count} fault(s) against cmake/Layers.cmake")
endif()
message(STATUS "layers: the includes of ${checked} files keep to cmake/Layers.cmake")
