# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). A Debian package's dependencies are
# found by dpkg-shlibdeps, which needs file; without them CPack would still make the package, one
# that depends on nothing, and say so in a line among many. So it stops instead.
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(KRV2SGE_DPKG_SHLIBDEPS dpkg-shlibdeps)
    find_program(KRV2SGE_FILE file)
    if(NOT KRV2SGE_DPKG_SHLIBDEPS OR NOT KRV2SGE_FILE)
        message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps and file to find the package's dependencies: "
                            "as root, apt-get install dpkg-dev file (scripts/test installs them)")
    endif()
endif()
