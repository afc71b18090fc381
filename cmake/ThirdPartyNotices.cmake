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
    # From build-deps' record: "mpg123 VERSION", "libsndfile VERSION", "PACKAGE: PATCH" lines.
    set(record ${STADIVOX_DEPS_PREFIX}/.complete)
    foreach(package mpg123 libsndfile)
        set(${package} "unknown: not built by scripts/build-deps")
        set(${package}-patches "")
    endforeach()
    if(STADIVOX_DEPS_PREFIX AND EXISTS ${record})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            ${record})
        file(STRINGS ${record} lines)
        foreach(line IN LISTS lines)
            if(line MATCHES "^(mpg123|libsndfile) (.+)$")
                set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2} (Debian source package ${CMAKE_MATCH_1})")
            elseif(line MATCHES "^(mpg123|libsndfile): (.+)$")
                list(APPEND ${CMAKE_MATCH_1}-patches ${CMAKE_MATCH_2})
            endif()
        endforeach()
    endif()
    foreach(package mpg123 libsndfile)
        if(${package}-patches)
            list(JOIN ${package}-patches ", " ${package}-patches)
        else()
            set(${package}-patches "none")
        endif()
    endforeach()
    stadivox_debian_source(gcc-mingw-w64 g++-mingw-w64-x86-64-posix)
    stadivox_debian_source(mingw-w64 mingw-w64-x86-64-dev)
    set(template ${notices_folder}/windows.txt.in)
    set(licence_texts permissive-licences.txt windows-licences.txt)
else()
    stadivox_debian_source(qt6-base libqt6core6)
    stadivox_debian_source(qt6-multimedia libqt6multimedia6)
    stadivox_debian_source(mpg123 libmpg123-0)
    stadivox_debian_source(libsndfile libsndfile1)
    stadivox_debian_source(ffmpeg libavcodec-dev)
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
# Windows' own editors expect CRLF line ends.
if(WIN32)
    set(newlines CRLF)
else()
    set(newlines UNIX)
endif()
file(CONFIGURE OUTPUT ${STADIVOX_THIRD_PARTY_NOTICES} CONTENT "${notices}" @ONLY
    NEWLINE_STYLE ${newlines})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${template} ${notices_folder}/permissive-licences.txt ${notices_folder}/windows-licences.txt)
