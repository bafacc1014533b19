# The operator's manual, the program's archive for the starter, installation
# and the Debian package.

# --- the manual: Markdown source -> VKDRZHilfe.pdf ----------------------------------
add_executable(mkhelppdf tools/mkhelppdf/main.cpp)
target_link_libraries(mkhelppdf PRIVATE Qt6::Gui)
set_target_properties(mkhelppdf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(VK_HELP_PDF ${CMAKE_BINARY_DIR}/VelkaKDRZ/VKDRZHilfe.pdf)
add_custom_command(
  OUTPUT ${VK_HELP_PDF}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:mkhelppdf> ${CMAKE_SOURCE_DIR}/docs/VKDRZHilfe.md ${VK_HELP_PDF}
  DEPENDS mkhelppdf ${CMAKE_SOURCE_DIR}/docs/VKDRZHilfe.md
  COMMENT "Building VKDRZHilfe.pdf")

# --- the archive the starter unpacks: the program and its data files ----------------
find_program(VK_GCAB gcab REQUIRED)
set(VK_STARTER_DIR ${CMAKE_BINARY_DIR}/starter)
set(VK_CAB ${VK_STARTER_DIR}/VelkaKDRZ.cab)
set(VK_FILELIST ${VK_STARTER_DIR}/FileList.txt)
set(VK_CAB_DATA bez_koord.txt BZ_Karte.gif Info.txt VelkaKDRZ.INI)
set(VK_CAB_STAGE ${CMAKE_BINARY_DIR}/cab-stage)

set(_list "VelkaKDRZ\n")
set(_copy)
set(_deps)
foreach(f ${VK_CAB_DATA})
  string(APPEND _list "${f}\n")
  list(APPEND _copy COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/${f} ${VK_CAB_STAGE}/${f})
  list(APPEND _deps ${CMAKE_SOURCE_DIR}/data/${f})
endforeach()
string(APPEND _list "VKDRZHilfe.pdf\n")
file(MAKE_DIRECTORY ${VK_STARTER_DIR} ${VK_CAB_STAGE})
file(CONFIGURE OUTPUT ${VK_FILELIST} CONTENT "${_list}" NEWLINE_STYLE CRLF)

# A Release build packs the program without its symbols, as the package's
# other programs are installed.
set(_strip)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND CMAKE_STRIP)
  set(_strip COMMAND ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
              ${VK_CAB_STAGE}/VelkaKDRZ)
endif()
add_custom_command(
  OUTPUT ${VK_CAB}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VelkaKDRZ> ${VK_CAB_STAGE}/VelkaKDRZ
  ${_strip}
  COMMAND ${CMAKE_COMMAND} -E copy ${VK_HELP_PDF} ${VK_CAB_STAGE}/VKDRZHilfe.pdf
  ${_copy}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VK_CAB}
  COMMAND ${VK_GCAB} -c -z -n ${VK_CAB} VelkaKDRZ ${VK_CAB_DATA} VKDRZHilfe.pdf
  WORKING_DIRECTORY ${VK_CAB_STAGE}
  DEPENDS VelkaKDRZ ${VK_HELP_PDF} ${_deps}
  COMMENT "Building VelkaKDRZ.cab")
add_custom_target(vkpackagefiles ALL DEPENDS ${VK_CAB} ${VK_HELP_PDF})

# --- manual pages: docs/man/*.1, compressed as Debian wants them ---------------------
find_program(VK_GZIP gzip REQUIRED)
set(VK_MAN_PAGES)
foreach(page velkakdrz vkdrz)
  set(_gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMAND ${VK_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1
    COMMENT "Compressing ${page}.1"
    VERBATIM)
  list(APPEND VK_MAN_PAGES ${_gz})
endforeach()
set(VK_CHANGELOG ${CMAKE_BINARY_DIR}/pkgdoc/changelog.gz)
add_custom_command(
  OUTPUT ${VK_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_BINARY_DIR}/pkgdoc/changelog
  COMMAND ${VK_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/pkgdoc/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(vkpackagedocs ALL DEPENDS ${VK_MAN_PAGES} ${VK_CHANGELOG})

# --- installation: one folder with the starter, the archive and its list -------------
include(GNUInstallDirs)
set(VK_INSTALL_DIR lib/velkakdrz)
install(TARGETS VKDRZStarter RUNTIME DESTINATION ${VK_INSTALL_DIR})
install(FILES ${VK_CAB} ${VK_FILELIST} DESTINATION ${VK_INSTALL_DIR})
install(PROGRAMS packaging/velkakdrz DESTINATION ${CMAKE_INSTALL_BINDIR})
# vkdrz finds its data folder by the name of the folder it lies in, as the
# program does, and vkdrz-draw beside itself: both go into a folder VelkaKDRZ,
# and bin/vkdrz links to it.
install(TARGETS vkdrz vkdrz-draw RUNTIME DESTINATION ${VK_INSTALL_DIR}/VelkaKDRZ)
# A Release build installs its programs without symbols (and without the
# compiler's notes), as Debian ships them.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND CMAKE_STRIP)
  foreach(program ${VK_INSTALL_DIR}/VKDRZStarter ${VK_INSTALL_DIR}/VelkaKDRZ/vkdrz ${VK_INSTALL_DIR}/VelkaKDRZ/vkdrz-draw)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                          --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\"
                                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/pkglink)
file(CREATE_LINK ../${VK_INSTALL_DIR}/VelkaKDRZ/vkdrz ${CMAKE_BINARY_DIR}/pkglink/vkdrz SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/pkglink/vkdrz DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VK_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/debian/copyright ${VK_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velkakdrz)
install(FILES packaging/velkakdrz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.example.velkakdrz.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/velkakdrz.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- cpack -G DEB ---------------------------------------------------------------------
set(CPACK_PACKAGE_NAME velkakdrz)
set(CPACK_PACKAGE_VENDOR "QZ9VLK")
set(CPACK_PACKAGE_CONTACT "QZ9VLK <qz9vlk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Contest log for the KDRW 80/40m on 1 May")
set(CPACK_PACKAGE_DESCRIPTION
    "VelkaKDRZ logs the national amateur-radio contest on 1 May (40 m and 80 m,
and 30 m for contacts with state radio stations). Each contact typed in is
checked against the contest rules, duplicates are flagged, the log is
written to disk at once and the score is kept. It exports Cabrillo and
ADIF, submits the log to the organiser's server, shows the result, the
multipliers and a district map, and controls the rig through Hamlib.
The user interface is German.

The command velkakdrz puts the program into the user's data folder on the
first start (and again after an upgrade of this package) and starts it;
vkdrz checks, exports, corrects and submits logs on the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program itself travels inside the archive, where dpkg-shlibdeps cannot see
# it: its run-time libraries are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), qt6-qpa-plugins, libcurl4, libhamlib4, libarchive13, libsodium23, libmosquitto1, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
# F1 and printing without a printer open a PDF.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "evince | okular | qpdfview | pdf-viewer")
include(CPack)
