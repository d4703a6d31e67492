# Run by cpack after the game is staged, for the Debian package only: the
# game moves to /usr/games as Debian's games do (its desktop entry with it;
# the data is found from the executable's folder, ../share/torvel/data, all
# the same), and the copyright file, changelog and manual page every Debian
# package carries are added.
file(GLOB_RECURSE staged_binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/torvel")
if(NOT staged_binaries)
  message(FATAL_ERROR "no staged game under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
list(GET staged_binaries 0 binary)
get_filename_component(usr "${binary}" DIRECTORY)
get_filename_component(usr "${usr}" DIRECTORY)
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${binary}" "${usr}/games/torvel")
file(REMOVE_RECURSE "${usr}/bin")
file(GLOB entries "${usr}/share/applications/*.desktop")
foreach(entry ${entries})
  file(READ "${entry}" text)
  string(REPLACE "Exec=\"/usr/bin/torvel\"" "Exec=/usr/games/torvel" text "${text}")
  file(WRITE "${entry}" "${text}")
endforeach()
file(MAKE_DIRECTORY "${usr}/share/man/man6")
file(COPY "${CPACK_TORVEL_MANUAL}" DESTINATION "${usr}/share/man/man6")
execute_process(COMMAND gzip -9nf "${usr}/share/man/man6/torvel.6" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on the manual page")
endif()

set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(READ "${CPACK_TORVEL_LICENSE_FILE}" license)
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: TORVEL
Source: ${CPACK_DEBIAN_PACKAGE_HOMEPAGE}

Files: *
Copyright: 2026 ${CPACK_TORVEL_DEVELOPER}
License: Expat
")
string(REGEX REPLACE "\n\n" "\n.\n" body "${license}")
string(REGEX REPLACE "\n" "\n " body "${body}")
file(APPEND "${doc}/copyright" " ${body}\n")
# The changelog (a native package's: changelog.gz), gzipped without a name
# or time so the package is the same at every build.
set(changelog "${doc}/changelog")
file(WRITE "${changelog}"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=low

  * Release ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_TORVEL_DEVELOPER}  ${CPACK_TORVEL_RELEASE_DATE}
")
execute_process(COMMAND gzip -9nf "${changelog}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${changelog}")
endif()
