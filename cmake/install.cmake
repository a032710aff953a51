# SPDX-License-Identifier: MIT
# Installing: the program and its man page, and the decoder and analysis libraries (static,
# or shared with BUILD_SHARED_LIBS) with their headers, a CMake package (find_package(kiro)
# gives kiro::decoder and kiro::analysis) and a pkg-config file each.
include(CMakePackageConfigHelpers)

# The program's package: the program, its manual, shell completions and the documents.
install(TARGETS kiro kiro-disasm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# Manuals and the change log are installed compressed, without a time stamp, so that
# packages are reproducible; Windows, which reads no manuals, gets the change log as it is.
if(WIN32)
  set(kiro_changelog packaging/changelog)
else()
  find_program(GZIP gzip REQUIRED)
  function(kiro_gzip source target)
    add_custom_command(OUTPUT ${target} COMMAND ${GZIP} -9 -n -c ${source} > ${target}
      DEPENDS ${source} VERBATIM)
  endfunction()
  kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro.1 ${CMAKE_CURRENT_BINARY_DIR}/kiro.1.gz)
  kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro-disasm.1 ${CMAKE_CURRENT_BINARY_DIR}/kiro-disasm.1.gz)
  kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro-decoder.3 ${CMAKE_CURRENT_BINARY_DIR}/kiro-decoder.3.gz)
  kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/kiro-analysis.3 ${CMAKE_CURRENT_BINARY_DIR}/kiro-analysis.3.gz)
  kiro_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  add_custom_target(kiro_documents ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/kiro.1.gz
    ${CMAKE_CURRENT_BINARY_DIR}/kiro-disasm.1.gz
    ${CMAKE_CURRENT_BINARY_DIR}/kiro-decoder.3.gz ${CMAKE_CURRENT_BINARY_DIR}/kiro-analysis.3.gz
    ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  set(kiro_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro.1.gz ${CMAKE_CURRENT_BINARY_DIR}/kiro-disasm.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro-decoder.3.gz ${CMAKE_CURRENT_BINARY_DIR}/kiro-analysis.3.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
endif()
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
  install(FILES packaging/copyright ${kiro_changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()
kiro_documents(program kiro)
kiro_documents(dev libkiro-dev)

set(KIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kiro)
# The library's packages: the shared library alone in its runtime package, everything
# else for building against it in the development package.
install(TARGETS kiro_decoder EXPORT kiroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS kiro_analysis EXPORT kiroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT analysis NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT analysis
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(BUILD_SHARED_LIBS)
  kiro_documents(runtime libkiro-decoder${PROJECT_VERSION_MAJOR})
  kiro_documents(analysis libkiro-analysis${PROJECT_VERSION_MAJOR})
endif()

# The Python module's package, where Debian's python3 finds modules.
if(TARGET kiro_python)
  set(KIRO_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE PATH
    "Where the Python package kiro is installed, below the prefix")
  install(TARGETS kiro_python LIBRARY DESTINATION ${KIRO_PYTHON_INSTALL_DIR}/kiro COMPONENT python)
  install(FILES ${KIRO_PYTHON_FILES} DESTINATION ${KIRO_PYTHON_INSTALL_DIR}/kiro COMPONENT python)
  kiro_documents(python python3-kiro)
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
configure_file(cmake/kiro-analysis.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kiro-analysis.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro.pc ${CMAKE_CURRENT_BINARY_DIR}/kiro-analysis.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
