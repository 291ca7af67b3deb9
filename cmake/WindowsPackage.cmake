# The Windows zip: krv2sge.exe with the Qt DLLs and plugins it loads, Qt's translations, the MinGW
# runtime, and the licences of all of them, so that it runs from wherever it is unpacked.
include("${CMAKE_CURRENT_LIST_DIR}/MinGWRuntime.cmake")

install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets RUNTIME DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin LIBRARY DESTINATION platforms)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin LIBRARY DESTINATION styles)
krv2sge_mingw_runtime_dlls(mingw_runtime)
install(FILES ${mingw_runtime} DESTINATION .)

# When the install strips the program (CPack's does), the DLLs lose their symbol tables with it:
# that halves the zip.
set(strip_dlls [[
    if(CMAKE_INSTALL_DO_STRIP)
        list(FILTER CMAKE_INSTALL_MANIFEST_FILES INCLUDE REGEX "[.]dll$")
        foreach(dll IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            execute_process(COMMAND "@CMAKE_STRIP@" --strip-unneeded "${dll}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])
string(CONFIGURE "${strip_dlls}" strip_dlls @ONLY)
install(CODE "${strip_dlls}")

# krv2sge_debian_origin(FILE VAR): the Debian package that installed FILE, as VAR_PACKAGE,
# VAR_SOURCE, VAR_SOURCE_VERSION, and its copyright record in the zip, VAR_COPYRIGHT.
function(krv2sge_debian_origin file var)
    execute_process(COMMAND dpkg-query -S "${file}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
        message(FATAL_ERROR "No Debian package holds ${file}, so its licence is not known")
    endif()
    string(REGEX REPLACE ":.*" "" package "${owner}")
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package};\${source:Version}" "${package}"
                    OUTPUT_VARIABLE source)
    list(GET source 0 source_package)
    list(GET source 1 source_version)
    set(${var}_PACKAGE "${package}" PARENT_SCOPE)
    set(${var}_SOURCE "${source_package}" PARENT_SCOPE)
    set(${var}_SOURCE_VERSION "${source_version}" PARENT_SCOPE)
    set(${var}_COPYRIGHT "${package}-copyright.txt" PARENT_SCOPE)
    install(FILES "/usr/share/doc/${package}/copyright" DESTINATION licences RENAME "${package}-copyright.txt")
endfunction()

# Qt's translations of its own texts, from Debian's qt6-translations-l10n: the same files on every
# system. The build folder holds them too, for its program and its tests under Wine.
set(KRV2SGE_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH
    "Folder of Qt's qtbase_*.qm translations (Debian package qt6-translations-l10n)")
file(GLOB qt_translations "${KRV2SGE_QT_TRANSLATIONS_DIR}/qtbase_*.qm")
if(NOT qt_translations)
    message(FATAL_ERROR "No qtbase_*.qm in ${KRV2SGE_QT_TRANSLATIONS_DIR}: install qt6-translations-l10n "
                        "or set KRV2SGE_QT_TRANSLATIONS_DIR")
endif()
file(COPY ${qt_translations} DESTINATION "${PROJECT_BINARY_DIR}/translations")
install(FILES ${qt_translations} DESTINATION translations)
list(GET qt_translations 0 qt_translation)
krv2sge_debian_origin("${qt_translation}" KRV2SGE_QT_TRANSLATIONS)

krv2sge_mingw_runtime_dll(libstdc++-6.dll libstdcxx)
krv2sge_mingw_runtime_dll(libwinpthread-1.dll libwinpthread)
krv2sge_debian_origin("${libstdcxx}" KRV2SGE_GCC)
krv2sge_debian_origin("${libwinpthread}" KRV2SGE_WINPTHREADS)

# Qt's licence note: its Debian source and how it was configured, from the recipe it was built by.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/qt-mingw-recipe.txt" KRV2SGE_QT_SOURCE REGEX "^qt6-base=")
string(REGEX REPLACE "=.*" "" KRV2SGE_QT_SOURCE_PACKAGE "${KRV2SGE_QT_SOURCE}")
string(REGEX REPLACE ".*=" "" KRV2SGE_QT_SOURCE_VERSION "${KRV2SGE_QT_SOURCE}")
string(REPLACE "+" "%2B" KRV2SGE_QT_SOURCE_VERSION_URL "${KRV2SGE_QT_SOURCE_VERSION}")
string(REGEX REPLACE "-[^-]*$" "" KRV2SGE_QT_UPSTREAM_VERSION "${KRV2SGE_QT_SOURCE_VERSION}")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/qt-mingw-recipe.txt" options REGEX "^-")
list(TRANSFORM options PREPEND "    ")
list(JOIN options "\n" KRV2SGE_QT_OPTIONS)
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-posix.cmake" toolchain)
list(TRANSFORM toolchain PREPEND "    ")
list(JOIN toolchain "\n" KRV2SGE_QT_TOOLCHAIN)
configure_file("${PROJECT_SOURCE_DIR}/resources/windows/licences.txt.in" licences/README.txt @ONLY)

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/licences/README.txt" DESTINATION licences)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licences RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licences RENAME GPL-3.txt)
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION licences RENAME qt6-base-copyright.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "krv2sge-${PROJECT_VERSION}-windows-x64")
include("${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake")
