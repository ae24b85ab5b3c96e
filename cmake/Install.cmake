include(GNUInstallDirs)
set(_app ${CMAKE_INSTALL_LIBDIR}/quorvel/Quorvel.app)
install(DIRECTORY ${QUORVEL_BUNDLE_DIR}/ DESTINATION ${_app} USE_SOURCE_PERMISSIONS)
# The links and the desktop entry are made by code at install time, which CMake does not record on
# its own: each is added to install_manifest.txt so that removing by the manifest removes them too.
set(_bin \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
install(CODE "file(MAKE_DIRECTORY ${_bin})")
foreach(_link quorvel:Helpers/quorvel quorvel-mcp:Helpers/quorvel-mcp Quorvel:MacOS/Quorvel)
    string(REPLACE ":" ";" _link ${_link})
    list(GET _link 0 _name)
    list(GET _link 1 _target)
    install(CODE "file(CREATE_LINK ../${_app}/Contents/${_target} ${_bin}/${_name} SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${_bin}/${_name})")
endforeach()
# The desktop entry names the installed program, so it is written when the prefix is known: at
# install time (`cmake --install --prefix` may differ from the configured prefix).
set(_entry \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/dev.tessom.quorvel.desktop)
install(CODE "set(CMAKE_INSTALL_FULL_BINDIR \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
    configure_file(${CMAKE_SOURCE_DIR}/resources/dev.tessom.quorvel.desktop.in ${_entry} @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${_entry})")
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/dev.tessom.quorvel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/dev.tessom.quorvel-symbolic.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
