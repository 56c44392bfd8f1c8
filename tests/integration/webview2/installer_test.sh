#!/usr/bin/env bash
# The per-user installer under Wine: a silent install into a fresh folder puts the launcher, its
# Workshop helper, the uninstaller, the Start-menu shortcut and the uninstall entry in place; a
# silent uninstall takes them away again and leaves the player's settings file.
# Usage: installer_test.sh INSTALLER   (WINEPREFIX and WINE64 from the environment)
set -euo pipefail
installer=$1
wine=${WINE64:-wine64}
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

folder="velmora-install-test-$$"
target="$WINEPREFIX/drive_c/$folder"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velmora-launcher'
roaming=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | cut -d' ' -f1)
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/VELMORA — DayZ Launcher.lnk"
settings="$roaming/VelmoraLauncher/config.json"
rm -rf "$target"
cleanup() {
    rm -rf "$target"
    "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
}
trap cleanup EXIT

"$wine" "$installer" /S "/D=C:\\$folder"
[ -f "$target/velmora-launcher.exe" ] || fail "the launcher was not installed"
[ -f "$target/uninstall.exe" ] || fail "the uninstaller was not installed"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
"$wine" reg query "$key" /v UninstallString 2>/dev/null | grep -qF "C:\\$folder\\uninstall.exe" ||
    fail "no uninstall entry naming the uninstaller"
# The console code page may not carry the dash, so only the words are compared.
"$wine" reg query "$key" /v DisplayName 2>/dev/null | grep -q "VELMORA . DayZ Launcher" ||
    fail "the uninstall entry has no name"
cmp -s "$target/velmora-launcher.exe" "$(dirname "$installer")/velmora-launcher.exe" ||
    fail "the installed launcher is not the one built"
cmp -s "$target/velmora-workshop.exe" "$(dirname "$installer")/velmora-workshop.exe" ||
    fail "the Workshop helper is not installed beside the launcher, as built"

# The player has saved settings, and a self-update has left its old copy beside the launcher.
mkdir -p "$(dirname "$settings")"
existed=0
[ -f "$settings" ] && existed=1
[ "$existed" -eq 1 ] || echo '{"nick":"Survivor","gamePath":"","params":""}' >"$settings"
cp "$target/velmora-launcher.exe" "$target/velmora-launcher.exe.old"

# The uninstaller hands over to a copy of itself, so that it can remove its own folder, and
# returns at once; the copy is done when the folder is gone.
"$wine" "C:\\$folder\\uninstall.exe" /S
for _ in $(seq 300); do
    [ -e "$target" ] || break
    sleep 0.1
done
[ ! -e "$target" ] || fail "the install folder is still there: $(ls "$target")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
if "$wine" reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is still there"
fi
[ -f "$settings" ] || fail "the settings file was removed"
[ "$existed" -eq 1 ] || rm -f "$settings"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "1 passed, 0 failed"
