# The Debian package: `./run.sh package` runs cpack in build/ and leaves
# build/torvel_VERSION_ARCH.deb, installed with `sudo apt install ./build/torvel_*.deb`.
# The game goes under /usr as any packaged program; the copyright file and
# the changelog Debian asks for are added to the package only (pack_debian.cmake),
# so `cmake --install` into a prefix stays as it was.
set(CPACK_GENERATOR DEB)
# cpack packs what is built and never builds itself: a package made while
# the tests run must not relink them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME torvel)
set(CPACK_PACKAGE_VERSION ${TORVEL_VERSION})
set(CPACK_PACKAGE_CONTACT "${TORVEL_DEVELOPER} <${TORVEL_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: fly up an endless course through homing laser fire")
set(CPACK_PACKAGE_DESCRIPTION "A single-player arcade game. Your craft flies up an endless course while an
emitter sweeping a figure ahead of you fires homing laser balls. Every ball
that reaches you costs damage and speed; the score is the distance flown.
Played with the keyboard or a gamepad, in Japanese or English.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TORVEL_HOMEPAGE})
# The libraries from the binary; the faces the game draws its texts in by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-motoya-l-maruberi, fonts-ipaexfont-gothic, fonts-inconsolata, fonts-bebas-neue, fonts-dejavu-core, fonts-open-sans, fonts-comfortaa")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/pack_debian.cmake)
# pack_debian.cmake reads these from the CPack configuration.
set(CPACK_TORVEL_LICENSE_FILE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_TORVEL_MANUAL ${CMAKE_CURRENT_LIST_DIR}/torvel.6)
set(CPACK_TORVEL_DEVELOPER "${TORVEL_DEVELOPER} <${TORVEL_CONTACT}>")
set(CPACK_TORVEL_RELEASE_DATE "${TORVEL_RELEASE_DATE}")
include(CPack)
