# SPDX-License-Identifier: MIT
# Installing: the program and its man page, and the decoder library (static, or shared with
# BUILD_SHARED_LIBS) with its headers, a CMake package (find_package(kiro) gives
# kiro::decoder) and a pkg-config file.
include(CMakePackageConfigHelpers)

# The program's package: the program, its manual, shell completions and the documents.
install(TARGETS kiro kiro-disasm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# Manuals are installed compressed, without a time stamp, so that packages are reproducible.
find_program(GZIP gzip REQUIRED)
function(kiro_gzip source target)
  add_custom_command(OUTPUT ${target} COMMAND ${GZIP} -9 -n -c ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()
kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro.1 ${CMAKE_CURRENT_BINARY_DIR}/kiro.1.gz)
kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro-disasm.1 ${CMAKE_CURRENT_BINARY_DIR}/kiro-disasm.1.gz)
kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro-decoder.3 ${CMAKE_CURRENT_BINARY_DIR}/kiro-decoder.3.gz)
kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_target(kiro_documents ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/kiro.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/kiro-disasm.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/kiro-decoder.3.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro.1.gz ${CMAKE_CURRENT_BINARY_DIR}/kiro-disasm.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
foreach(program kiro kiro-disasm)
  install(FILES packaging/completions/${program}.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program} COMPONENT program)
  install(FILES packaging/completions/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
    COMPONENT program)
  install(FILES packaging/completions/${program}.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT program)
endforeach()

# Every package carries the licence and the change log.
function(kiro_documents component package)
  install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()
kiro_documents(program kiro)
kiro_documents(dev libkiro-dev)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro-decoder.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
  COMPONENT dev)

# The Python module's package, where Debian's python3 finds modules.
if(TARGET kiro_python)
  set(KIRO_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE PATH
    "Where the Python package kiro is installed, below the prefix")
  install(TARGETS kiro_python LIBRARY DESTINATION ${KIRO_PYTHON_INSTALL_DIR}/kiro COMPONENT python)
  install(FILES ${KIRO_PYTHON_FILES} DESTINATION ${KIRO_PYTHON_INSTALL_DIR}/kiro COMPONENT python)
  kiro_documents(python python3-kiro)
endif()

set(KIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kiro)
# The library's packages: the shared library alone in its runtime package, everything
# else for building against it in the development package.
install(TARGETS kiro_decoder EXPORT kiroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(BUILD_SHARED_LIBS)
  kiro_documents(runtime libkiro-decoder${PROJECT_VERSION_MAJOR})
endif()
install(EXPORT kiroTargets NAMESPACE kiro:: DESTINATION ${KIRO_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/kiroConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/kiroConfig.cmake
  INSTALL_DESTINATION ${KIRO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kiroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiroConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/kiroConfigVersion.cmake
  DESTINATION ${KIRO_CMAKE_DIR} COMPONENT dev)

# pkg-config: the prefix is found from the .pc file's own place, so that the tree can be
# installed anywhere. A static library needs the C++ runtime behind it.
file(RELATIVE_PATH KIRO_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
if(BUILD_SHARED_LIBS)
  set(KIRO_PC_CFLAGS "")
else()
  set(KIRO_PC_CFLAGS " -DKIRO_STATIC")  # for Windows, where a DLL's interface is imported
endif()
configure_file(cmake/kiro.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kiro.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)

# cpack -G DEB: kiro, libkiro-dev, with BUILD_SHARED_LIBS libkiro-decoder1 and with the
# Python module python3-kiro, each with dependencies from dpkg-shlibdeps and stripped
# binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kiro)
set(CPACK_PACKAGE_VENDOR "The kiro developers")
set(CPACK_PACKAGE_CONTACT "The kiro developers <developers@kiro.invalid>")
# CPack puts a summary other than its default in front of every package's description;
# with the default, each package's own first line is its synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(kiro_runtime_package libkiro-decoder${PROJECT_VERSION_MAJOR})
set(CPACK_COMPONENTS_ALL program dev)
if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
endif()
if(TARGET kiro_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kiro)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "Z80 disassembler for the command line
kiro turns Z80 machine code into Zilog assembler text, one line per
instruction: from a code string, from built-in samples, or from an Intel HEX
file listed record by record with address, bytes and text. kiro-disasm turns
a whole image, Intel HEX or binary, into labelled source, traced from entry
points, that pasmo, z80asm, sdasz80 or binutils' as assembles back into the
same bytes.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkiro-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "Z80 instruction decoder library (development files)
The kiro decoder gives the length, Zilog text, control flow, branch target and
T-states of every Z80 instruction, documented or, on request, undocumented,
through a C++20 and a C interface. This package has the headers, the library
to link against, the CMake package and the pkg-config file.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${kiro_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # for the package with the shared library
# ldconfig runs from a trigger; these scripts stand in for CPack's, which would call it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/runtime/triggers
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/runtime/postinst ${CMAKE_CURRENT_SOURCE_DIR}/packaging/runtime/postrm)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Z80 instruction decoder library
The kiro decoder gives the length, Zilog text, control flow, branch target and
T-states of every Z80 instruction, documented or, on request, undocumented,
through a C++20 and a C interface. This package has the shared library.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kiro)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Z80 instruction decoder for Python
The Python module kiro decodes Z80 machine code from any buffer into
instructions with their mnemonic, operands, control flow, branch target and
T-states, documented or, on request, undocumented, writes them as source in
the syntax of pasmo, z80asm, sdasz80 or binutils' as, and disassembles whole
images, Intel HEX or binary, into labelled source as kiro-disasm does.")
# The extension is built for one version of Python. It has the library linked in, with
# kiro-disasm's writers, so it needs no library package.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "python3 (>= ${KIRO_PYTHON_VERSION}~), python3 (<< ${KIRO_PYTHON_NEXT_VERSION})")
if(BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${kiro_runtime_package} (= ${PROJECT_VERSION})")
endif()
include(CPack)
