# The Windows resources of Kelvo's programs: the icon, the version information (from
# the project's version, the one number the About box shows too) and the application
# manifest (execution level, common controls v6, per-monitor DPI awareness, long paths).
# The files are generated on every platform, so that the Windows check can compile
# them on Linux (scripts/windows-check.sh); only a Windows build links them in.
set(KELVO_RES_DIR ${CMAKE_BINARY_DIR}/windows)

function(kelvo_windows_resources target)
    cmake_parse_arguments(ARG "" "DESCRIPTION;EXECUTION_LEVEL" "" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    set(KELVO_RES_FILE_NAME ${target})
    set(KELVO_RES_DESCRIPTION "${ARG_DESCRIPTION}")
    set(KELVO_RES_EXECUTION_LEVEL ${ARG_EXECUTION_LEVEL})
    set(KELVO_RES_IDENTITY "io.github.kelvo_tool.${target}")
    set(KELVO_RES_COMPANY "The Kelvo developers")
    set(KELVO_RES_ICON "${CMAKE_SOURCE_DIR}/assets/kelvo.ico")
    # Windows wants four numbers; a missing part is 0.
    foreach(part MAJOR MINOR PATCH TWEAK)
        if("${PROJECT_VERSION_${part}}" STREQUAL "")
            set(v_${part} 0)
        else()
            set(v_${part} ${PROJECT_VERSION_${part}})
        endif()
    endforeach()
    set(KELVO_RES_VERSION4 "${v_MAJOR}.${v_MINOR}.${v_PATCH}.${v_TWEAK}")
    set(KELVO_RES_VERSION_COMMAS "${v_MAJOR},${v_MINOR},${v_PATCH},${v_TWEAK}")

    set(manifest ${KELVO_RES_DIR}/${target}.manifest)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/app.manifest.in ${manifest} @ONLY)
    # MSVC's linker writes a manifest of its own and merges .manifest sources into it;
    # other toolchains take the manifest as a resource (1 = the process's manifest,
    # 24 = RT_MANIFEST).
    if(MSVC)
        set(KELVO_RES_MANIFEST_LINE "")
    else()
        set(KELVO_RES_MANIFEST_LINE "1 24 \"${manifest}\"")
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/app.rc.in ${KELVO_RES_DIR}/${target}.rc @ONLY)

    if(WIN32)
        target_sources(${target} PRIVATE ${KELVO_RES_DIR}/${target}.rc)
        if(MSVC)
            target_sources(${target} PRIVATE ${manifest})
            # The execution level is the manifest's; the linker must not add its own.
            target_link_options(${target} PRIVATE /MANIFESTUAC:NO)
        endif()
    endif()
endfunction()

# Kelvo writes into game folders, which under "Program Files" need administrator
# rights; kelvo-make runs in scripts and CI, where no one can answer an elevation prompt.
kelvo_windows_resources(kelvo
    DESCRIPTION "Kelvo: package list manager and UnrealScript compiler front end"
    EXECUTION_LEVEL requireAdministrator)
kelvo_windows_resources(kelvo-make
    DESCRIPTION "kelvo-make: compiles UnrealScript packages from the command line"
    EXECUTION_LEVEL asInvoker)
