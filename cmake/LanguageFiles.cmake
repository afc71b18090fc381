# The program reads its language files from its own folder: they are copied beside it after
# every build.
function(stadivox_language_files_beside target)
    foreach(language english russian)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different
                ${PROJECT_SOURCE_DIR}/lang/${language}.lng
                $<TARGET_FILE_DIR:${target}>/${language}.lng)
    endforeach()
endfunction()
