# Warnings are errors in the project's own code; third-party code keeps its own settings.
function(stadivox_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
        # GCC 12 reports std::string's own inlined copies as overlapping or uninitialised when it
        # optimises (GCC bugs 105329 and 105651); they stay warnings there.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE
                $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict -Wno-error=maybe-uninitialized>)
        endif()
    endif()
endfunction()
