# Libraries that only the editor calls, opened at their first call (platform/system/LazyLibrary.h).
#
# qx_lazy_library(NAME <target> LIBRARY <path of the .so> [USAGE <imported target>...])
# makes <target>: the headers of the USAGE targets (their include directories and compile
# definitions, not their libraries) and one stand-in for every function that the library exports,
# written at configure time from the library's dynamic symbol table. A program or the plug-in that
# links <target> instead of the library has no DT_NEEDED entry for it: the dynamic linker neither
# loads it nor binds its symbols before the first call. C++ entries (mangled names) and data are
# left out: a library used through them is linked as usual.
#
# The stand-ins are x86-64 code; elsewhere (or with QX_LAZY_LIBRARIES off) <target> links the
# library as usual.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(qx_lazy_default ON)
else()
  set(qx_lazy_default OFF)
endif()
option(QX_LAZY_LIBRARIES "Open the editor's libraries at their first call" ${qx_lazy_default})

function(qx_lazy_library)
  cmake_parse_arguments(QX "" "NAME;LIBRARY" "USAGE" ${ARGN})
  string(REGEX REPLACE "^.*::" "" key "${QX_NAME}")
  set(target qx_lazy_${key})
  if(NOT QX_LAZY_LIBRARIES)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${QX_LIBRARY} ${QX_USAGE})
    add_library(${QX_NAME} ALIAS ${target})
    return()
  endif()

  get_filename_component(real "${QX_LIBRARY}" REALPATH)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${real}")
  execute_process(COMMAND ${CMAKE_READELF} -d "${real}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    message(FATAL_ERROR "${QX_NAME}: no soname in ${real}")
  endif()
  set(soname "${CMAKE_MATCH_1}")
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only "${real}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${QX_NAME}: cannot list the symbols of ${real}")
  endif()
  # Functions (T) and indirect functions (i), without their version suffixes.
  string(REGEX MATCHALL "[0-9a-f]+ [Ti] [A-Za-z_][A-Za-z0-9_]*" entries "${symbols}")
  set(names)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[0-9a-f]+ [Ti] " "" name "${entry}")
    if(NOT name MATCHES "^(_Z|_init$|_fini$)")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${QX_NAME}: ${real} exports no functions")
  endif()

  set(blob "")
  set(offsets "")
  set(stubs "")
  set(offset 0)
  set(index 0)
  foreach(name IN LISTS names)
    string(APPEND blob "    \"${name}\\0\"\n")
    string(APPEND offsets "${offset}, ")
    math(EXPR slot "8 * ${index}")
    string(APPEND stubs "    .globl ${name}\n    .hidden ${name}\n    .type ${name}, @function\n${name}:\n"
                        "    movq qx_lazy_slots_${key}+${slot}(%rip), %r11\n    testq %r11, %r11\n    jz 1f\n"
                        "    jmp *%r11\n1:  movl $${index}, %r11d\n    jmp qx_lazy_resolve_${key}\n"
                        "    .size ${name}, .-${name}\n")
    string(LENGTH "${name}" length)
    math(EXPR offset "${offset} + ${length} + 1")
    math(EXPR index "${index} + 1")
  endforeach()

  set(source "${CMAKE_BINARY_DIR}/lazy/${key}.cpp")
  file(WRITE "${CMAKE_BINARY_DIR}/CMakeFiles/lazy/${key}.cpp" "// Written by cmake/LazyLibraries.cmake from ${real}: the stand-ins of its ${count} functions.
#include \"platform/system/LazyLibrary.h\"

namespace {

constexpr char kNames[] =
${blob};
constexpr uint32_t kOffsets[] = {${offsets}};

}  // namespace

extern \"C\" {
[[gnu::visibility(\"hidden\")]] void* qx_lazy_slots_${key}[${count}];
[[gnu::visibility(\"hidden\")]] constinit Platform::LazyLibrary qx_lazy_library_${key}{\"${key}\", \"${soname}\", kNames, kOffsets, ${count}, qx_lazy_slots_${key}};
}

namespace {

[[maybe_unused]] const bool kRegistered = (qx_lazy_library_${key}.Register(), true);

}  // namespace

// Each stand-in jumps through its slot; an empty slot goes to the resolver with the entry's index
// in r11. The resolver keeps every argument register (and rax, the vector count of a variadic
// call) across the look-up and jumps to the entry, so the call goes on as if made to it.
asm(R\"(
    .pushsection .text
    .p2align 4
${stubs}
    .p2align 4
qx_lazy_resolve_${key}:
    pushq %rbp
    movq %rsp, %rbp
    subq $192, %rsp
    andq $-16, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movq %r10, 56(%rsp)
    movdqa %xmm0, 64(%rsp)
    movdqa %xmm1, 80(%rsp)
    movdqa %xmm2, 96(%rsp)
    movdqa %xmm3, 112(%rsp)
    movdqa %xmm4, 128(%rsp)
    movdqa %xmm5, 144(%rsp)
    movdqa %xmm6, 160(%rsp)
    movdqa %xmm7, 176(%rsp)
    leaq qx_lazy_library_${key}(%rip), %rdi
    movl %r11d, %esi
    call QxLazyBind@PLT
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movq 56(%rsp), %r10
    movdqa 64(%rsp), %xmm0
    movdqa 80(%rsp), %xmm1
    movdqa 96(%rsp), %xmm2
    movdqa 112(%rsp), %xmm3
    movdqa 128(%rsp), %xmm4
    movdqa 144(%rsp), %xmm5
    movdqa 160(%rsp), %xmm6
    movdqa 176(%rsp), %xmm7
    movq %rbp, %rsp
    popq %rbp
    jmp *%r11
    .popsection
)\");
")
  configure_file("${CMAKE_BINARY_DIR}/CMakeFiles/lazy/${key}.cpp" "${source}" COPYONLY)

  # The file names, for the tests that hide the libraries from a program.
  set_property(GLOBAL APPEND PROPERTY QX_LAZY_SONAMES "${soname}")
  add_library(${target} STATIC "${source}")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC platform_system ${CMAKE_DL_LIBS})
  foreach(usage IN LISTS QX_USAGE)
    target_include_directories(${target} SYSTEM PUBLIC $<TARGET_PROPERTY:${usage},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PUBLIC $<TARGET_PROPERTY:${usage},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  add_library(${QX_NAME} ALIAS ${target})
endfunction()

# The editor's libraries, one target each: QxLazy::<name>.
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_LAZY_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo cairo-ft)
pkg_check_modules(QX_LAZY_FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
pkg_check_modules(QX_LAZY_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
pkg_check_modules(QX_LAZY_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
pkg_check_modules(QX_LAZY_ICU REQUIRED IMPORTED_TARGET GLOBAL icu-uc)

# The library of a pkg-config module: its first linked file whose name names `stem`.
function(qx_lazy_module_library out prefix stem)
  foreach(file IN LISTS ${prefix}_LINK_LIBRARIES)
    get_filename_component(file_name "${file}" NAME)
    if(file_name MATCHES "^lib${stem}\\.so")
      set(${out} "${file}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no lib${stem} among ${${prefix}_LINK_LIBRARIES}")
endfunction()

qx_lazy_library(NAME QxLazy::X11 LIBRARY ${X11_X11_LIB} USAGE X11::X11)
qx_lazy_library(NAME QxLazy::Xext LIBRARY ${X11_Xext_LIB} USAGE X11::Xext)
qx_lazy_library(NAME QxLazy::Xrandr LIBRARY ${X11_Xrandr_LIB} USAGE X11::Xrandr)
qx_lazy_library(NAME QxLazy::X11_xcb LIBRARY ${X11_X11_xcb_LIB} USAGE X11::X11_xcb)
qx_lazy_library(NAME QxLazy::xcb LIBRARY ${X11_xcb_LIB} USAGE X11::xcb)
qx_lazy_module_library(qx_cairo_library QX_LAZY_CAIRO cairo)
qx_lazy_library(NAME QxLazy::cairo LIBRARY ${qx_cairo_library} USAGE PkgConfig::QX_LAZY_CAIRO)
qx_lazy_module_library(qx_fontconfig_library QX_LAZY_FONTCONFIG fontconfig)
qx_lazy_library(NAME QxLazy::fontconfig LIBRARY ${qx_fontconfig_library} USAGE PkgConfig::QX_LAZY_FONTCONFIG)
qx_lazy_module_library(qx_freetype_library QX_LAZY_FREETYPE freetype)
qx_lazy_library(NAME QxLazy::freetype LIBRARY ${qx_freetype_library} USAGE PkgConfig::QX_LAZY_FREETYPE)
qx_lazy_module_library(qx_png_library QX_LAZY_PNG png16)
qx_lazy_library(NAME QxLazy::png LIBRARY ${qx_png_library} USAGE PkgConfig::QX_LAZY_PNG)
qx_lazy_module_library(qx_icu_library QX_LAZY_ICU icuuc)
qx_lazy_library(NAME QxLazy::icuuc LIBRARY ${qx_icu_library} USAGE PkgConfig::QX_LAZY_ICU)
