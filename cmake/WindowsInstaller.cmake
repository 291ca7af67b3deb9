# The Windows installer, made with NSIS beside the zip from the same files: the target
# "installer" writes krv2sge-<version>-windows-x64-setup.exe into the build folder.
find_program(KRV2SGE_MAKENSIS makensis REQUIRED)

# The shortcuts describe the program as its desktop entry does, and the Apps entry names the
# website that the About box names.
file(STRINGS "${PROJECT_SOURCE_DIR}/resources/org.example.krv2sge.desktop" KRV2SGE_DESCRIPTION REGEX "^Comment=")
string(REGEX REPLACE "^Comment=" "" KRV2SGE_DESCRIPTION "${KRV2SGE_DESCRIPTION}")
set(KRV2SGE_WEBSITE "https://www.example.org/krv2sge")

configure_file("${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi.in" installer.nsi @ONLY)
set(KRV2SGE_INSTALLER "${PROJECT_BINARY_DIR}/krv2sge-${PROJECT_VERSION}-windows-x64-setup.exe")
add_custom_target(installer
    COMMAND "${CMAKE_COMMAND}" -Dbuild=${PROJECT_BINARY_DIR} -Dinstaller=${KRV2SGE_INSTALLER}
            -P "${CMAKE_CURRENT_LIST_DIR}/MakeWindowsInstaller.cmake"
    COMMENT "Making the Windows installer"
    VERBATIM)
add_dependencies(installer krv2sge krv2sge_console krv2sge_uninstall icon_files)
