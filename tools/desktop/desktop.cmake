# Installing like a desktop program: the game, its data, a menu entry,
# AppStream metainfo and the icons of the hicolor theme, all named after
# TORVEL_APP_ID. `cmake --install build --prefix P` after a build.

set(TORVEL_ICON_SIZES 32 64 128 256)
# What the metainfo, the package and its copyright file say about the game.
set(TORVEL_VERSION 1.00)
# The release's day, for the metainfo and (the same day) for Debian's changelog.
set(TORVEL_RELEASE_DAY 2026-12-16)
set(TORVEL_RELEASE_DATE "Wed, 16 Dec 2026 12:00:00 +0000")
set(TORVEL_LICENSE MIT)
set(TORVEL_DEVELOPER "The TORVEL developers")
set(TORVEL_CONTACT "torvel@users.noreply.github.com")
set(TORVEL_HOMEPAGE https://github.com/torvel/torvel)
# The screenshots are the game's own (tools/desktop/screenshots, taken with
# CONTROL in a headless replay), served from the repository.
set(TORVEL_SCREENSHOTS_URL https://raw.githubusercontent.com/torvel/torvel/main/tools/desktop/screenshots)
set(TORVEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(TORVEL_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)

# The icons are drawn by the asset generator from the window icon's artwork.
set(icon_files)
foreach(size ${TORVEL_ICON_SIZES})
  list(APPEND icon_files ${TORVEL_ICON_DIR}/${size}x${size}/apps/${TORVEL_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND torvel_assets --icons ${TORVEL_ICON_DIR} ${TORVEL_APP_ID} ${TORVEL_ICON_SIZES}
  DEPENDS torvel_assets
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(torvel_desktop_icons ALL DEPENDS ${icon_files})

configure_file(${CMAKE_CURRENT_LIST_DIR}/torvel.metainfo.xml.in
  ${TORVEL_DESKTOP_DIR}/${TORVEL_APP_ID}.metainfo.xml @ONLY)
string(REPLACE ";" " " TORVEL_ICON_SIZE_WORDS "${TORVEL_ICON_SIZES}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/uninstall.sh.in ${CMAKE_BINARY_DIR}/uninstall.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS torvel RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/torvel/data)
install(FILES ${TORVEL_DESKTOP_DIR}/${TORVEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TORVEL_ICON_DIR} DESTINATION share/icons)
# The desktop entry names the installed binary, so it is written at install
# time, when the prefix is known.
install(CODE "
  set(TORVEL_APP_ID \"${TORVEL_APP_ID}\")
  set(TORVEL_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/torvel.desktop.in\")
  set(TORVEL_DESKTOP_STAGING \"${TORVEL_DESKTOP_DIR}/staging\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/write_desktop_entry.cmake\")
")

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
