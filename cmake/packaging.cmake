# What `cmake --install` puts where, and the packages `cpack` makes from it
# (scripts/release runs both): for Windows a ZIP with both programs, the
# LEIAME and the licence; elsewhere a tarball and a Debian package of gmtool
# with its manual page. Names and texts carry the project's version.
set(GM_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

if(WIN32)
    # Everything in the ZIP's one folder, beside the programs; the texts with
    # CR LF for Notepad (LEIAME.txt.in starts with a UTF-8 byte order mark).
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/LEIAME.txt.in
        ${GM_PACKAGING_DIR}/LEIAME.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${GM_PACKAGING_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(TARGETS gmtools gmtool RUNTIME DESTINATION .)
    install(FILES ${GM_PACKAGING_DIR}/LEIAME.txt ${GM_PACKAGING_DIR}/LICENSE.txt DESTINATION .)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME gmtools)
    set(CPACK_PACKAGE_FILE_NAME gmtools-${PROJECT_VERSION}-windows-x64)
else()
    include(GNUInstallDirs)
    # The manual page, compressed as Debian wants it; -n keeps the archive
    # free of the build's time and name.
    configure_file(${PROJECT_SOURCE_DIR}/doc/gmtool.1.in ${GM_PACKAGING_DIR}/gmtool.1 @ONLY)
    add_custom_command(OUTPUT ${GM_PACKAGING_DIR}/gmtool.1.gz
        COMMAND gzip -9 -n -f -k ${GM_PACKAGING_DIR}/gmtool.1
        DEPENDS ${GM_PACKAGING_DIR}/gmtool.1
        COMMENT "Compressing the manual page" VERBATIM)
    add_custom_target(gmtool_man ALL DEPENDS ${GM_PACKAGING_DIR}/gmtool.1.gz)

    install(TARGETS gmtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${GM_PACKAGING_DIR}/gmtool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gmtool
        RENAME copyright)

    set(CPACK_GENERATOR "TGZ;DEB")
    set(CPACK_PACKAGE_NAME gmtool)
    string(TOLOWER ${CMAKE_SYSTEM_NAME} GM_SYSTEM)
    set(CPACK_PACKAGE_FILE_NAME gmtool-${PROJECT_VERSION}-${GM_SYSTEM}-${CMAKE_SYSTEM_PROCESSOR})
    # gmtool_VERSION_ARCH.deb; the dependencies come from the libraries the
    # program really links (dpkg-shlibdeps).
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The gmtools developers <gmtools@example.org>")
endif()

set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "gmtools")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "graphics tools for the SNES game Grendix & Molta")
# Lines of at most 80 columns, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "gmtool extracts the packed graphics of a ROM image of the Super Nintendo"
    "game Grendix & Molta into plain files, turns them into indexed PNG pictures"
    "and back, and packs the edited graphics into the ROM again.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
