# NEWS at the top of the tree is the project's one record of its releases: the top heading
# gives the version (project() reads it from here) and the release day; the AppStream
# releases, the upstream changelog and the Debian changelog's entry of the release are written
# from its items, so that none of them disagree with it.
#
# A release is a heading "VERSION (YYYY-MM-DD)" alone on a line, then items: "- " starts one,
# lines indented two spaces carry it on. Any other line before the first heading is preamble.
#
#   cmake -DMODE=debian-entry -P cmake/News.cmake        prints the Debian entry of the top release
#   cmake -DMODE=check-debian -DCHANGELOG=debian/changelog -P cmake/News.cmake
#                                                        fails unless that entry is there as written

get_filename_component(PALMCREST_NEWS_FILE ${CMAKE_CURRENT_LIST_DIR}/../NEWS ABSOLUTE)
set(PALMCREST_NEWS_HEADING "^([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
set(PALMCREST_MAINTAINER "The Palmcrest developers <developers@palmcrest.example.org>")

# palmcrest_news_top(<version var> <date var>): the top release of NEWS.
function(palmcrest_news_top version_var date_var)
  file(STRINGS ${PALMCREST_NEWS_FILE} headings REGEX "${PALMCREST_NEWS_HEADING}")
  if(NOT headings)
    message(FATAL_ERROR "NEWS names no release: a heading is \"VERSION (YYYY-MM-DD)\"")
  endif()
  list(GET headings 0 top)
  string(REGEX MATCH "${PALMCREST_NEWS_HEADING}" top "${top}")
  set(${version_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${date_var} ${CMAKE_MATCH_3} PARENT_SCOPE)
endfunction()

# palmcrest_news_items(<version> <var>): the items of one release, each its lines as written
# (the "- " and the indentation taken off), items parted by a line holding a carriage return.
function(palmcrest_news_items version var)
  file(STRINGS ${PALMCREST_NEWS_FILE} lines)
  set(in_release FALSE)
  set(text "")
  set(found FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "${PALMCREST_NEWS_HEADING}")
      if(CMAKE_MATCH_1 STREQUAL version)
        set(in_release TRUE)
        set(found TRUE)
      else()
        set(in_release FALSE)
      endif()
    elseif(in_release)
      if(line MATCHES "^- (.+)$")
        if(NOT text STREQUAL "")
          string(APPEND text "\n\r\n")
        endif()
        string(APPEND text "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  ([^ ].*)$" AND NOT text STREQUAL "")
        string(APPEND text "\n${CMAKE_MATCH_1}")
      elseif(NOT line STREQUAL "")
        message(FATAL_ERROR "NEWS, release ${version}: '${line}' is neither an item nor its continuation")
      endif()
    endif()
  endforeach()
  if(NOT found OR text STREQUAL "")
    message(FATAL_ERROR "NEWS has no items for release ${version}")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# palmcrest_news_releases(<var>): every release of NEWS as "VERSION|DATE", newest first.
function(palmcrest_news_releases var)
  file(STRINGS ${PALMCREST_NEWS_FILE} headings REGEX "${PALMCREST_NEWS_HEADING}")
  set(releases "")
  foreach(heading IN LISTS headings)
    string(REGEX MATCH "${PALMCREST_NEWS_HEADING}" heading "${heading}")
    list(APPEND releases "${CMAKE_MATCH_1}|${CMAKE_MATCH_3}")
  endforeach()
  set(${var} "${releases}" PARENT_SCOPE)
endfunction()

# palmcrest_news_metainfo(<var>): the AppStream <release> elements, each item one note.
function(palmcrest_news_metainfo var)
  palmcrest_news_releases(releases)
  set(xml "")
  foreach(release IN LISTS releases)
    string(REPLACE "|" ";" fields "${release}")
    list(GET fields 0 version)
    list(GET fields 1 day)
    palmcrest_news_items(${version} text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\n\r\n" "\r" text "${text}")
    string(REPLACE "\n" " " text "${text}")
    string(REPLACE "\r" "</li>\n          <li>" text "${text}")
    string(APPEND xml "    <release version=\"${version}\" date=\"${day}\">\n"
      "      <description>\n        <ul>\n          <li>${text}</li>\n        </ul>\n      </description>\n    </release>\n")
  endforeach()
  set(${var} "${xml}" PARENT_SCOPE)
endfunction()

# palmcrest_news_debian_stamp(<day> <var>): the changelog's time of a release day.
function(palmcrest_news_debian_stamp day var)
  execute_process(COMMAND date -u -R -d "${day} 12:00"
    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${var} "${stamp}" PARENT_SCOPE)
endfunction()

# palmcrest_news_debian_entry(<var>): the Debian changelog's entry of the top release, its
# first Debian revision, dated the release day.
function(palmcrest_news_debian_entry var)
  palmcrest_news_top(version day)
  palmcrest_news_items(${version} text)
  string(REPLACE "\n\r\n" "\r" text "${text}")
  string(REPLACE "\n" "\n      " text "${text}")
  string(REPLACE "\r" "\n    - " text "${text}")
  palmcrest_news_debian_stamp(${day} stamp)
  set(${var} "palmcrest (${version}-1) unstable; urgency=medium

  * Upstream release ${version}:
    - ${text}

 -- ${PALMCREST_MAINTAINER}  ${stamp}
" PARENT_SCOPE)
endfunction()

# palmcrest_news_native_changelog(<var>): every release as the changelog of a native package
# (the one cpack makes, whose version has no Debian revision), each item one "  * ".
function(palmcrest_news_native_changelog var)
  palmcrest_news_releases(releases)
  set(changelog "")
  foreach(release IN LISTS releases)
    string(REPLACE "|" ";" fields "${release}")
    list(GET fields 0 version)
    list(GET fields 1 day)
    palmcrest_news_items(${version} text)
    string(REPLACE "\n\r\n" "\r" text "${text}")
    string(REPLACE "\n" "\n    " text "${text}")
    string(REPLACE "\r" "\n  * " text "${text}")
    palmcrest_news_debian_stamp(${day} stamp)
    if(NOT changelog STREQUAL "")
      string(APPEND changelog "\n")
    endif()
    string(APPEND changelog "palmcrest (${version}) unstable; urgency=medium

  * ${text}

 -- ${PALMCREST_MAINTAINER}  ${stamp}
")
  endforeach()
  set(${var} "${changelog}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  palmcrest_news_debian_entry(entry)
  if(MODE STREQUAL "debian-entry")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${entry}")
  elseif(MODE STREQUAL "check-debian")
    file(READ ${CHANGELOG} changelog)
    string(FIND "${changelog}" "${entry}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${CHANGELOG} lacks the entry NEWS gives for this release "
        "(cmake -DMODE=debian-entry -P cmake/News.cmake prints it):\n${entry}")
    endif()
  else()
    message(FATAL_ERROR "MODE is debian-entry or check-debian")
  endif()
endif()
