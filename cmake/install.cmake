# Installing: the program and its man page, and the decoder as a static library with its
# headers and a CMake package, so that find_package(kiro) gives kiro::decoder.
include(CMakePackageConfigHelpers)

install(TARGETS kiro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/kiro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The chief header and what it includes, as <kiro/decoder.h>.
install(FILES
  src/decoder/decoder.h
  src/decoder/hex_text.h
  src/decoder/instruction_text.h
  src/decoder/lengths.h
  src/decoder/page_operations.h
  src/decoder/text_template.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kiro)

set(KIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kiro)
install(TARGETS kiro_decoder EXPORT kiroTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT kiroTargets NAMESPACE kiro:: DESTINATION ${KIRO_CMAKE_DIR})
configure_package_config_file(cmake/kiroConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/kiroConfig.cmake
  INSTALL_DESTINATION ${KIRO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kiroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiroConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/kiroConfigVersion.cmake
  DESTINATION ${KIRO_CMAKE_DIR})

# cpack -G DEB
set(CPACK_PACKAGE_NAME kiro)
set(CPACK_PACKAGE_VENDOR "kiro developers")
set(CPACK_PACKAGE_CONTACT "kiro developers <kiro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Z80 disassembler for the command line")
set(CPACK_PACKAGE_DESCRIPTION "kiro turns Z80 machine code into Zilog assembler text, one line per
instruction: from a code string, from built-in samples, or from an Intel HEX file listed
record by record. The decoder comes as a static library with a CMake package.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
