# The version every part of the program shows: major and minor, the minor in
# two digits ("4.01"), as the about box has always written it.  The same text
# is given by --version, named in the man pages and used as the package's
# version, so none of them can disagree.
if(PROJECT_VERSION_MINOR LESS 10)
  set(OUTAGE_DISPLAY_VERSION "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
else()
  set(OUTAGE_DISPLAY_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/outage_version.h.in ${CMAKE_BINARY_DIR}/generated/outage_version.h @ONLY)
target_include_directories(outage_core PUBLIC ${CMAKE_BINARY_DIR}/generated)
