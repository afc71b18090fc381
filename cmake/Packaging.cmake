# What a release holds, made by CPack (scripts/package): on Windows a zip to unpack and run,
# the programs with their language files, the licence and the third-party notices beside them;
# on Linux a Debian package that installs the programs and language files together in
# lib/stadivox (each finds its files beside itself), commands in bin, a desktop entry with the
# icon, the AppStream description, manual pages, and the copyright, changelog and notices.
include(${PROJECT_SOURCE_DIR}/cmake/Icons.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/ThirdPartyNotices.cmake)
# The manual page of stadivox-cli is made from its --help by running it: releases only.
option(STADIVOX_PACKAGE "Also build the manual pages a release carries" OFF)

# The release's date: the last commit's (SOURCE_DATE_EPOCH, which scripts/package sets), so
# that two builds of one commit say the same.
string(TIMESTAMP STADIVOX_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP STADIVOX_RELEASE_DAY "%Y-%m-%d" UTC)

if(WIN32)
    set(stadivox_program_folder .)
else()
    set(stadivox_program_folder lib/stadivox)
endif()

install(TARGETS stadivox RUNTIME DESTINATION ${stadivox_program_folder})
if(TARGET stadivox-cli)
    install(TARGETS stadivox-cli RUNTIME DESTINATION ${stadivox_program_folder})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/lang/english.lng ${PROJECT_SOURCE_DIR}/lang/russian.lng
    DESTINATION ${stadivox_program_folder})

set(CPACK_PACKAGE_NAME stadivox)
set(CPACK_PACKAGE_VENDOR "Stadivox developers")
set(CPACK_PACKAGE_CONTACT "Stadivox developers <stadivox@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Puts your own crowd chants into Football Manager 2009")
set(CPACK_PACKAGE_DESCRIPTION [[
Stadivox installs crowd chants from your own MP3 and WAV files into Football
Manager 2009, played through Wine. Choose a file, listen to it, type the ID
under which the game knows a player or a team, and Stadivox writes the chant
into the game's sounds folder and registers it in the game's list of match
sounds. A new chant replaces an old one only once it is complete.

The game is found in Wine prefixes and in Steam, Lutris, Bottles, Heroic,
PlayOnLinux and CrossOver. The chants a game holds can be listed, played,
removed, repaired and every change undone, from the window or from the
command line stadivox-cli, which also installs a whole squad at once.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

if(WIN32)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
        ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
    # Every text in CRLF: Notepad before Windows 10 shows LF line ends as one long line.
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
        NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
        ${STADIVOX_THIRD_PARTY_NOTICES} DESTINATION .)
    # The texts the statically linked libraries' licences ask to travel with them.
    foreach(licence LGPL-2.1 Apache-2.0)
        configure_file(/usr/share/common-licenses/${licence}
            ${PROJECT_BINARY_DIR}/licences/${licence}.txt @ONLY NEWLINE_STYLE CRLF)
        install(FILES ${PROJECT_BINARY_DIR}/licences/${licence}.txt DESTINATION licences)
    endforeach()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME stadivox-${PROJECT_VERSION}-windows-x64)
    include(CPack)
    return()
endif()

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/links)
foreach(command stadivox stadivox-cli)
    file(CREATE_LINK ../lib/stadivox/${command} ${PROJECT_BINARY_DIR}/links/${command} SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/links/${command} DESTINATION bin)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stadivox.desktop DESTINATION share/applications)
foreach(size IN LISTS STADIVOX_ICON_SIZES)
    install(FILES ${STADIVOX_ICON_FOLDER}/stadivox-${size}.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME stadivox.png)
endforeach()
install(FILES ${STADIVOX_ICON_DRAWING} DESTINATION share/icons/hicolor/scalable/apps)
configure_file(${PROJECT_SOURCE_DIR}/packaging/stadivox.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/io.github.stadivox.Stadivox.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/io.github.stadivox.Stadivox.metainfo.xml
    DESTINATION share/metainfo)

# Debian's documents: the copyright file, the changelog and the notices. gzip -n keeps neither
# a name nor a time in the file.
set(STADIVOX_DEBIAN_VERSION ${PROJECT_VERSION}-1)
set(documents ${PROJECT_BINARY_DIR}/debian-documents)
file(MAKE_DIRECTORY ${documents})
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${documents}/changelog.Debian
    @ONLY)
execute_process(COMMAND gzip -9nf ${documents}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${documents}/changelog.Debian.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    ${STADIVOX_THIRD_PARTY_NOTICES} DESTINATION share/doc/stadivox)

if(STADIVOX_PACKAGE)
    find_program(STADIVOX_HELP2MAN help2man REQUIRED)
    set(manuals ${PROJECT_BINARY_DIR}/manuals)
    add_custom_command(OUTPUT ${manuals}/stadivox.1.gz ${manuals}/stadivox-cli.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${manuals}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/man/stadivox.1 ${manuals}
        COMMAND gzip -9nf ${manuals}/stadivox.1
        COMMAND ${STADIVOX_HELP2MAN} --no-info --version-string=${PROJECT_VERSION}
            --include=${PROJECT_SOURCE_DIR}/packaging/man/stadivox-cli.h2m
            --output=${manuals}/stadivox-cli.1 $<TARGET_FILE:stadivox-cli>
        COMMAND gzip -9nf ${manuals}/stadivox-cli.1
        DEPENDS stadivox-cli ${PROJECT_SOURCE_DIR}/packaging/man/stadivox.1
            ${PROJECT_SOURCE_DIR}/packaging/man/stadivox-cli.h2m
        COMMENT "Manual pages of stadivox and stadivox-cli" VERBATIM)
    add_custom_target(stadivox_manuals ALL
        DEPENDS ${manuals}/stadivox.1.gz ${manuals}/stadivox-cli.1.gz)
    install(FILES ${manuals}/stadivox.1.gz ${manuals}/stadivox-cli.1.gz DESTINATION share/man/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The dependencies come from dpkg-shlibdeps: Qt's platform and multimedia plugins, loaded
# at run time, ship in libqt6gui6 and libqt6multimedia6, which it names for their libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)
