# What `cmake --install` lays out, relative to the prefix (/usr/local unless
# told otherwise; /usr in the Debian package):
#   bin/outage-register, bin/outage-admin
#   share/applications/outage-register.desktop
#   share/icons/hicolor/<N>x<N>/apps/outage-register.png
#   share/man/man1/outage-register.1.gz, outage-admin.1.gz
#   share/outage-register/KST.html and schema/*.sql
#   share/doc/outage-register/ (README, copyright, changelog), and in its
#   examples/ the systemd units of a daily backup
#   etc/outage-register/sdku.ini, the example settings; /etc itself for the
#   prefixes /usr and / (see src/app/installed_layout.h, which the program
#   uses to find it again)
include(GNUInstallDirs)

set(OUTAGE_PACKAGE_NAME outage-register)
set(OUTAGE_PACKAGE_MAINTAINER "Outage register maintainers <maintainers@users.noreply.c-seed-bd5bac03.example>"
    CACHE STRING "Maintainer named by the Debian package and its changelog")

# Icons: the program's own picture, drawn by its own code at each size.
add_executable(program_icon_png tools/program_icon_png.cpp)
target_link_libraries(program_icon_png PRIVATE outage_gui)
set(OUTAGE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_files)
foreach(size ${OUTAGE_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${OUTAGE_PACKAGE_NAME}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND program_icon_png ${size} ${icon}
    DEPENDS program_icon_png
    COMMENT "Drawing the ${size}x${size} program icon" VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages from the programs' own --help, rebuilt whenever a program is.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_files)
foreach(program outage-register outage-admin)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  set(subcommands OFF)
  if(program STREQUAL "outage-admin")
    set(subcommands ON)
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program} -DOUTPUT=${page}
            -DSUBCOMMANDS=${subcommands} -DGZIP=${GZIP_PROGRAM} -P ${CMAKE_CURRENT_LIST_DIR}/help_to_man.cmake
    DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/help_to_man.cmake
    COMMENT "Writing the man page of ${program} from its --help" VERBATIM)
  list(APPEND man_files ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian changelog (required beside the copyright file in a package).
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)

add_custom_target(install_files ALL DEPENDS ${icon_files} ${man_files} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS outage-register outage-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/outage-register.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES docs/KST.html DESTINATION ${CMAKE_INSTALL_DATADIR}/${OUTAGE_PACKAGE_NAME})
install(FILES schema/sqlite.sql schema/postgresql.sql schema/oracle.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${OUTAGE_PACKAGE_NAME}/schema)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${OUTAGE_PACKAGE_NAME})
install(FILES packaging/systemd/outage-register-backup.service packaging/systemd/outage-register-backup.timer
              packaging/systemd/backup.env
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${OUTAGE_PACKAGE_NAME}/examples)

# The example settings go to /etc for the prefixes /usr and /, otherwise to
# <prefix>/etc.  Decided when installing, since CPack installs with its own
# prefix; an absolute destination honours DESTDIR.
set(example_settings ${CMAKE_SOURCE_DIR}/packaging/sdku.ini)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR CMAKE_INSTALL_PREFIX STREQUAL \"/\")
    set(outage_settings_root /etc)
  else()
    set(outage_settings_root \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  file(INSTALL DESTINATION \"\${outage_settings_root}/${OUTAGE_PACKAGE_NAME}\" TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES \"${example_settings}\")
")
