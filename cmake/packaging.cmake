# SPDX-License-Identifier: MIT
# Packaging with CPack, of what cmake/install.cmake installs.
# cpack -G DEB: kiro, libkiro-dev and, with BUILD_SHARED_LIBS, libkiro-decoder1 and
# libkiro-analysis1, each with dependencies from dpkg-shlibdeps and stripped binaries.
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
set(kiro_analysis_package libkiro-analysis${PROJECT_VERSION_MAJOR})
set(CPACK_COMPONENTS_ALL program dev)
if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL runtime analysis)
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
set(CPACK_COMPONENT_DEV_DESCRIPTION "Z80 instruction decoder and analysis libraries (development files)
The kiro decoder gives the length, Zilog text, control flow, branch target and
T-states of every Z80 instruction, documented or, on request, undocumented;
the kiro analysis finds the code, data and labels of a whole image. Both have
a C++20 and a C interface. This package has the headers, the libraries to
link against, the CMake package and the pkg-config files.")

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

set(CPACK_DEBIAN_ANALYSIS_PACKAGE_NAME ${kiro_analysis_package})
set(CPACK_DEBIAN_ANALYSIS_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ANALYSIS_PACKAGE_CONTROL_EXTRA ${CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA})
set(CPACK_DEBIAN_ANALYSIS_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_ANALYSIS_DESCRIPTION "Z80 image analysis library
The kiro analysis loads Z80 images (Intel HEX, binaries, snapshots, tapes,
ROMs) and finds what each byte holds: code traced from entry points through
calls, jumps and jump tables, data, text and the labels of every target,
through a C++20 and a C interface. This package has the shared library.")
# The decoder it links comes from the package built beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_CURRENT_BINARY_DIR})
if(BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${kiro_runtime_package} (= ${PROJECT_VERSION}), ${kiro_analysis_package} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_ANALYSIS_PACKAGE_DEPENDS "${kiro_runtime_package} (= ${PROJECT_VERSION})")
endif()
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kiro)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Z80 instruction decoder for Python
The Python module kiro decodes Z80 machine code from any buffer into
instructions with their mnemonic, operands, control flow, branch target and
T-states, documented or, on request, undocumented, writes them as source in
the syntax of pasmo, z80asm, sdasz80 or binutils' as, and disassembles whole
images, Intel HEX or binary, into labelled source as kiro-disasm does.")
# The extension is built for one version of Python. It has the analysis library linked in,
# with its writers, so it needs no library package.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "python3 (>= ${KIRO_PYTHON_VERSION}~), python3 (<< ${KIRO_PYTHON_NEXT_VERSION})")

include(CPack)

