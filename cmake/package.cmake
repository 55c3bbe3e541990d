# The Debian package, built by CPack from the build folder: `cpack -G DEB`
# (scripts/package.sh does that after a build).  Its runtime dependencies are
# computed from the binaries by dpkg-shlibdeps, never typed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${OUTAGE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${OUTAGE_DISPLAY_VERSION})
set(CPACK_PACKAGE_VENDOR "Outage register maintainers")
set(CPACK_PACKAGE_CONTACT "${OUTAGE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "register of emergency outages in power networks")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop client with which the dispatch service of a power-distribution\n"
    "company keeps its register of emergency outages in a shared database:\n"
    "an embedded SQLite file, or a PostgreSQL server with a main and a reserve\n"
    "server and fail-over between them.  outage-admin creates databases, users\n"
    "and demo data and writes reports.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

# /etc lies outside the /usr prefix: install with DESTDIR so that the example
# settings land in the package's /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OUTAGE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Packages needed at run time but never linked are named here; CPack adds the
# computed ones to them.  The windows were laid out for the metrics of the
# fonts that Carlito and Liberation replace, so those are dependencies; Qt's
# own Russian dialog texts are recommended (without them the standard
# dialogs speak English).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-crosextra-carlito, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# outage-admin backs up and restores a PostgreSQL register with pg_dump and
# pg_restore of the server's version.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
# The example settings are the administrator's to edit: a conffile, kept
# across upgrades.
configure_file(${CMAKE_SOURCE_DIR}/packaging/conffiles ${CMAKE_BINARY_DIR}/debian/conffiles COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
