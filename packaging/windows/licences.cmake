# The folder Lizenzen of the Windows program; included by windows.cmake.

# The licences of every third-party part shipped, one file each in the folder Lizenzen: a German note where
# there is one (licences/NAME.txt.in), the copyright file of the Debian package the part comes from, and the
# common licence texts that file refers to. One line a part:
#   file name | Debian package | common licences
set(fw_licences
  "Qt|libqt6core6|LGPL-3 GPL-3"
  "Qt-Uebersetzungen|qt6-translations-l10n|LGPL-2.1 GPL-3"
  "GCC-Laufzeitbibliothek|gcc-mingw-w64-base|GPL-3"
  "winpthreads|mingw-w64-common|"
  "libxlsxwriter|libxlsxwriter-dev|Apache-2.0 MPL-2.0"
  "zlib|zlib1g|"
  "CaDiCaL|libcadical-dev|")
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev
  OUTPUT_VARIABLE fw_qt_debian OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "[+~-].*" "" fw_qt_upstream "${fw_qt_debian}")
set(fw_licence_dir ${CMAKE_BINARY_DIR}/Lizenzen)
set(fw_licence_list)
set(fw_licence_files ${fw_licence_dir}/LIESMICH.txt)
foreach(entry ${fw_licences})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 package)
  list(GET entry 2 common)
  separate_arguments(common UNIX_COMMAND "${common}")
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright} is missing: is the Debian package ${package} installed?")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${copyright})
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(text "")
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/licences/${name}.txt.in)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/licences/${name}.txt.in ${CMAKE_BINARY_DIR}/licences/${name}.txt @ONLY)
    file(READ ${CMAKE_BINARY_DIR}/licences/${name}.txt text)
  endif()
  file(READ ${copyright} part)
  string(APPEND text "Urheberrechtsangaben des Debian-Pakets ${package} ${version}\n"
    "(/usr/share/doc/${package}/copyright):\n\n${part}")
  foreach(licence ${common})
    file(READ /usr/share/common-licenses/${licence} part)
    string(APPEND text "\n\n==== ${licence} (/usr/share/common-licenses/${licence}) ====\n\n${part}")
  endforeach()
  # Notepad of older Windows shows only CR LF line ends.
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  # Replaced only when it changed, so that the packages are not made again for nothing.
  file(WRITE ${CMAKE_BINARY_DIR}/licences/${name}.txt.new "${text}")
  configure_file(${CMAKE_BINARY_DIR}/licences/${name}.txt.new ${fw_licence_dir}/${name}.txt COPYONLY)
  list(APPEND fw_licence_files ${fw_licence_dir}/${name}.txt)
  string(APPEND fw_licence_list "- ${name}.txt: aus dem Debian-Paket ${package} ${version}\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/licences/LIESMICH.txt.in ${fw_licence_dir}/LIESMICH.txt @ONLY
  NEWLINE_STYLE CRLF)
