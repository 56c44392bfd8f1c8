# The Linux launcher's Debian package, built by CPack from the install rules of
# src/linux_desktop (the launcher and, beside it, velmora-workshop, the helper that loads the
# Steam client library): cmake --build --preset release --target package. Its dependencies are
# read from the programs themselves (dpkg-shlibdeps); the desktop's menu and icon caches are
# refreshed by the triggers of the packages that own them, so the package carries no scripts of
# its own.
set(VELMORA_PACKAGE_MAINTAINER "Velmora community <launcher@community.invalid>" CACHE STRING
    "Linux package only: who maintains the package, as a name and an e-mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-launcher)
set(CPACK_PACKAGE_VERSION "${launcherVersion}")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DayZ launcher of the Velmora community")
set(CPACK_PACKAGE_DESCRIPTION "\
Lists the community's DayZ servers with their live state and news, has
Steam download the Workshop mods a server needs and starts the game
through Steam and Proton, connected to the chosen server. Shows the
player's game in Discord.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${siteBaseURL}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
