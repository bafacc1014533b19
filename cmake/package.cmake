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

add_custom_command(
  OUTPUT ${VK_CAB}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VelkaKDRZ> ${VK_CAB_STAGE}/VelkaKDRZ
  COMMAND ${CMAKE_COMMAND} -E copy ${VK_HELP_PDF} ${VK_CAB_STAGE}/VKDRZHilfe.pdf
  ${_copy}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VK_CAB}
  COMMAND ${VK_GCAB} -c -z -n ${VK_CAB} VelkaKDRZ ${VK_CAB_DATA} VKDRZHilfe.pdf
  WORKING_DIRECTORY ${VK_CAB_STAGE}
  DEPENDS VelkaKDRZ ${VK_HELP_PDF} ${_deps}
  COMMENT "Building VelkaKDRZ.cab")
add_custom_target(vkpackagefiles ALL DEPENDS ${VK_CAB} ${VK_HELP_PDF})

# --- installation: one folder with the starter, the archive and its list -------------
include(GNUInstallDirs)
set(VK_INSTALL_DIR lib/velkakdrz)
install(TARGETS VKDRZStarter RUNTIME DESTINATION ${VK_INSTALL_DIR})
install(FILES ${VK_CAB} ${VK_FILELIST} DESTINATION ${VK_INSTALL_DIR})
install(PROGRAMS packaging/velkakdrz DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/velkakdrz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/velkakdrz.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- cpack -G DEB ---------------------------------------------------------------------
set(CPACK_PACKAGE_NAME velkakdrz)
set(CPACK_PACKAGE_VENDOR "QZ9VLK")
set(CPACK_PACKAGE_CONTACT "QZ9VLK <qz9vlk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Contest log for the KDRW 80/40m on 1 May")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program itself travels inside the archive, where dpkg-shlibdeps cannot see
# it: its run-time libraries are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), qt6-qpa-plugins, libcurl4, libhamlib4, libarchive13, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
