# qx_embed_resource_archive(TARGET <library> FOLDER <dir> [EXCLUDE <path>...] [MEMBERS <path>=<file>...])
# Needs the ASM language (enabled by the top-level project).
# Packs every file below FOLDER (named by its path relative to it, '/'-separated) but the
# EXCLUDEd ones and the extra MEMBERS into one archive and links it into the library through a generated assembler object
# that .incbin's it. The archive's first and last byte are marked by the hidden symbols
# qx_resource_archive_begin and qx_resource_archive_end.
#
# Every member is named on the packer's command line, so adding, changing or removing a file
# repacks (the folder is globbed with CONFIGURE_DEPENDS), and the object re-assembles whenever the
# archive changes.
function(qx_embed_resource_archive)
  cmake_parse_arguments(QX "" "TARGET;FOLDER" "EXCLUDE;MEMBERS" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${QX_FOLDER} ${QX_FOLDER}/*)
  if(QX_EXCLUDE)
    list(REMOVE_ITEM files ${QX_EXCLUDE})
  endif()
  list(SORT files)
  set(arguments)
  set(inputs)
  foreach(file IN LISTS files)
    list(APPEND arguments --member "${file}=${QX_FOLDER}/${file}")
    list(APPEND inputs ${QX_FOLDER}/${file})
  endforeach()
  foreach(member IN LISTS QX_MEMBERS)
    string(FIND "${member}" "=" equals)
    math(EXPR start "${equals} + 1")
    string(SUBSTRING "${member}" ${start} -1 file)
    list(APPEND arguments --member "${member}")
    list(APPEND inputs ${file})
  endforeach()

  set(archive ${CMAKE_CURRENT_BINARY_DIR}/${QX_TARGET}_resources.bin)
  add_custom_command(
    OUTPUT ${archive}
    COMMAND qx_archive_pack ${archive} ${arguments}
    DEPENDS qx_archive_pack ${inputs}
    COMMENT "Packing the resource archive of ${QX_TARGET}"
    VERBATIM)

  set(assembly ${CMAKE_CURRENT_BINARY_DIR}/${QX_TARGET}_resources.S)
  file(CONFIGURE OUTPUT ${assembly} @ONLY CONTENT [=[
    .section .rodata.qx_resource_archive,"a",@progbits
    .balign 32
    .globl qx_resource_archive_begin
    .hidden qx_resource_archive_begin
    .type qx_resource_archive_begin, @object
qx_resource_archive_begin:
    .incbin "@archive@"
    .globl qx_resource_archive_end
    .hidden qx_resource_archive_end
qx_resource_archive_end:
    .size qx_resource_archive_begin, qx_resource_archive_end - qx_resource_archive_begin
    .section .note.GNU-stack,"",@progbits
]=])
  set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${archive})
  target_sources(${QX_TARGET} PRIVATE ${assembly})
endfunction()

# The user-interface font comes from Debian's fonts-roboto packages (scripts/setup installs them).
function(qx_find_roboto_regular variable)
  find_file(QX_ROBOTO_REGULAR Roboto-Regular.ttf
    PATHS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
          /usr/share/fonts/truetype/roboto/unhinted
          /usr/share/fonts/truetype/roboto/hinted
    NO_DEFAULT_PATH)
  if(NOT QX_ROBOTO_REGULAR)
    message(FATAL_ERROR "Roboto-Regular.ttf not found: install fonts-roboto-unhinted (scripts/setup)")
  endif()
  set(${variable} ${QX_ROBOTO_REGULAR} PARENT_SCOPE)
endfunction()
