# qx_generate_images(LIST <file> FOLDER <dir> MEMBERS <variable>)
# Draws the images of the list (tools/images/ImageList.h) into FOLDER at build time and sets the
# variable to their archive members, "<path>=<file>", for qx_embed_resource_archive. The list is
# read here for the member paths too, so that the configure step runs again when it changes.
function(qx_generate_images)
  cmake_parse_arguments(QX "" "LIST;FOLDER;MEMBERS" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QX_LIST})
  file(STRINGS ${QX_LIST} lines)
  set(members)
  set(outputs)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*\"([^\"]+)\"(.*)$")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    set(fields "${CMAKE_MATCH_2}")
    set(paths "${path}")
    if(" ${fields} " MATCHES "[ \t]@2x[ \t]")
      string(FIND "${path}" "." dot REVERSE)
      string(SUBSTRING "${path}" 0 ${dot} stem)
      string(SUBSTRING "${path}" ${dot} -1 extension)
      list(APPEND paths "${stem}@2x${extension}")
    endif()
    foreach(path IN LISTS paths)
      list(APPEND members "${path}=${QX_FOLDER}/${path}")
      list(APPEND outputs "${QX_FOLDER}/${path}")
    endforeach()
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND qx_image_generate ${QX_LIST} ${QX_FOLDER}
    DEPENDS qx_image_generate ${QX_LIST}
    COMMENT "Drawing the images of ${QX_LIST}"
    VERBATIM)
  set(${QX_MEMBERS} ${members} PARENT_SCOPE)
endfunction()
