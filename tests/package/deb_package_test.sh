#!/usr/bin/env bash
# The Linux launcher's Debian package, built by CPack from this build: its control fields, exactly
# the files it installs, the link and the desktop entry that put the launcher in the terminal's
# path and the application menu, the icon at every size, the Workshop helper beside the
# launcher, and the installed program starting.
# Usage: deb_package_test.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
fi
deb="$work/out/velmora-launcher_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = velmora-launcher ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
for library in libc6 libcurl4 libgtk-3-0 libssl3 libwebkit2gtk-4.1-0; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$(field Depends)" ||
        fail "Depends lacks $library: $(field Depends)"
done

expected=(
    ./usr/bin/velmora-launcher
    ./usr/lib/velmora-launcher/velmora-launcher
    ./usr/lib/velmora-launcher/velmora-workshop
    ./usr/share/applications/velmora-launcher.desktop
    ./usr/share/icons/hicolor/scalable/apps/velmora-launcher.svg
)
sizes=(16 24 32 48 64 128 256 512)
for size in "${sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/velmora-launcher.png")
done
# Files and links only: the folders come with them.
listed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$listed" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "the package holds other files:"$'\n'"$listed"

root="$work/root"
dpkg-deb --extract "$deb" "$root"
[ "$(readlink "$root/usr/bin/velmora-launcher")" = ../lib/velmora-launcher/velmora-launcher ] ||
    fail "usr/bin/velmora-launcher links to $(readlink "$root/usr/bin/velmora-launcher")"
[ -x "$root/usr/lib/velmora-launcher/velmora-launcher" ] || fail "the program is not executable"
# The launcher starts the helper from its own folder for every download of mods; given no
# request it greets and says what is missing.
helper="$root/usr/lib/velmora-launcher/velmora-workshop"
[ -x "$helper" ] || fail "the Workshop helper is not executable"
greeting=$("$helper" </dev/null 2>&1 | head -n 1 || true)
[ "$greeting" = "velmora-workshop 3" ] || fail "the installed helper said: $greeting"

entry="$root/usr/share/applications/velmora-launcher.desktop"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=velmora-launcher' "$entry" || fail "the entry does not run usr/bin's link"
grep -qx 'Icon=velmora-launcher' "$entry" || fail "the entry does not name the icon"
grep -qx 'Categories=Game;' "$entry" || fail "the entry is not in the menu's games"

for size in "${sizes[@]}"; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/velmora-launcher.png"
    # The signature, then the IHDR chunk's width and height, big-endian.
    read -r -a bytes <<<"$(od -An -tu1 -N24 "$png" | tr -s ' \n' ' ')"
    [ "${bytes[1]}.${bytes[2]}.${bytes[3]}" = "80.78.71" ] || fail "$png is no PNG"
    width=$(((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]))
    height=$(((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]))
    [ "$width.$height" = "$size.$size" ] || fail "$png is ${width}x$height"
done

# The installed program starts through its link; with no display to open it says so and ends.
output=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" XDG_RUNTIME_DIR="$work" \
    "$root/usr/bin/velmora-launcher" 2>&1 || true)
grep -qxF "Error: cannot open the display" <<<"$output" ||
    fail "the installed program said: $output"
echo "velmora-launcher_${version}: fields, files, link, desktop entry, icons, helper and program are right"
