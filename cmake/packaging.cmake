# What `cmake --install` puts where; scripts/release packs the installed
# tree into the release archives. For Windows: both programs, the LEIAME and
# the licence in one folder. Elsewhere: gmtool, its manual page in English and
# Brazilian Portuguese, and its documents (README, LEIAME, the Debian
# changelog and copyright) under share/doc/gmtool. Names and texts carry the
# project's version.
set(GM_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

# Who answers for the packages: the Debian package's Maintainer field, its
# changelog and its copyright file all take it from here.
set(GM_MAINTAINER "The gmtools authors <maintainers@users.noreply.c-seed-e412f33d.example>")

if(WIN32)
    # Everything in the ZIP's one folder, beside the programs; the texts with
    # CR LF for Notepad (LEIAME.txt.in starts with a UTF-8 byte order mark).
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/LEIAME.txt.in
        ${GM_PACKAGING_DIR}/LEIAME.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${GM_PACKAGING_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(TARGETS gmtools gmtool RUNTIME DESTINATION .)
    install(FILES ${GM_PACKAGING_DIR}/LEIAME.txt ${GM_PACKAGING_DIR}/LICENSE.txt DESTINATION .)
    set(GM_PACKAGE_NAME gmtools)
    set(GM_PACKAGE_FILE_NAME gmtools-${PROJECT_VERSION}-windows-x64)
else()
    include(GNUInstallDirs)
    set(GM_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/gmtool)

    # The changelog's newest entry names the version being released: a
    # version bump without its entry stops here rather than in the package.
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in GM_CHANGELOG_TOP LIMIT_COUNT 1)
    if(NOT GM_CHANGELOG_TOP MATCHES "^gmtool \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "packaging/debian/changelog.in begins with [${GM_CHANGELOG_TOP}]; "
            "its first entry must be for version ${PROJECT_VERSION}")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${GM_PACKAGING_DIR}/changelog @ONLY)

    # The copyright file in Debian's machine-readable format: the licence's
    # text without its title and copyright line, each line indented by one
    # space and an empty line written " .".
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE GM_LICENSE)
    string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" GM_LICENSE_TEXT "${GM_LICENSE}")
    string(REGEX REPLACE "\n+$" "" GM_LICENSE_TEXT "${GM_LICENSE_TEXT}")
    string(REPLACE "\n" "\n " GM_LICENSE_TEXT " ${GM_LICENSE_TEXT}")
    string(REPLACE "\n \n" "\n .\n" GM_LICENSE_TEXT "${GM_LICENSE_TEXT}")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${GM_PACKAGING_DIR}/copyright @ONLY)

    # The Debian package's control file, without the fields that come from
    # the built program (Depends, Installed-Size), which scripts/release adds.
    string(JOIN "\n " GM_DESCRIPTION
        "gmtool extracts the packed graphics of a ROM image of the Super Nintendo"
        "game Grendix & Molta into plain files, turns them into indexed PNG pictures"
        "and back, and packs the edited graphics into the ROM again.")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/control.in ${GM_PACKAGING_DIR}/control @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/LEIAME.in ${GM_PACKAGING_DIR}/LEIAME @ONLY)

    # The manual pages and the changelog, compressed as Debian wants them;
    # -n keeps the archives free of the build's time and file name.
    set(GM_COMPRESSED "")
    function(gm_gzip source output)
        add_custom_command(OUTPUT ${output}
            COMMAND gzip -9 -n -c ${source} > ${output}
            DEPENDS ${source}
            COMMENT "Compressing ${output}" VERBATIM)
        set(GM_COMPRESSED ${GM_COMPRESSED} ${output} PARENT_SCOPE)
    endfunction()
    file(MAKE_DIRECTORY ${GM_PACKAGING_DIR}/pt_BR)
    configure_file(${PROJECT_SOURCE_DIR}/doc/gmtool.1.in ${GM_PACKAGING_DIR}/gmtool.1 @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/doc/gmtool.pt_BR.1.in ${GM_PACKAGING_DIR}/pt_BR/gmtool.1 @ONLY)
    gm_gzip(${GM_PACKAGING_DIR}/gmtool.1 ${GM_PACKAGING_DIR}/gmtool.1.gz)
    gm_gzip(${GM_PACKAGING_DIR}/pt_BR/gmtool.1 ${GM_PACKAGING_DIR}/pt_BR/gmtool.1.gz)
    gm_gzip(${GM_PACKAGING_DIR}/changelog ${GM_PACKAGING_DIR}/changelog.gz)
    add_custom_target(gmtool_documents ALL DEPENDS ${GM_COMPRESSED})

    install(TARGETS gmtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${GM_PACKAGING_DIR}/gmtool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${GM_PACKAGING_DIR}/pt_BR/gmtool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/pt_BR/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${GM_PACKAGING_DIR}/LEIAME
        ${GM_PACKAGING_DIR}/copyright ${GM_PACKAGING_DIR}/changelog.gz DESTINATION ${GM_DOC_DIR})
    string(TOLOWER ${CMAKE_SYSTEM_NAME} GM_SYSTEM)
    set(GM_PACKAGE_NAME gmtool)
    set(GM_PACKAGE_FILE_NAME gmtool-${PROJECT_VERSION}-${GM_SYSTEM}-${CMAKE_SYSTEM_PROCESSOR})
endif()

# For scripts/release: the package's names, read back after configuring.
file(WRITE ${GM_PACKAGING_DIR}/names "${GM_PACKAGE_NAME}\n${GM_PACKAGE_FILE_NAME}\n${PROJECT_VERSION}\n")
