# What `cmake --install` puts where a Linux desktop looks for it, and the Debian package CPack
# makes of it (`cpack` in the build folder). Included from the top CMakeLists.txt.

# ---- files made at build time ----

# The icon for the desktop's icon theme, drawn by the game's own icon code.
add_executable(deerhunt_icons tools/make_icons.cpp)
target_link_libraries(deerhunt_icons PRIVATE desktop)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(size 48 128 256)
  list(APPEND icon_files ${icon_dir}/${DEERHUNT_APP_ID}-${size}.png)
endforeach()
list(APPEND icon_files ${icon_dir}/${DEERHUNT_APP_ID}.svg)
add_custom_command(OUTPUT ${icon_files}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
                   COMMAND deerhunt_icons ${icon_dir}
                   DEPENDS deerhunt_icons
                   COMMENT "Drawing the game's icon")
add_custom_target(icons ALL DEPENDS ${icon_files})

# The AppStream metainfo, with the project's version and release date.
set(metainfo ${CMAKE_BINARY_DIR}/${DEERHUNT_APP_ID}.metainfo.xml)
configure_file(packaging/${DEERHUNT_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)

# The man page, made from `deerhunt --help` and `--version` by help2man (with the sections of
# packaging/deerhunt.h2m), compressed as Debian wants it. Without help2man there is none.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
set(man_page ${CMAKE_BINARY_DIR}/deerhunt.6.gz)
if(HELP2MAN AND GZIP)
  add_custom_command(OUTPUT ${man_page}
                     COMMAND ${HELP2MAN} --no-info --section=6 --source=deerhunt
                             "--name=a deer-hunting sniper game"
                             --include=${CMAKE_SOURCE_DIR}/packaging/deerhunt.h2m
                             --output=${CMAKE_BINARY_DIR}/deerhunt.6 $<TARGET_FILE:deerhunt>
                     COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/deerhunt.6
                     DEPENDS deerhunt ${CMAKE_SOURCE_DIR}/packaging/deerhunt.h2m
                     COMMENT "Making the man page from deerhunt --help")
  add_custom_target(man_page ALL DEPENDS ${man_page})
else()
  message(STATUS "help2man or gzip not found: no man page is made or installed")
endif()

# ---- install rules (GNUInstallDirs) ----

install(TARGETS deerhunt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/${DEERHUNT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${icon_dir}/${DEERHUNT_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${DEERHUNT_APP_ID}.png)
endforeach()
install(FILES ${icon_dir}/${DEERHUNT_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(HELP2MAN AND GZIP)
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- the Debian package ----

# The package's dependencies: the libraries the game links come from dpkg-shlibdeps (so a new
# library linked in, such as Recast's, is picked up on its own), and these are what the game
# opens at run time without linking it: OpenGL through SDL, and its text font. Append to them
# for more such needs.
set(DEERHUNT_DEB_DEPENDS "libgl1" "libegl1" "fonts-dejavu-core")
# Wanted but not needed: Mesa's drivers (llvmpipe where there is no GPU), and xdg-open, which
# opens the store and web links.
set(DEERHUNT_DEB_RECOMMENDS "libgl1-mesa-dri" "xdg-utils")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME deerhunt)
set(CPACK_PACKAGE_VENDOR "Copperfern Studio")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "deer-hunting sniper game")
set(CPACK_PACKAGE_DESCRIPTION
    "Deer Hunt is a single-player hunting game played through a sniper\n\
scope. Deer wander, idle, lie down and flee when wounded over outdoor\n\
scenes. Thirty missions in three worlds each have a time limit and a\n\
number of deer to take, and coins buy guns and slow-motion charges.")
set(CPACK_PACKAGE_CONTACT "Copperfern Studio <deerhunt@copperfern.example>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${DEERHUNT_DEB_DEPENDS}")
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${DEERHUNT_DEB_RECOMMENDS}")
include(CPack)
