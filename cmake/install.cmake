# Installing: the program and its man page, and the decoder library (static, or shared with
# BUILD_SHARED_LIBS) with its headers, a CMake package (find_package(kiro) gives
# kiro::decoder) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS kiro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/kiro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(KIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kiro)
install(TARGETS kiro_decoder EXPORT kiroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kiroTargets NAMESPACE kiro:: DESTINATION ${KIRO_CMAKE_DIR})
configure_package_config_file(cmake/kiroConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/kiroConfig.cmake
  INSTALL_DESTINATION ${KIRO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kiroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiroConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/kiroConfigVersion.cmake
  DESTINATION ${KIRO_CMAKE_DIR})

# pkg-config: the prefix is found from the .pc file's own place, so that the tree can be
# installed anywhere. A static library needs the C++ runtime behind it.
file(RELATIVE_PATH KIRO_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
configure_file(cmake/kiro.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kiro.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kiro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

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
