#!/usr/bin/env bash
# Builds the per-user MSI package from a folder laid out as installed (cmake --install of a Windows build).
#   make-msi.sh STAGE VERSION ARCH OUTPUT.msi     ARCH: x86 (the win32 build) or x64 (the win64 build)
# Needs wixl and msitools (Debian packages wixl, msitools).
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 STAGE VERSION x86|x64 OUTPUT.msi" >&2; exit 2; }
stage=$(cd "$1" && pwd)
version=$2
arch=$3
output=$4
here=$(cd "$(dirname "$0")" && pwd)
case $arch in
  x86) win64=no ;;
  x64) win64=yes ;;
  *) echo "make-msi.sh: ARCH is x86 or x64, not $arch" >&2; exit 2 ;;
esac

# Every file beside the programs is named in QV590.wxs; a new one must be added there, not silently left out.
for file in "$stage"/*; do
  [ -f "$file" ] || continue
  grep -q "Source=\"\$(var.Stage)/$(basename "$file")\"" "$here/QV590.wxs" ||
    { echo "make-msi.sh: $(basename "$file") is installed but not named in QV590.wxs" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The files in subfolders (scenarios, the screen-pop page, the office board) go into a generated fragment.
heat_args=(--directory-ref INSTALLDIR --component-group DataFiles --var var.Stage -p "")
[ "$win64" = yes ] && heat_args+=(--win64)
(cd "$stage" && find . -mindepth 2 -type f | sed 's|^\./||' | sort | wixl-heat "${heat_args[@]}") >"$work/data.wxs"

mkdir -p "$(dirname "$output")"
rm -f "$output"
# wixl warns on stderr about what it ignores; keep its output for a failure only.
# wixl takes file sources relative to the folder it runs in.
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
if ! (cd "$stage" && wixl -a "$arch" -D Version="$version" -D Stage=. -D Win64="$win64" \
        -o "$output" "$here/QV590.wxs" "$work/data.wxs") >"$work/wixl.log" 2>&1; then
  cat "$work/wixl.log" >&2
  exit 1
fi

# wixl drops Permanent and NeverOverwrite: set them on our device library's component after the build, so
# that a library put in its place (the maker's) is never replaced or removed.
permanent=16 never_overwrite=128
attributes=$(msiinfo export "$output" Component | awk -F'\t' '$1 == "DeviceLibrary" { print $4 }' | tr -d '\r')
[ -n "$attributes" ] || { echo "make-msi.sh: no DeviceLibrary component in $output" >&2; exit 1; }
attributes=$(( attributes | permanent | never_overwrite ))
msibuild "$output" -q "UPDATE \`Component\` SET \`Attributes\` = $attributes WHERE \`Component\` = 'DeviceLibrary'"
msiinfo export "$output" Component | awk -F'\t' -v want="$attributes" \
  '$1 == "DeviceLibrary" && $4 == want { found = 1 } END { exit !found }' ||
  { echo "make-msi.sh: could not mark the device library permanent in $output" >&2; exit 1; }

# wixl has no Condition in a Feature: AUTOSTART=0 sets the feature's level to 0, which leaves it out while
# every other feature still follows its own level.
printf '%s\n' $'Feature_\tLevel\tCondition' $'s38\ti2\tS255' $'Condition\tFeature_\tLevel' \
  $'Autostart\t0\tAUTOSTART="0"' >"$work/Condition.idt"
(cd "$work" && msibuild "$output" -i Condition.idt)
msiinfo export "$output" Condition | grep -q $'^Autostart\t0\tAUTOSTART="0"' ||
  { echo "make-msi.sh: could not add the condition of the feature Autostart to $output" >&2; exit 1; }
echo "$output"
