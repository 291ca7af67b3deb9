# Reads CHANGELOG.md, the one record of the releases, and writes it out as the Debian changelog
# and the AppStream record's releases. Each release there is a heading "## VERSION (YYYY-MM-DD)",
# newest first, with a list of changes under it: "- " items, continued on indented lines.

# A CMake list cannot hold a ";", and a "[" or "]" changes where it splits; the changes may hold
# them, so three other characters stand in for them until the text is written out.
set(krv2sge_list_characters ";[]")
string(ASCII 29 30 31 krv2sge_stand_ins)

# krv2sge_translate(TEXT FROM TO VAR): TEXT with each character of FROM replaced by the character
# of TO at the same place.
function(krv2sge_translate text from to var)
    string(LENGTH "${from}" count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(SUBSTRING "${from}" ${i} 1 from_character)
        string(SUBSTRING "${to}" ${i} 1 to_character)
        string(REPLACE "${from_character}" "${to_character}" text "${text}")
    endforeach()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# krv2sge_read_releases(CHANGELOG): sets KRV2SGE_RELEASES to the versions, newest first, and for
# each VERSION KRV2SGE_RELEASE_<VERSION>_DATE and KRV2SGE_RELEASE_<VERSION>_CHANGES, one list item
# a change, each on one line.
function(krv2sge_read_releases changelog)
    file(READ "${changelog}" text)
    krv2sge_translate("${text}" "${krv2sge_list_characters}" "${krv2sge_stand_ins}" text)
    string(REPLACE "\n" ";" lines "${text}")
    set(versions)
    set(version "")
    set(changes "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
            set(version "${CMAKE_MATCH_1}")
            list(APPEND versions "${version}")
            set(KRV2SGE_RELEASE_${version}_DATE "${CMAKE_MATCH_2}" PARENT_SCOPE)
            set(changes "")
        elseif(NOT version STREQUAL "" AND line MATCHES "^- (.+)$")
            list(APPEND changes "${CMAKE_MATCH_1}")
        elseif(NOT changes STREQUAL "" AND line MATCHES "^ +(.+)$")
            list(POP_BACK changes change)
            list(APPEND changes "${change} ${CMAKE_MATCH_1}")
        endif()
        if(NOT version STREQUAL "")
            set(KRV2SGE_RELEASE_${version}_CHANGES "${changes}" PARENT_SCOPE)
        endif()
    endforeach()
    if(NOT versions)
        message(FATAL_ERROR "${changelog} has no release: no heading \"## VERSION (YYYY-MM-DD)\"")
    endif()
    set(KRV2SGE_RELEASES "${versions}" PARENT_SCOPE)
endfunction()

# krv2sge_appstream_releases(VAR): the <release> elements of the releases read, one for each.
function(krv2sge_appstream_releases var)
    set(xml)
    foreach(version IN LISTS KRV2SGE_RELEASES)
        string(APPEND xml "    <release version=\"${version}\" date=\"${KRV2SGE_RELEASE_${version}_DATE}\">\n"
                          "      <description>\n        <ul>\n")
        foreach(change IN LISTS KRV2SGE_RELEASE_${version}_CHANGES)
            string(REPLACE "&" "&amp;" change "${change}")
            string(REPLACE "<" "&lt;" change "${change}")
            string(REPLACE ">" "&gt;" change "${change}")
            string(REGEX REPLACE "`([^`]*)`" "<code>\\1</code>" change "${change}")
            string(APPEND xml "          <li>${change}</li>\n")
        endforeach()
        string(APPEND xml "        </ul>\n      </description>\n    </release>\n")
    endforeach()
    krv2sge_translate("${xml}" "${krv2sge_stand_ins}" "${krv2sge_list_characters}" xml)
    string(STRIP "${xml}" xml)
    set(${var} "${xml}" PARENT_SCOPE)
endfunction()

# krv2sge_changelog_date(DATE VAR): YYYY-MM-DD as a Debian changelog gives it, at noon UTC, so that
# the changelog does not depend on when it was made.
function(krv2sge_changelog_date date var)
    string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" date "${date}")
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    # The day of the week by Sakamoto's method: a month offset for each month, with January and
    # February counted in the year before.
    set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR month_index "${month} - 1")
    list(GET month_offsets ${month_index} month_offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${month_index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${var} "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

# krv2sge_wrapped_change(CHANGE VAR): CHANGE as an item of a Debian changelog, "  * " first and
# wrapped at 80 columns.
function(krv2sge_wrapped_change change var)
    string(REPLACE "`" "" change "${change}")
    string(REPLACE " " ";" words "${change}")
    set(text)
    set(line "  *")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER 80)
            string(APPEND text "${line}\n")
            set(line "   ")
        endif()
        string(APPEND line " ${word}")
    endforeach()
    set(${var} "${text}${line}\n" PARENT_SCOPE)
endfunction()

# krv2sge_debian_changelog(PACKAGE MAINTAINER VAR): the releases read, as PACKAGE's Debian changelog.
function(krv2sge_debian_changelog package maintainer var)
    set(text)
    foreach(version IN LISTS KRV2SGE_RELEASES)
        string(APPEND text "${package} (${version}) unstable; urgency=medium\n\n")
        foreach(change IN LISTS KRV2SGE_RELEASE_${version}_CHANGES)
            krv2sge_wrapped_change("${change}" item)
            string(APPEND text "${item}")
        endforeach()
        krv2sge_changelog_date("${KRV2SGE_RELEASE_${version}_DATE}" date)
        string(APPEND text "\n -- ${maintainer}  ${date}\n\n")
    endforeach()
    krv2sge_translate("${text}" "${krv2sge_stand_ins}" "${krv2sge_list_characters}" text)
    string(STRIP "${text}" text)
    set(${var} "${text}\n" PARENT_SCOPE)
endfunction()

# Run as a script, writes the Debian changelog: cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=NAME
# -DMAINTAINER="NAME <EMAIL>" -DOUTPUT=FILE -P releases.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    krv2sge_read_releases("${CHANGELOG}")
    krv2sge_debian_changelog("${PACKAGE}" "${MAINTAINER}" text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
