# What `cmake --install` puts in place for the desktop: the program, its freedesktop entry (with the
# MIME types of the formats it opens), its icon in the hicolor theme and its manual page; and the
# Debian package that CPack makes of the same tree (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

install(TARGETS celvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/celvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/celvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/celvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME celvane)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Spreadsheet whose formulas can ask language models for answers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvel Celvane developers <celvane@quorvel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Debian 12 packages of the libraries it links, the Qt plug-ins it loads (the X11 platform in
# libqt6gui6, SVG pictures and icons in libqt6svg6), the icon theme and font it falls back on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6, libqt6gui6, libqt6widgets6, libqt6svg6, libglib2.0-0, libsecret-1-0, \
libcurl4, libssl3, libzip4, zlib1g, libpugixml1v5, libuchardet0, libpcre2-8-0, adwaita-icon-theme, \
fonts-liberation2")
# API keys are kept in the desktop's secret store; without one they last for the session only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
include(CPack)
