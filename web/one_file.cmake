# SPDX-License-Identifier: MIT
# kiro.html: index.html with its style sheet and scripts inside it, and the module with its
# WebAssembly inside that, so that the page works opened as a file.
# cmake -DWEB_DIR=<build>/web -P one_file.cmake
file(READ ${WEB_DIR}/index.html page)
foreach(script kiro-core kiro page)
  set(from ${script})
  if(script STREQUAL "kiro-core")
    set(from kiro-core-single)
  endif()
  file(READ ${WEB_DIR}/${from}.js code)
  string(FIND "${code}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${from}.js holds </script and cannot go inside the page")
  endif()
  string(REPLACE "<script src=\"${script}.js\"></script>" "<script>\n${code}</script>" page "${page}")
endforeach()
file(READ ${WEB_DIR}/page.css style)
string(REPLACE "<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>" page "${page}")
string(REPLACE "script-src 'self'" "script-src 'unsafe-inline'" page "${page}")
string(REPLACE "style-src 'self'" "style-src 'unsafe-inline'" page "${page}")
string(REPLACE "connect-src 'self'" "connect-src 'none'" page "${page}")
file(WRITE ${WEB_DIR}/kiro.html "${page}")
