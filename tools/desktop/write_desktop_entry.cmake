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
configure_file("${TORVEL_DESKTOP_TEMPLATE}" "${TORVEL_DESKTOP_STAGING}/${TORVEL_APP_ID}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${TORVEL_DESKTOP_STAGING}/${TORVEL_APP_ID}.desktop")
