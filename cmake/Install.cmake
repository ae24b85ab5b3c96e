include(GNUInstallDirs)
set(_app ${CMAKE_INSTALL_LIBDIR}/quorvel/Quorvel.app)
install(DIRECTORY ${QUORVEL_BUNDLE_DIR}/ DESTINATION ${_app} USE_SOURCE_PERMISSIONS)
foreach(_link quorvel quorvel-mcp)
    install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
        file(CREATE_LINK ../${_app}/Contents/Helpers/${_link}
             \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_link} SYMBOLIC)")
endforeach()
install(CODE "file(CREATE_LINK ../${_app}/Contents/MacOS/Quorvel
     \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Quorvel SYMBOLIC)")
# The desktop entry names the installed program, so it is written when the prefix is known: at
# install time (`cmake --install --prefix` may differ from the configured prefix).
install(CODE "set(CMAKE_INSTALL_FULL_BINDIR \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
    configure_file(${CMAKE_SOURCE_DIR}/resources/dev.tessom.quorvel.desktop.in
        \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/dev.tessom.quorvel.desktop
        @ONLY)")
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/dev.tessom.quorvel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/dev.tessom.quorvel-symbolic.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
