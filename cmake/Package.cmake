# The Debian package: `cpack -G DEB` in a build tree (scripts/package.sh makes a Release one)
# writes codalune_<version>_<arch>.deb with everything `cmake --install` installs, plus the
# files a Debian package carries: copyright and changelog. lintian finds nothing to warn about
# (tests/install/package.sh); a warning that has to stay would get an override with its reason
# in packaging/lintian-overrides, installed as share/lintian/overrides/codalune.

include(GNUInstallDirs)

# Debian wants its changelog dated in RFC 2822 form and every .gz made without a time stamp
# (gzip -n), so that the same sources give the same package.
execute_process(COMMAND date -u -R -d "${CODALUNE_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE CODALUNE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(package_dir ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/changelog.in ${package_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${package_dir}/changelog.gz
                   COMMAND gzip -9 -n -c ${package_dir}/changelog > ${package_dir}/changelog.gz
                   DEPENDS ${package_dir}/changelog VERBATIM)
add_custom_target(codalune_package_files ALL DEPENDS ${package_dir}/changelog.gz)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/codalune)
install(FILES packaging/copyright ${package_dir}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME codalune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Codalune developers")
set(CPACK_PACKAGE_CONTACT "Codalune developers <developers@codalune.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "notebook for PureBasic snippets with live highlighting")
set(CPACK_PACKAGE_DESCRIPTION
    "Codalune keeps named records of PureBasic code and notes, listed by group.
A record opens into an editor that colours PureBasic commands, keywords,
constants, digits and brackets, comment signs and Russian text as you type.
Notebooks are plain Windows-1251 files, byte-compatible with notebooks made
on Windows. The interface speaks Russian and English.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # codalune_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The libraries come from the binary (dpkg-shlibdeps). What it loads by name at run time is not
# in the binary: Qt's platform plugins, and the fonts the fixed layout is measured with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
