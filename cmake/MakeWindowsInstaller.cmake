# cmake -Dbuild=BUILD_FOLDER -Dinstaller=SETUP_EXE -P MakeWindowsInstaller.cmake
# Installs the Windows build beside SETUP_EXE, stripped as the zip's files are, and packs that,
# with the pages' picture made from the program's icon and the uninstaller krv2sge-uninstall.exe
# built beside the program, into the installer, which removes exactly those files again:
# install.nsh installs them, and remove-files.nsh and then remove-folders.nsh remove them.
cmake_minimum_required(VERSION 3.21)
find_program(makensis makensis REQUIRED)
find_program(convert convert REQUIRED)

# "$INSTDIR" followed by the relative PATH, with Windows' separators.
function(installed_path path out)
    string(REPLACE "/" "\\" path "$INSTDIR/${path}")
    string(REGEX REPLACE "\\\\$" "" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The folders below the top that hold FILES, at any depth, the deepest first.
function(folders_of files out)
    set(folders "")
    foreach(file IN LISTS files)
        get_filename_component(folder "${file}" DIRECTORY)
        while(folder)
            list(APPEND folders "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    list(SORT folders ORDER DESCENDING)
    set(${out} "${folders}" PARENT_SCOPE)
endfunction()

set(staged "${installer}.files")
file(REMOVE_RECURSE "${staged}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}" --prefix "${staged}/root" --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# In name order, so that every build packs them alike.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${staged}/root" "${staged}/root/*")
list(SORT files)
set(install_lines "")
set(remove_file_lines "")
set(remove_folder_lines "")
foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    installed_path("${folder}" target_folder)
    installed_path("${file}" target)
    string(APPEND install_lines "SetOutPath \"${target_folder}\"\nFile \"${staged}/root/${file}\"\n")
    string(APPEND remove_file_lines "Delete \"${target}\"\n")
endforeach()
# RMDir leaves a folder that holds anything the installer did not put there.
folders_of("${files}" folders)
foreach(folder IN LISTS folders)
    installed_path("${folder}" target_folder)
    string(APPEND remove_folder_lines "RMDir \"${target_folder}\"\n")
endforeach()
file(WRITE "${staged}/install.nsh" "${install_lines}")
file(WRITE "${staged}/remove-files.nsh" "${remove_file_lines}")
file(WRITE "${staged}/remove-folders.nsh" "${remove_folder_lines}")

# The picture beside the last page: the program's icon on white, the page's own background, drawn
# at twice the size that the page shows at 100 %, so that it is sharp at 200 % and halves cleanly.
set(wizard_picture "${staged}/wizard.bmp")
execute_process(COMMAND "${convert}" -size 328x628 xc:white
                        "${build}/resources/icons/256x256/org.example.krv2sge.png" -gravity north -geometry +0+96
                        -composite -type TrueColor "BMP3:${wizard_picture}"
                COMMAND_ERROR_IS_FATAL ANY)

# The uninstaller that the entry names, which the zip does not hold: built beside the program.
set(uninstall_launcher "${build}/krv2sge-uninstall.exe")
if(NOT EXISTS "${uninstall_launcher}")
    message(FATAL_ERROR "${uninstall_launcher} is not built")
endif()

execute_process(COMMAND "${makensis}" -V2 -INPUTCHARSET UTF8 "-DFILES=${staged}/install.nsh"
                        "-DUNINSTALL_LAUNCHER=${uninstall_launcher}"
                        "-DWIZARD_PICTURE=${wizard_picture}"
                        "-DREMOVE_FILES=${staged}/remove-files.nsh"
                        "-DREMOVE_FOLDERS=${staged}/remove-folders.nsh" "-DOUTFILE=${installer}" "${build}/installer.nsi"
                COMMAND_ERROR_IS_FATAL ANY)
