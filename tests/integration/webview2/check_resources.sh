#!/usr/bin/env bash
# Lists what the built launcher executable carries besides code, with Debian's icoutils, and
# fails on anything that differs: six 32-bit PNG icons, the version fields, the manifest.
# Usage: check_resources.sh EXE
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

wrestool --list "$exe" >"$work/list"
grep -q -- '--type=14 --name=1 --language=0 ' "$work/list" || fail "no language-neutral icon group"
grep -q -- '--type=16 --name=1 --language=0 ' "$work/list" || fail "no language-neutral version"
grep -q -- '--type=24 --name=1 ' "$work/list" || fail "no application manifest"

wrestool --extract --type=group_icon --name=1 "$exe" --output="$work/icon.ico"
icotool --list "$work/icon.ico" >"$work/icons"
expected=""
index=1
for size in 256 128 64 48 32 16; do
    expected+="--icon --index=$index --width=$size --height=$size --bit-depth=32 --palette-size=0"$'\n'
    index=$((index + 1))
done
[ "$(cat "$work/icons")"$'\n' = "$expected" ] || fail "icon sizes: $(cat "$work/icons")"
for name in 1 2 3 4 5 6; do
    wrestool --extract --raw --type=3 --name=$name "$exe" --output="$work/image"
    magic=$(od -An -tx1 -N8 "$work/image" | tr -d ' \n')
    [ "$magic" = "89504e470d0a1a0a" ] || fail "icon $name is not a PNG image"
done

# The version resource: its fixed part (signature, structure version 1.0, file version 1.0.0.0,
# product version 0.0.0.0) and its strings, read as UTF-16.
wrestool --extract --raw --type=16 --name=1 "$exe" >"$work/version"
fixed=$(od -An -tx1 -v "$work/version" | tr -d ' \n')
[[ "$fixed" == *bd04effe0000010000000100000000000000000000000000* ]] ||
    fail "fixed version fields"
iconv -f UTF-16LE -t UTF-8 "$work/version" 2>/dev/null | tr '\0' '\n' | grep -v '^$' >"$work/strings" || true
for pair in "CompanyName velmora-launcher" "FileDescription velmora-launcher" \
    "ProductName velmora-launcher" "ProductVersion 1.0.0"; do
    key=${pair%% *}
    value=${pair#* }
    # Each key follows its record's length, a character or two of binary.
    grep -A1 "$key\$" "$work/strings" | tail -1 | grep -qx "$value" ||
        fail "version string $key is not $value"
done
grep -q '000004B0' "$work/strings" || fail "string table is not neutral language, Unicode"
# Translation: language 0x0000, code page 1200 (0x04B0).
[[ "$fixed" == *5400720061006e0073006c006100740069006f006e00000000000000b004* ]] ||
    fail "translation is not neutral language, Unicode"

wrestool --extract --raw --type=24 --name=1 "$exe" >"$work/manifest"
for text in 'level="asInvoker"' 'uiAccess="false"' 'PerMonitorV2, system' \
    '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
    '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
    grep -qF "$text" "$work/manifest" || fail "manifest lacks $text"
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "1 passed, 0 failed"
