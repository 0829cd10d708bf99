# Installing Kelvo where a desktop finds it, and the packages CPack makes of that:
# a .deb on Linux, a ZIP and an NSIS installer on Windows.
set(KELVO_APP_ID io.github.kelvo_tool.Kelvo)
set(KELVO_RELEASE_DATE "2025-06-01" CACHE STRING "Date of this release in the AppStream metadata")
set(KELVO_SCREENSHOT_URL "https://raw.githubusercontent.com/kelvo-tool/kelvo/main/docs/screenshots"
    CACHE STRING "Where the AppStream metadata's screenshots are published")

set(assets ${CMAKE_CURRENT_LIST_DIR}/../assets)

if(WIN32)
    # On Windows Kelvo looks for its language files next to the executable only.
    file(GLOB kelvo_lang_files ${CMAKE_CURRENT_LIST_DIR}/../lang/kelvo.*)
    list(FILTER kelvo_lang_files EXCLUDE REGEX "CMakeLists")
    install(FILES ${kelvo_lang_files} DESTINATION ${CMAKE_INSTALL_BINDIR})

    # Qt's deploy script copies the Qt DLLs and plugins Kelvo needs beside kelvo.exe
    # (windeployqt underneath); kelvo-make needs only Qt6Core, which comes along.
    qt_generate_deploy_app_script(TARGET kelvo FILENAME_VARIABLE kelvo_deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
    install(SCRIPT ${kelvo_deploy_script})

    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Kelvo)
    set(CPACK_PACKAGE_EXECUTABLES kelvo Kelvo)
    set(CPACK_NSIS_DISPLAY_NAME Kelvo)
    set(CPACK_NSIS_PACKAGE_NAME Kelvo)
    set(CPACK_NSIS_URL_INFO_ABOUT ${PROJECT_HOMEPAGE_URL})
    set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\kelvo.exe")
    set(CPACK_NSIS_MUI_ICON ${assets}/kelvo.ico)
    set(CPACK_NSIS_MUI_UNIICON ${assets}/kelvo.ico)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
elseif(UNIX AND NOT APPLE)
    install(FILES ${assets}/${KELVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${assets}/${KELVO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    configure_file(${assets}/${KELVO_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/assets/${KELVO_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/assets/${KELVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION devel)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
    # Wine runs the Windows builds of the games' compiler.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
endif()

set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "The Kelvo developers")
set(CPACK_PACKAGE_CONTACT "The Kelvo developers <kelvo@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Kelvo manages the EditPackages list of an Unreal-engine game's INI file, \
compiles the ticked UnrealScript packages with the game's ucc and turns the compiler's log into an error list.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")
include(CPack)

# The install test installs the real programs.
if(TARGET tst_install)
    add_dependencies(tst_install kelvo kelvo-make)
endif()
