# The MinGW runtime DLLs that every program of a MinGW build loads, as the compiler finds them.
set(KRV2SGE_MINGW_RUNTIME libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

function(krv2sge_mingw_runtime_dll dll out)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    get_filename_component(path "${path}" REALPATH)
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(krv2sge_mingw_runtime_dlls out)
    set(paths "")
    foreach(dll IN LISTS KRV2SGE_MINGW_RUNTIME)
        krv2sge_mingw_runtime_dll(${dll} path)
        list(APPEND paths "${path}")
    endforeach()
    set(${out} "${paths}" PARENT_SCOPE)
endfunction()
