# A cross build for Windows runs its own programs (the icon tool, the tests) under Wine, through a
# small wrapper that finds the Qt and MinGW runtime DLLs and keeps a Wine prefix inside the build.

find_program(KRV2SGE_WINE wine REQUIRED)

include("${CMAKE_CURRENT_LIST_DIR}/MinGWRuntime.cmake")

# Folders holding the DLLs that every program of the build loads.
function(krv2sge_runtime_dll_folders out)
    set(folders "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
    krv2sge_mingw_runtime_dlls(dlls)
    foreach(dll IN LISTS dlls)
        get_filename_component(folder "${dll}" DIRECTORY)
        list(APPEND folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} "${folders}" PARENT_SCOPE)
endfunction()

krv2sge_runtime_dll_folders(KRV2SGE_RUNTIME_DLL_FOLDERS)

# Wine sees the build machine's root as drive Z:.
set(wine_folders "")
foreach(folder IN LISTS KRV2SGE_RUNTIME_DLL_FOLDERS)
    string(REPLACE "/" "\\" folder "Z:${folder}")
    list(APPEND wine_folders "${folder}")
endforeach()
list(JOIN wine_folders ";" KRV2SGE_WINEPATH)
set(KRV2SGE_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${PROJECT_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-run")
