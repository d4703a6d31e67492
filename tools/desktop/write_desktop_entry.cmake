# Run at install time: writes the desktop entry with the full path of the
# installed game, so the menu starts it even when PREFIX/bin is not on the
# PATH of the desktop session. Needs TORVEL_APP_ID, TORVEL_DESKTOP_TEMPLATE
# and TORVEL_DESKTOP_STAGING.
set(exec "${CMAKE_INSTALL_PREFIX}/bin/torvel")
# Quoted as an argument of Exec, then escaped as a string value; % starts a
# field code.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(TORVEL_EXEC "\"${exec}\"")
# One staging folder per prefix: installs into two prefixes may run at once.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(staged "${TORVEL_DESKTOP_STAGING}/${prefix_key}/${TORVEL_APP_ID}.desktop")
configure_file("${TORVEL_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${staged}")
