# The libraries the Windows programs link besides Qt (libxlsxwriter with zlib, CaDiCaL), cross-built from
# Debian's sources by scripts/windows-libs into the prefix FW_WINDOWS_LIBS (make windows-build passes it).
# Static libraries: nothing more has to lie beside the programs.
set(FW_WINDOWS_LIBS "" CACHE PATH "Prefix of the libraries scripts/windows-libs built for Windows")
if(FW_WINDOWS_LIBS)
  find_library(fw_xlsxwriter_library libxlsxwriter.a PATHS ${FW_WINDOWS_LIBS}/lib NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_library(fw_zlib_library libz.a PATHS ${FW_WINDOWS_LIBS}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  add_library(fw_windows_xlsxwriter INTERFACE IMPORTED)
  target_include_directories(fw_windows_xlsxwriter INTERFACE ${FW_WINDOWS_LIBS}/include)
  target_link_libraries(fw_windows_xlsxwriter INTERFACE ${fw_xlsxwriter_library} ${fw_zlib_library})
  # What evaluation/ links for XLSX, as pkg-config's target on Linux.
  set(XLSXWRITER_FOUND TRUE)
  set(fw_xlsxwriter fw_windows_xlsxwriter)
  # What planning/ links for the solver's proofs, as find_library gives it on Linux; CaDiCaL reads the
  # process's memory use through psapi.
  find_path(CADICAL_INCLUDE_DIR cadical.hpp PATHS ${FW_WINDOWS_LIBS}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  find_library(fw_cadical_library libcadical.a PATHS ${FW_WINDOWS_LIBS}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  set(CADICAL_LIBRARY ${fw_cadical_library} psapi)
  # Always on here, also in a build folder configured before the Windows build had a solver (whose cache still
  # says off): otherwise it would go on planning without proofs, and its proof test would be left out unseen.
  set(FW_CADICAL ON CACHE BOOL "Prove impossible plans with CaDiCaL (needs libcadical-dev)" FORCE)
endif()
