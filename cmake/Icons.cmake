# The program's icon: drawn once as packaging/icons/stadivox.svg and rendered here with Debian's
# tools into PNGs of the sizes desktops look for, and on Windows one ICO holding them all. It is
# rendered while the build is configured (again whenever the drawing changes): every executable
# whose resource script names the ICO then finds it, with no build-order rule in each of them.

set(STADIVOX_ICON_DRAWING ${PROJECT_SOURCE_DIR}/packaging/icons/stadivox.svg)
set(STADIVOX_ICON_SIZES 16 24 32 48 64 128 256)
set(STADIVOX_ICON_FOLDER ${PROJECT_BINARY_DIR}/icons)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${STADIVOX_ICON_DRAWING})

find_program(STADIVOX_RSVG_CONVERT rsvg-convert REQUIRED)
file(MAKE_DIRECTORY ${STADIVOX_ICON_FOLDER})
set(stadivox_icon_pngs "")
foreach(size IN LISTS STADIVOX_ICON_SIZES)
    set(png ${STADIVOX_ICON_FOLDER}/stadivox-${size}.png)
    if(STADIVOX_ICON_DRAWING IS_NEWER_THAN png)
        execute_process(COMMAND ${STADIVOX_RSVG_CONVERT} --width=${size} --height=${size}
            --output=${png} ${STADIVOX_ICON_DRAWING} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    list(APPEND stadivox_icon_pngs ${png})
endforeach()

if(WIN32)
    find_program(STADIVOX_ICOTOOL icotool REQUIRED)
    set(STADIVOX_ICON ${STADIVOX_ICON_FOLDER}/stadivox.ico)
    if(STADIVOX_ICON_DRAWING IS_NEWER_THAN STADIVOX_ICON)
        # The 256-pixel image goes in as PNG, as Windows Vista and later read it.
        list(POP_BACK stadivox_icon_pngs largest)
        execute_process(COMMAND ${STADIVOX_ICOTOOL} --create --output=${STADIVOX_ICON}
            ${stadivox_icon_pngs} --raw=${largest} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()

if(NOT WIN32)
    # The Qt program run from its build folder, where no icon theme knows it, finds its icon
    # beside itself.
    file(COPY_FILE ${STADIVOX_ICON_FOLDER}/stadivox-256.png ${PROJECT_BINARY_DIR}/stadivox.png
        ONLY_IF_DIFFERENT)
endif()
