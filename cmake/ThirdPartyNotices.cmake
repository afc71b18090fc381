# THIRD-PARTY-NOTICES.txt in the build folder: every library the programs link or carry inside
# them, with the exact Debian source version each was built from, so that a release names what
# it really holds. Read while the build is configured: the Linux programs link the versions
# installed here; the Windows programs are linked against what scripts/build-deps built, whose
# record (.complete in its folder) names the source versions and the patches applied.
include_guard(GLOBAL)

set(notices_folder ${PROJECT_SOURCE_DIR}/packaging/third-party-notices)
set(STADIVOX_THIRD_PARTY_NOTICES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)

# "VERSION (Debian source package NAME)" of the source package that built an installed package.
function(stadivox_debian_source variable binary_package)
    execute_process(COMMAND dpkg-query --show
        "--showformat=\${source:Version} (Debian source package \${source:Package})"
        ${binary_package} OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR text STREQUAL "")
        set(text "unknown: ${binary_package} is not installed where this was built")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

stadivox_debian_source(nlohmann-json3 nlohmann-json3-dev)
stadivox_debian_source(cli11 libcli11-dev)

if(WIN32)
    # One entry for each library of build-deps' record ("NAME VERSION" lines, then
    # "NAME: PATCH" lines), written from packaging/third-party-notices/windows/NAME.txt. A
    # library without such a file is named with "unknown", which the notices test refuses.
    set(record ${STADIVOX_DEPS_PREFIX}/.complete)
    set(built_libraries "")
    if(STADIVOX_DEPS_PREFIX AND EXISTS ${record})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            ${record})
        file(STRINGS ${record} lines)
        set(libraries "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^([a-z0-9][a-z0-9.+-]*): (.+)$")
                list(APPEND patches_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
            elseif(line MATCHES "^([a-z0-9][a-z0-9.+-]*) (.+)$")
                set(name ${CMAKE_MATCH_1})
                set(value ${CMAKE_MATCH_2})
                if(NOT name MATCHES "^(target|compiler)$" AND NOT value STREQUAL "none")
                    list(APPEND libraries ${name})
                    set(version_${name} ${value})
                endif()
            endif()
        endforeach()
        foreach(name IN LISTS libraries)
            set(entry ${notices_folder}/windows/${name}.txt)
            set(version "${version_${name}} (Debian source package ${name})")
            if(DEFINED patches_${name})
                list(JOIN patches_${name} ", " patches)
            else()
                set(patches "none")
            endif()
            if(EXISTS ${entry})
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
                    CMAKE_CONFIGURE_DEPENDS ${entry})
                file(READ ${entry} text)
                string(CONFIGURE "${text}" text @ONLY)
            else()
                set(text "${name} ${version}: unknown: no notice is written for it (${entry})\n\n")
            endif()
            string(APPEND built_libraries "${text}")
        endforeach()
    else()
        set(built_libraries
            "The decoders: unknown: not built by scripts/build-deps, so not described here.\n\n")
    endif()
    stadivox_debian_source(gcc-mingw-w64 g++-mingw-w64-x86-64-posix)
    stadivox_debian_source(mingw-w64 mingw-w64-x86-64-dev)
    set(template ${notices_folder}/windows.txt.in)
    set(licence_texts permissive-licences.txt windows-licences.txt)
else()
    stadivox_debian_source(qt6-base libqt6core6)
    stadivox_debian_source(qt6-multimedia libqt6multimedia6)
    stadivox_debian_source(mpg123 libmpg123-0)
    stadivox_debian_source(libsndfile libsndfile1)
    if(STADIVOX_FFMPEG_PREFIX AND EXISTS ${STADIVOX_FFMPEG_PREFIX}/.complete)
        # The static FFmpeg of scripts/build-deps, which its record describes.
        set(record ${STADIVOX_FFMPEG_PREFIX}/.complete)
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            ${record})
        file(STRINGS ${record} ffmpeg_version REGEX "^ffmpeg ")
        string(REGEX REPLACE "^ffmpeg " "" ffmpeg_version "${ffmpeg_version}")
        file(STRINGS ${record} ffmpeg_patches REGEX "^ffmpeg: ")
        list(TRANSFORM ffmpeg_patches REPLACE "^ffmpeg: " "")
        list(JOIN ffmpeg_patches ", " ffmpeg_patches)
        set(ffmpeg_notice "FFmpeg (libavformat, libavcodec, libswresample, libavutil; WebM, \
MP4/M4A and AAC decoding)
  Version:    ${ffmpeg_version} (Debian source package ffmpeg)
  Licence:    LGPL-2.1-or-later: built without its GPL parts, with only the demuxers, parsers
              and decoders the programs use
  Copyright:  the FFmpeg developers
  Linked:     statically
  Patches:    ${ffmpeg_patches}

")
    else()
        # Debian's own FFmpeg, as the Debian package links it: one of the package's dependencies,
        # not carried in it. Its runtime packages are those its -dev packages depend on.
        stadivox_debian_source(ffmpeg libavcodec-dev)
        set(ffmpeg_packages "")
        foreach(library avformat avcodec swresample avutil)
            execute_process(COMMAND dpkg-query --show "--showformat=\${Depends}"
                lib${library}-dev OUTPUT_VARIABLE depends ERROR_QUIET)
            if(depends MATCHES "(^|, )(lib${library}[0-9]+) ")
                list(APPEND ffmpeg_packages ${CMAKE_MATCH_2})
            else()
                list(APPEND ffmpeg_packages
                    "lib${library} (unknown: lib${library}-dev is not installed)")
            endif()
        endforeach()
        list(JOIN ffmpeg_packages ", " ffmpeg_packages)
        set(ffmpeg_notice "FFmpeg (Ogg, WebM, MP4/M4A and AAC decoding; mixing many channels down to two)
  Version:    ${ffmpeg}
  Licence:    GPL-2.0-or-later, as Debian builds it (with FFmpeg's GPL parts enabled; the
              libraries alone are LGPL-2.1-or-later)
  Copyright:  the FFmpeg developers
  Linked:     dynamically, ${ffmpeg_packages}

")
    endif()
    stadivox_debian_source(libebur128 libebur128-1)
    stadivox_debian_source(yaml-cpp libyaml-cpp-dev)
    stadivox_debian_source(gcc libstdc++6)
    stadivox_debian_source(glibc libc6)
    set(template ${notices_folder}/linux.txt.in)
    set(licence_texts permissive-licences.txt)
endif()

file(READ ${template} notices)
foreach(text IN LISTS licence_texts)
    file(READ ${notices_folder}/${text} licence)
    string(APPEND notices "${licence}")
endforeach()
# Every value is put in first and the line ends set after: file(CONFIGURE)'s NEWLINE_STYLE
# leaves the line ends inside the values it puts in (each library's entry) as they were.
string(CONFIGURE "${notices}" notices @ONLY)
string(REPLACE "\r\n" "\n" notices "${notices}")
# Windows' own editors expect CRLF line ends.
if(WIN32)
    string(REPLACE "\n" "\r\n" notices "${notices}")
endif()
# Written only when it changes, so an unchanged configure leaves the file as it was.
file(WRITE ${STADIVOX_THIRD_PARTY_NOTICES}.new "${notices}")
configure_file(${STADIVOX_THIRD_PARTY_NOTICES}.new ${STADIVOX_THIRD_PARTY_NOTICES} COPYONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${template} ${notices_folder}/permissive-licences.txt ${notices_folder}/windows-licences.txt)
