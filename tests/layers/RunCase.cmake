# Runs the layer check on one case's tree, with the case's own Layers.cmake or else the one beside
# this script, and compares what it says with <case>/expected.txt: no lines for a tree the check
# must pass, else the lines it must print before it fails.
#   cmake -DQX_CASE=<case folder> -DQX_CHECK=<CheckLayers.cmake> -P RunCase.cmake
set(diagram ${QX_CASE}/Layers.cmake)
if(NOT EXISTS ${diagram})
  set(diagram ${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DQX_ROOT=${QX_CASE} -DQX_LAYERS=${diagram} -P ${QX_CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(STRINGS ${QX_CASE}/expected.txt expected)
# CMake wraps and indents the text of an error; compare with every run of blanks as one space.
string(REGEX REPLACE "[ \t\r\n]+" " " said "${output}")
if(NOT expected)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed on a tree that keeps to its layers:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed on a tree that breaks its layers:\n${output}")
endif()
foreach(line IN LISTS expected)
  string(REGEX REPLACE "[ \t]+" " " line "${line}")
  string(FIND "${said}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the check did not say \"${line}\"; it said:\n${output}")
  endif()
endforeach()
