# Reads the layer diagram (cmake/Layers.cmake) into global properties, for the configure step
# (which links each library to what it may use) and for the include check (CheckLayers.cmake,
# run with `cmake -P`, so it must not need a project).
#
# A layer may use only layers written before it in the diagram. That keeps the graph acyclic by
# construction and makes the diagram read bottom to top.

# qx_layer(<name> <folder>... [PROGRAMS] [USES <layer>...])
# <name> is the library's target; a file belongs to the layer whose folder is the longest prefix
# of its path. PROGRAMS: the folders hold programs or test helpers, not a library of that name;
# their includes are checked all the same, their links are their CMakeLists.txt's.
function(qx_layer name)
  cmake_parse_arguments(QX "PROGRAMS" "" "USES" ${ARGN})
  set(folders ${QX_UNPARSED_ARGUMENTS})
  get_property(known GLOBAL PROPERTY QX_LAYERS)
  if(name IN_LIST known)
    message(FATAL_ERROR "layers: ${name} is written twice")
  endif()
  if(NOT folders)
    message(FATAL_ERROR "layers: ${name} names no folder")
  endif()
  # What a layer reaches: itself and everything its uses reach. Uses must be written before it.
  set(reach ${name})
  foreach(used IN LISTS QX_USES)
    if(NOT used IN_LIST known)
      message(FATAL_ERROR "layers: ${name} uses ${used}, which is not written before it")
    endif()
    get_property(used_reach GLOBAL PROPERTY QX_LAYER_REACH_${used})
    list(APPEND reach ${used_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  foreach(folder IN LISTS folders)
    get_property(owner GLOBAL PROPERTY QX_LAYER_OF_FOLDER_${folder})
    if(owner)
      message(FATAL_ERROR "layers: ${folder} belongs to both ${owner} and ${name}")
    endif()
    set_property(GLOBAL PROPERTY QX_LAYER_OF_FOLDER_${folder} ${name})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QX_LAYERS ${name})
  set_property(GLOBAL APPEND PROPERTY QX_LAYER_FOLDERS ${folders})
  set_property(GLOBAL PROPERTY QX_LAYER_USES_${name} ${QX_USES})
  set_property(GLOBAL PROPERTY QX_LAYER_REACH_${name} ${reach})
  set_property(GLOBAL PROPERTY QX_LAYER_PROGRAMS_${name} ${QX_PROGRAMS})
endfunction()

# qx_layer_of(<out> <path>): the layer of a repository-relative path (longest folder prefix), or
# empty when no layer's folder holds it.
function(qx_layer_of out path)
  set(found "")
  set(found_length 0)
  get_property(folders GLOBAL PROPERTY QX_LAYER_FOLDERS)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${path}" path_length)
    if(length GREATER found_length AND NOT length GREATER path_length)
      string(SUBSTRING "${path}/" 0 ${length} head)
      string(SUBSTRING "${path}/" ${length} 1 after)
      if(head STREQUAL folder AND after STREQUAL "/")
        get_property(found GLOBAL PROPERTY QX_LAYER_OF_FOLDER_${folder})
        set(found_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# qx_layer_tests(<layer> USES <layer>...): what the tests of a layer may use beyond the layer's
# own reach (for example a host's side, to drive the layer's library as a host does).
function(qx_layer_tests name)
  cmake_parse_arguments(QX "" "" "USES" ${ARGN})
  get_property(known GLOBAL PROPERTY QX_LAYERS)
  foreach(layer IN ITEMS ${name} ${QX_USES})
    if(NOT layer IN_LIST known)
      message(FATAL_ERROR "layers: the tests of ${name} use ${layer}, which is not written before them")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QX_LAYER_TESTS_USE_${name} ${QX_USES})
endfunction()
