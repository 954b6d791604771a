# The Windows programs' resources (data/windows/program.rc.in): the .ico that velquint-icon draws,
# the manifest and the version, one set per program.
set(VELQUINT_RC_ICON ${VELQUINT_ICON_DIR}/velquint.ico)
set(VELQUINT_RC_VERSION ${PROJECT_VERSION}.0)
string(REPLACE "." "," VELQUINT_RC_COMMAS ${VELQUINT_RC_VERSION})
foreach(pair "velquint|The demo VELDAR QUINT in a window"
    "velquint-capture|The demo VELDAR QUINT recorded into a folder")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 VELQUINT_RC_NAME)
  list(GET pair 1 VELQUINT_RC_DESCRIPTION)
  set(VELQUINT_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/windows/${VELQUINT_RC_NAME}.manifest)
  configure_file(windows/program.manifest.in ${VELQUINT_RC_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/windows/${VELQUINT_RC_NAME}.rc)
  configure_file(windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} TARGET_DIRECTORY ${VELQUINT_RC_NAME} PROPERTIES
    OBJECT_DEPENDS "${VELQUINT_RC_ICON};${VELQUINT_RC_MANIFEST}")
  target_sources(${VELQUINT_RC_NAME} PRIVATE ${rc})
  add_dependencies(${VELQUINT_RC_NAME} velquint_icons)
endforeach()

# The zip's and the installer's README, for Windows people (scripts/windows.sh gives it CRLF).
configure_file(windows/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt @ONLY)
