# The Windows program as a school installs it: the programs with their icon, manifest and version information
# beside Qt's libraries, plugins and German texts and the MinGW runtime, the licences of all of them, a German
# note for the administrator; a zip that runs from any folder, an NSIS installer and an MSI package.

set(fw_qt_prefix "${QT6_INSTALL_PREFIX}")
if(NOT fw_qt_prefix)
  get_filename_component(fw_qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
endif()
# The MinGW runtime of the posix thread model, as the compiler links it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE fw_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
  OUTPUT_VARIABLE fw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(fw_winpthread libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)

set(fw_runtime_dlls
  ${fw_qt_prefix}/bin/Qt6Core.dll ${fw_qt_prefix}/bin/Qt6Gui.dll ${fw_qt_prefix}/bin/Qt6Widgets.dll
  ${fw_qt_prefix}/bin/Qt6PrintSupport.dll ${fw_libstdcxx} ${fw_libgcc} ${fw_winpthread})
foreach(dll ${fw_runtime_dlls})
  if(NOT EXISTS ${dll})
    message(FATAL_ERROR "The Windows runtime library ${dll} is missing")
  endif()
endforeach()

# Beside the programs in the build folder, so that programs and tests run from there under Wine; the
# offscreen platform serves the tests, Qt's test library the test programs.
file(COPY ${fw_runtime_dlls} ${fw_qt_prefix}/bin/Qt6Test.dll DESTINATION ${CMAKE_BINARY_DIR})
file(COPY ${fw_qt_prefix}/plugins/platforms/qwindows.dll ${fw_qt_prefix}/plugins/platforms/qoffscreen.dll
  DESTINATION ${CMAKE_BINARY_DIR}/platforms)
file(COPY ${fw_qt_prefix}/plugins/styles/qwindowsvistastyle.dll DESTINATION ${CMAKE_BINARY_DIR}/styles)
# The offscreen platform on Windows reads its fonts from lib/fonts beside Qt, not from the system: Liberation
# Sans, which stands in for Arial on Linux, so that the sheets of both builds have the same measures.
file(GLOB fw_test_fonts /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf
  /usr/share/fonts/truetype/liberation/LiberationMono-*.ttf)
file(COPY ${fw_test_fonts} DESTINATION ${CMAKE_BINARY_DIR}/lib/fonts)

# faecherwahl-auswertung.exe is a GUI program (no console window beside its window); faecherwahl-auswertung.com,
# which cmd and PowerShell find first for the name, starts it for the command line and passes on its output
# and exit status (platform/ConsoleTwin_win.cpp says why this way). Linked statically: it starts before
# anything else and needs nothing beside it.
add_executable(faecherwahl-auswertung-console ${CMAKE_SOURCE_DIR}/platform/ConsoleTwin_win.cpp)
set_target_properties(faecherwahl-auswertung-console PROPERTIES OUTPUT_NAME faecherwahl-auswertung SUFFIX .com
  AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(faecherwahl-auswertung-console PRIVATE fw_warnings)
target_link_options(faecherwahl-auswertung-console PRIVATE -static)
add_dependencies(faecherwahl-auswertung faecherwahl-auswertung-console)

include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)

# Qt's own texts (the buttons of message boxes, the file dialogs) in German: Debian's translation of Qt,
# the same file on every system. qt.conf points Qt's translations folder beside the programs.
find_file(fw_qt_german qtbase_de.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
file(COPY ${fw_qt_german} DESTINATION ${CMAKE_BINARY_DIR}/translations)

include(${CMAKE_CURRENT_LIST_DIR}/licences.cmake)

# What the zip and the installer hold: no test library.
install(TARGETS faecherwahl faecherwahl-auswertung faecherwahl-auswertung-console faecherwahl-run faecherwahl-kombinationen
  RUNTIME DESTINATION .)
install(FILES ${fw_runtime_dlls} DESTINATION .)
# The offscreen platform serves faecherwahl-auswertung without a window (its command line, for scripts).
install(FILES ${fw_qt_prefix}/plugins/platforms/qwindows.dll ${fw_qt_prefix}/plugins/platforms/qoffscreen.dll
  DESTINATION platforms)
install(FILES ${fw_qt_prefix}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
install(FILES ${fw_qt_german} DESTINATION translations)
install(DIRECTORY ${fw_licence_dir} DESTINATION .)
# Qt looks for its plugins beside the program and for its translations in the folder translations there;
# the folder must not point back to the build machine.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qt-install.conf CONTENT "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES ${CMAKE_BINARY_DIR}/qt-install.conf DESTINATION . RENAME qt.conf)
configure_file(${CMAKE_CURRENT_LIST_DIR}/LIESMICH.txt.in ${CMAKE_BINARY_DIR}/LIESMICH.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/LIESMICH.txt DESTINATION .)

# make windows: stage the installation, zip it, and build the NSIS installer and the MSI package from the
# same folder.
set(fw_package_name faecherwahl-${PROJECT_VERSION}-windows-x64)
set(fw_stage ${CMAKE_BINARY_DIR}/stage/${fw_package_name})
find_program(fw_makensis makensis REQUIRED)
find_program(fw_wixl wixl REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/faecherwahl.wxs.in ${CMAKE_BINARY_DIR}/faecherwahl.wxs @ONLY)
set(fw_packages ${CMAKE_BINARY_DIR}/${fw_package_name}.zip ${CMAKE_BINARY_DIR}/faecherwahl-${PROJECT_VERSION}-setup.exe
  ${CMAKE_BINARY_DIR}/faecherwahl-${PROJECT_VERSION}-x64.msi)
# Made again only when a program or a file of the packages changed (the runtime libraries come from the cache).
add_custom_command(OUTPUT ${fw_packages}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/stage
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${fw_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/stage
    ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${fw_package_name}.zip --format=zip ${fw_package_name}
  COMMAND ${fw_makensis} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} "-DPUBLISHER=${FW_PUBLISHER}"
    -DSTAGE=${fw_stage} -DICON=${fw_icon} -DOUTFILE=${CMAKE_BINARY_DIR}/faecherwahl-${PROJECT_VERSION}-setup.exe
    ${CMAKE_CURRENT_LIST_DIR}/faecherwahl.nsi
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-msi.sh ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/faecherwahl.wxs ${fw_stage}
    ${fw_icon} ${CMAKE_BINARY_DIR}/faecherwahl-${PROJECT_VERSION}-x64.msi
  DEPENDS faecherwahl faecherwahl-auswertung faecherwahl-auswertung-console faecherwahl-run faecherwahl-kombinationen
    ${CMAKE_CURRENT_LIST_DIR}/faecherwahl.nsi ${CMAKE_BINARY_DIR}/faecherwahl.wxs ${CMAKE_CURRENT_LIST_DIR}/make-msi.sh
    ${CMAKE_BINARY_DIR}/LIESMICH.txt ${CMAKE_BINARY_DIR}/qt-install.conf ${fw_icon} ${fw_licence_files}
  COMMENT "Zip, setup and MSI package of the Windows program"
  VERBATIM)
add_custom_target(windows_package DEPENDS ${fw_packages})
