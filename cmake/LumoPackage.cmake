# Installing the player and building its Debian packages.
#
# `cmake --install build` puts the program folder (the player, its Flash plugin and Ruffle, the
# removal programs, the skin, sounds, interface text and help) in LUMO_PROGRAM_DIR, and the
# tools, the `lumo` starter, the desktop entry, icons, metainfo and man pages under the install
# prefix. `cpack` (in the build folder) makes two packages from the same rules:
#   lumo_<version>_amd64.deb                 everything but the courses
#   lumo-demo-courses_<version>_amd64.deb    the demo courses, registered for every account
# `cmake --build build --target lumo_package_files` builds everything the packages hold.
include(GNUInstallDirs)

set(LUMO_PROGRAM_DIR /opt/lumo CACHE PATH "The program folder of an installation")
set(LUMO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(LUMO_PACKAGE_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)
set(LUMO_APP_ID org.lumo.Player)
set(LUMO_MAINTAINER "The LUMO developers <lumo@example.org>" CACHE STRING
  "The maintainer named in the Debian packages (a site building its own sets its address)")

# What every program of the package needs for --help and --version.
function(lumo_program target)
  target_link_libraries(${target} PRIVATE lumo_program_info)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # Every symbol bound at start (with the default RELRO, the relocation tables become read-only).
  target_link_options(${target} PRIVATE -Wl,-z,now)
endfunction()

# A tool on the PATH, with its man page (packaging/man/<target>.1).
function(lumo_install_tool target)
  lumo_program(${target})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumo)
  set_property(GLOBAL APPEND PROPERTY LUMO_PACKAGE_TARGETS ${target})
endfunction()

# A program of the program folder.
function(lumo_install_program target)
  lumo_program(${target})
  install(TARGETS ${target} RUNTIME DESTINATION ${LUMO_PROGRAM_DIR} COMPONENT lumo)
  set_property(GLOBAL APPEND PROPERTY LUMO_PACKAGE_TARGETS ${target})
endfunction()

# --- Icons: the SVG, and PNGs of the usual sizes drawn from it at build time.
set(LUMO_ICON_SIZES 16 24 32 48 64 128 256)
find_program(LUMO_RSVG_CONVERT rsvg-convert)
set(icon_outputs "")
if(LUMO_RSVG_CONVERT)
  foreach(size IN LISTS LUMO_ICON_SIZES)
    set(png ${LUMO_PACKAGE_BUILD_DIR}/icons/${size}x${size}/lumo.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMO_PACKAGE_BUILD_DIR}/icons/${size}x${size}
      COMMAND ${LUMO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${LUMO_PACKAGING_DIR}/icons/lumo.svg
      DEPENDS ${LUMO_PACKAGING_DIR}/icons/lumo.svg
      VERBATIM)
    list(APPEND icon_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT lumo)
  endforeach()
else()
  message(STATUS "rsvg-convert not found (Debian librsvg2-bin, scripts/deps.sh): the PNG icons are not drawn")
endif()
install(FILES ${LUMO_PACKAGING_DIR}/icons/lumo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT lumo)

