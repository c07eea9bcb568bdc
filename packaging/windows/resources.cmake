# The Windows resources of the shipped programs (icon, application manifest, version information); included
# by windows.cmake.

# Who makes the programs, as Windows shows it under the file's details and the installed programs.
set(FW_PUBLISHER "Fächerwahl-Autoren")
set(FW_COPYRIGHT "© 2026 Fächerwahl-Autoren")

# The program's icon in every size Windows asks for (Explorer, Start menu, task bar, high-DPI screens), made
# from the same drawing as the Linux menu icon; the largest size is stored compressed, as Windows expects.
find_program(fw_rsvg_convert rsvg-convert REQUIRED)
find_program(fw_icotool icotool REQUIRED)
set(fw_icon_svg ${CMAKE_SOURCE_DIR}/packaging/faecherwahl.svg)
set(fw_icon ${CMAKE_BINARY_DIR}/faecherwahl.ico)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fw_icon_svg})
set(fw_icon_pngs)
foreach(size 16 20 24 32 40 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icon/${size}.png)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/icon)
  execute_process(COMMAND ${fw_rsvg_convert} -w ${size} -h ${size} -o ${png} ${fw_icon_svg} COMMAND_ERROR_IS_FATAL ANY)
  if(size EQUAL 256)
    list(APPEND fw_icon_pngs -r ${png})
  else()
    list(APPEND fw_icon_pngs ${png})
  endif()
endforeach()
# Made anew at every configuration, replaced only when it changed, so that the programs are not linked again.
execute_process(COMMAND ${fw_icotool} -c -o ${CMAKE_BINARY_DIR}/icon/faecherwahl.ico ${fw_icon_pngs}
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_BINARY_DIR}/icon/faecherwahl.ico ${fw_icon} COPYONLY)

# Icon, application manifest and version information of each shipped program.
set(fw_version_commas "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(fw_version4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# One line a program: target | description | file name, when not the target's name with ".exe".
set(fw_programs
  "faecherwahl|Fächerwahl – Kurswahl für die Oberstufe"
  "faecherwahl-auswertung|Fächerwahl-Auswertung – Sammeldatei prüfen und auswerten"
  "faecherwahl-auswertung-console|Fächerwahl-Auswertung – Aufruf in der Eingabeaufforderung|faecherwahl-auswertung.com"
  "faecherwahl-run|Fächerwahl – Seiten nach einem Skript (für Tests)"
  "faecherwahl-kombinationen|Fächerwahl – alle Fächerkombinationen als CSV")
foreach(program ${fw_programs})
  string(REPLACE "|" ";" program "${program}")
  list(GET program 0 fw_name)
  list(GET program 1 fw_description)
  set(fw_file ${fw_name}.exe)
  list(LENGTH program fields)
  if(fields GREATER 2)
    list(GET program 2 fw_file)
  endif()
  set(fw_manifest ${CMAKE_BINARY_DIR}/resources/${fw_name}.manifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/faecherwahl.manifest ${fw_manifest} @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/resources.rc.in ${CMAKE_BINARY_DIR}/resources/${fw_name}.rc @ONLY)
  target_sources(${fw_name} PRIVATE ${CMAKE_BINARY_DIR}/resources/${fw_name}.rc)
  # windres reads the icon and the manifest, which CMake's scan of the .rc does not see.
  set_source_files_properties(${CMAKE_BINARY_DIR}/resources/${fw_name}.rc PROPERTIES
    OBJECT_DEPENDS "${fw_icon};${fw_manifest}")
endforeach()
