# What a release holds, made by CPack (scripts/package): on Windows a zip to unpack and run,
# the program with its language files beside it; on Linux a Debian package that installs the
# programs and language files together in lib/stadivox (each finds its files beside itself),
# commands in bin and a desktop entry.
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
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

if(WIN32)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
        ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME stadivox-${PROJECT_VERSION}-windows-x64)
else()
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/links)
    foreach(command stadivox stadivox-cli)
        file(CREATE_LINK ../lib/stadivox/${command} ${PROJECT_BINARY_DIR}/links/${command} SYMBOLIC)
        install(FILES ${PROJECT_BINARY_DIR}/links/${command} DESTINATION bin)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/stadivox.desktop
        DESTINATION share/applications)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    # The dependencies come from dpkg-shlibdeps: Qt's platform and multimedia plugins, loaded
    # at run time, ship in libqt6gui6 and libqt6multimedia6, which it names for their libraries.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
endif()
include(CPack)
