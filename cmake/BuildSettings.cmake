# The community's build settings: fixed when the launcher is built, never read at run time.
# The defaults describe the local demo community on loopback; a community passes its real
# values (-DsiteBaseURL=... and so on) when it builds its release.
include(ValidateSetting)

set(launcherVersion "1.4.0" CACHE STRING "The launcher's own version")
set(siteBaseURL "https://127.0.0.1:8443" CACHE STRING "HTTPS base address of the community web service")
set(fallbackServerHost "127.0.0.1" CACHE STRING "Game server host of the built-in server list")
set(reportToken "DemoCommunityReportToken00000000" CACHE STRING "Launch report token, 32 ASCII letters and digits")
set(discordAppID "1000000000000000001" CACHE STRING "Discord application id, 19 digits")
set(discordInviteURL "https://127.0.0.1:8443/discord" CACHE STRING "The community's Discord invitation link")
set(telegramURL "https://127.0.0.1:8443/telegram" CACHE STRING "The community's Telegram link")
set(updatePublicKey "" CACHE STRING "Base64 of the community's P-256 public key (DER) that signs updates; empty: unsigned updates")
set(updateSizeLimitMiB "256" CACHE STRING "Largest launcher download an update accepts, in MiB")
set(webview2BootstrapperURL "https://127.0.0.1:8443/webview2-bootstrapper" CACHE STRING "Where the Windows launcher downloads Microsoft's WebView2 bootstrapper")
set(extraCaFile "" CACHE FILEPATH "Development only: an extra CA file the launcher trusts (empty in release)")

velmora_validate_setting(launcherVersion "${launcherVersion}" version)
velmora_validate_setting(siteBaseURL "${siteBaseURL}" https_url)
velmora_validate_setting(fallbackServerHost "${fallbackServerHost}" host)
velmora_validate_setting(reportToken "${reportToken}" token)
velmora_validate_setting(discordAppID "${discordAppID}" discord_app_id)
velmora_validate_setting(discordInviteURL "${discordInviteURL}" https_url)
velmora_validate_setting(telegramURL "${telegramURL}" https_url)
velmora_validate_setting(updatePublicKey "${updatePublicKey}" optional_p256_key)
velmora_validate_setting(updateSizeLimitMiB "${updateSizeLimitMiB}" mebibytes)
velmora_validate_setting(webview2BootstrapperURL "${webview2BootstrapperURL}" https_url)
velmora_validate_setting(extraCaFile "${extraCaFile}" optional_path)

set(VELMORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_settings.hpp.in"
    "${VELMORA_GENERATED_DIR}/velmora/build_settings.hpp" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_settings.ts.in"
    "${VELMORA_GENERATED_DIR}/buildSettings.ts" @ONLY)
