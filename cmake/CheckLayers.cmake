# The include check of the layer diagram:
#   cmake [-DQX_ROOT=<tree>] [-DQX_LAYERS=<diagram>] -P cmake/CheckLayers.cmake
# Maps every `#include` of every source file below the tree (default: this repository) to its
# library and fails on an edge that the diagram (default: <tree>/cmake/Layers.cmake) does not
# allow, naming file and line. It also fails on two top folders whose files include each other
# (outside tests/ and bench/), since a reader should know a layer's row from its path: a folder
# that holds layers of rows that are not neighbours moves. And it fails on a protocol number
# written bare in tests/, bench/ or tools/ (a selector in a call, a host selector, a channel code,
# a format kind), which are written by the names of protocol/HostProtocol.h.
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
# file of a layer's tests; empty when it belongs to none. Kept in qx_owner_<path>, which the loop
# below reads before it calls this: a header is included by many files, and most files are
# included by others before the loop reaches them.
function(qx_owner path)
  qx_layer_of(layer "${path}")
  if(NOT layer AND path MATCHES "^tests/(.+)$")
    qx_layer_of(layer "${CMAKE_MATCH_1}")
    if(layer)
      set(layer "test:${layer}")
    endif()
  endif()
  set("qx_owner_${path}" "${layer}" PARENT_SCOPE)
endfunction()

# What the files of an owner may include, kept in qx_allowed_<owner> (which the loop reads before
# it calls this), since every file of an owner may include the same.
function(qx_allowed owner)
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
  set("qx_allowed_${owner}" "${allowed}" PARENT_SCOPE)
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

# What a bare protocol number looks like where the hosts, tests and benchmarks write it: the
# selector of an entry call or of an instance's or library's call, a host selector a fake host
# recorded or compared, the channel code and format kind of a create block or a layout block.
set(qx_bare_number
    "Dispatch\\([ \t\n]*(HostProtocol::)?kMagic,[ \t\n]*[0-9]+"
    "[^A-Za-z0-9_]Call\\([ \t\n]*[0-9]+[ \t\n]*,"
    "\\.selector,[ \t\n]*[0-9]+[ \t\n]*\\)"
    "[^A-Za-z0-9_]selector[ \t]*[!=]=[ \t]*[0-9]+"
    "channelConfig(\\),|[ \t]*=)[ \t\n]*[0-9]+"
    "formatKind(\\),|[ \t]*=)[ \t\n]*[0-9]+")
list(JOIN qx_bare_number "|" qx_bare_number)

set(faults)
# The pairs of top folders met so far, as "<from>/<to>", each with its first include kept in
# qx_top_include_<from>/<to>.
set(top_pairs)
# The inner loop's body runs for every directive of the tree, so it calls a function only for a path
# or owner it has not met yet, and works a line out only for a fault.
foreach(file IN LISTS files)
  if(NOT DEFINED "qx_owner_${file}")
    qx_owner("${file}")
  endif()
  set(owner "${qx_owner_${file}}")
  if(NOT owner)
    list(APPEND faults "${file}: belongs to no layer of cmake/Layers.cmake")
    continue()
  endif()
  if(NOT DEFINED "qx_allowed_${owner}")
    qx_allowed("${owner}")
  endif()
  set(allowed "${qx_allowed_${owner}}")
  set(file_top "")
  if(NOT file MATCHES "^(tests|bench)/" AND file MATCHES "^([^/]+)/")
    set(file_top "${CMAKE_MATCH_1}")
  endif()
  file(READ ${QX_ROOT}/${file} content)
  # A leading newline lets every directive be found as "\n#include", never inside a line.
  set(content "\n${content}")
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*[<\"][^\">\n]*[\">]" directives "${content}")
  if(file MATCHES "^(tests|bench|tools)/")
    string(REGEX MATCHALL "${qx_bare_number}" bare "${content}")
    list(REMOVE_DUPLICATES bare)
    foreach(number IN LISTS bare)
      # The match starts inside its line, not at the newline before it.
      qx_line_of(line "${content}" "${number}")
      math(EXPR line "${line} - 1")
      string(REGEX REPLACE "^[^A-Za-z]+" "" number "${number}")
      string(REGEX REPLACE "[ \t\n]+" " " number "${number}")
      list(APPEND faults "${file}:${line}: \"${number}\" writes a protocol number bare, not by its name in protocol/HostProtocol.h")
    endforeach()
  endif()
  foreach(directive IN LISTS directives)
    string(REGEX REPLACE "^.*include[ \t]*([<\"])([^\">]*)[\">]$" "\\1;\\2" parts "${directive}")
    list(GET parts 0 delimiter)
    list(GET parts 1 included)
    if(NOT DEFINED "qx_owner_${included}")
      qx_owner("${included}")
    endif()
    set(target "${qx_owner_${included}}")
    if(target AND file_top AND included MATCHES "^([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL file_top)
      set(pair "${file_top}/${CMAKE_MATCH_1}")
      if(NOT DEFINED "qx_top_include_${pair}")
        qx_line_of(line "${content}" "${directive}")
        set("qx_top_include_${pair}" "${file}:${line} includes \"${included}\"")
        list(APPEND top_pairs "${pair}")
      endif()
    endif()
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

foreach(pair IN LISTS top_pairs)
  string(REPLACE "/" ";" ends "${pair}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  if(from STRLESS to AND DEFINED "qx_top_include_${to}/${from}")
    list(APPEND faults "top folders ${from}/ and ${to}/ include each other: ${qx_top_include_${pair}}, and ${qx_top_include_${to}/${from}}")
  endif()
endforeach()

list(LENGTH files checked)
if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n" text)
  message("${text}")
  message(FATAL_ERROR "layers: ${count} fault(s) against cmake/Layers.cmake")
endif()
message(STATUS "layers: the includes of ${checked} files keep to cmake/Layers.cmake")