# --- Desktop entry, metainfo, starter.
configure_file(${LUMO_PACKAGING_DIR}/${LUMO_APP_ID}.metainfo.xml ${LUMO_PACKAGE_BUILD_DIR}/${LUMO_APP_ID}.metainfo.xml @ONLY)
configure_file(${LUMO_PACKAGING_DIR}/lumo.in ${LUMO_PACKAGE_BUILD_DIR}/lumo @ONLY)
install(FILES ${LUMO_PACKAGING_DIR}/${LUMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lumo)
install(FILES ${LUMO_PACKAGE_BUILD_DIR}/${LUMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT lumo)
install(PROGRAMS ${LUMO_PACKAGE_BUILD_DIR}/lumo DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumo)

# --- Man pages (gzipped as Debian keeps them) and the packages' documentation.
set(doc_outputs "")
function(lumo_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
foreach(component lumo lumo-demo-courses)
  configure_file(${LUMO_PACKAGING_DIR}/debian/changelog ${LUMO_PACKAGE_BUILD_DIR}/doc/${component}/changelog @ONLY)
  lumo_gzip(${LUMO_PACKAGE_BUILD_DIR}/doc/${component}/changelog ${LUMO_PACKAGE_BUILD_DIR}/doc/${component}/changelog.gz)
  list(APPEND doc_outputs ${LUMO_PACKAGE_BUILD_DIR}/doc/${component}/changelog.gz)
  install(FILES ${LUMO_PACKAGE_BUILD_DIR}/doc/${component}/changelog.gz ${LUMO_PACKAGING_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
  install(FILES ${LUMO_PACKAGING_DIR}/debian/${component}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${component} COMPONENT ${component})
endforeach()

# Everything here is set up once every target exists (end of the top folder): the man pages of
# the tools that are built, the files the packages need, and CPack.
function(lumo_package_finish)
  get_property(targets GLOBAL PROPERTY LUMO_PACKAGE_TARGETS)
  set(man_outputs "")
  foreach(name lumo ${targets})
    set(page ${LUMO_PACKAGING_DIR}/man/${name}.1)
    if(NOT EXISTS ${page})
      # Programs of the program folder are not on the PATH and need no man page; a tool without
      # a written page gets a short one that points at its --help.
      if(name MATCHES "^lumo-")
        set(page ${LUMO_PACKAGE_BUILD_DIR}/man/${name}.1)
        string(TOUPPER ${name} upper)
        string(REPLACE "-" "\\-" escaped ${name})
        file(WRITE ${page}.tmp
          ".TH ${upper} 1 \"\" \"LUMO ${PROJECT_VERSION}\" \"User Commands\"\n"
          ".SH NAME\n${escaped} \\- a tool of the LUMO course player\n"
          ".SH SYNOPSIS\n.B ${escaped}\n.RB [ \\-\\-help | \\-\\-version ]\n"
          ".SH DESCRIPTION\nRun\n.B \"${escaped} \\-\\-help\"\nfor its commands.\n"
          ".SH SEE ALSO\n.BR lumo (1)\n")
        configure_file(${page}.tmp ${page} COPYONLY)
      else()
        continue()
      endif()
    else()
      configure_file(${page} ${LUMO_PACKAGE_BUILD_DIR}/man/${name}.1 @ONLY)
      set(page ${LUMO_PACKAGE_BUILD_DIR}/man/${name}.1)
    endif()
    lumo_gzip(${page} ${page}.gz)
    list(APPEND man_outputs ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lumo)
  endforeach()

  add_custom_target(lumo_package_files ALL DEPENDS ${icon_outputs} ${man_outputs} ${doc_outputs})
  foreach(t ${targets} lumo_flash lumo_sound lumo_demo)
    if(TARGET ${t})
      add_dependencies(lumo_package_files ${t})
    endif()
  endforeach()
  lumo_cpack()
endfunction()

macro(lumo_cpack)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME lumo)
  set(CPACK_PACKAGE_VENDOR "The LUMO developers")
  set(CPACK_PACKAGE_CONTACT "${LUMO_MAINTAINER}")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  # The program folder's destination is absolute: install through DESTDIR, with /usr as prefix.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL lumo lumo-demo-courses)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

  set(CPACK_DEBIAN_LUMO_PACKAGE_NAME lumo)
  set(CPACK_DEBIAN_LUMO_DESCRIPTION [[player for self-paced training courses
LUMO plays the training courses installed on the machine: pages of text and
pictures, movies, module tests, a glossary and a repository of documents.
Each learner signs in and the player keeps their place and test results.

This package holds the player under /opt/lumo, its tools (lumo-reg,
lumo-check, lumo-setup, lumo-rtf, lumo-scramble, lumo-store, lumo-report, lumo-export)
and the lumo starter.]])
  # Besides the libraries dpkg-shlibdeps finds: fonts measuring as the courses' Arial does, Qt's
  # Wayland platform (a Wayland session without an X server), gio, which opens documents in the
  # user's viewer, and Xwayland, on which the player runs in a Wayland session that has it.
  # libpq and libcups are loaded on first use, so dpkg-shlibdeps does not see them.
  set(CPACK_DEBIAN_LUMO_PACKAGE_DEPENDS "fonts-liberation2, qt6-wayland, libpq5, libcups2")
  set(CPACK_DEBIAN_LUMO_PACKAGE_RECOMMENDS "libglib2.0-bin, xwayland")
  set(CPACK_DEBIAN_LUMO_PACKAGE_CONTROL_EXTRA ${LUMO_PACKAGING_DIR}/debian/lumo/postrm)
  set(CPACK_DEBIAN_LUMO_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  set(CPACK_DEBIAN_LUMO-DEMO-COURSES_PACKAGE_NAME lumo-demo-courses)
  set(CPACK_DEBIAN_LUMO-DEMO-COURSES_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_LUMO-DEMO-COURSES_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_COMPONENT_LUMO-DEMO-COURSES_DEPENDS lumo)
  set(CPACK_DEBIAN_LUMO-DEMO-COURSES_DESCRIPTION [[demo courses for the LUMO course player
Two short courses (coffee and tea brewing) that show what the LUMO player
does: pages, pictures, Flash movies, module tests and a final test. They
are registered for every account of the machine.]])
  set(CPACK_DEBIAN_LUMO-DEMO-COURSES_PACKAGE_CONTROL_EXTRA
    ${LUMO_PACKAGING_DIR}/debian/lumo-demo-courses/postinst ${LUMO_PACKAGING_DIR}/debian/lumo-demo-courses/postrm)
  set(CPACK_DEBIAN_LUMO-DEMO-COURSES_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  include(CPack)
endmacro()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumo_package_finish)
