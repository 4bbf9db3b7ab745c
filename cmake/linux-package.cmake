# The Debian package of the Linux station: build/veltrin_<version>_amd64.deb with the station,
# veltrin-report, the desktop entry, the icon and the manual pages (make package). Tests,
# benchmarks and build helpers have no install rules, so they never land in it.
include(GNUInstallDirs)
install(TARGETS veltrin-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Installing and packing take what has been built and build nothing themselves: building
# "all" would build every test first, and a package made inside a test must not build at all.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
add_custom_target(veltrin-installables DEPENDS veltrin veltrin-report veltrin-man-pages)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Veltrin Instruments")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test station for the Veltrin USB fingerprint sensor module")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the frames of a Veltrin fingerprint sensor module live in a small window, so that \
the module can be judged by eye, and decodes the module's report data files into pictures \
(veltrin-report). This system has no sensor service: the station runs with a simulated module \
(veltrin --simulate) and imports report data files.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Veltrin Instruments <support@veltrin.example.com>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://veltrin.example.com")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries (Qt 6, libpng, the C++ runtime) come from dpkg-shlibdeps; the fonts are looked
# up by name at run time, which no library dependency shows: without a CJK font every Chinese
# text draws as empty boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-liberation")
include(CPack)
