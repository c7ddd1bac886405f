#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need. The two commands of the README
# (scripts/run.sh, scripts/test.sh) run it; safe to run again: it only installs what is missing.
#   install-deps.sh --check   installs nothing: names what is missing and fails (the other scripts start so)
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb xauth x11-utils imagemagick fonts-liberation
  chromium python3
  mosquitto mosquitto-clients wixl msitools
  openssl libgnutls30:amd64 libgnutls30:i386
)

dpkg -s "${packages[@]}" >/dev/null 2>&1 && exit 0  # all there: one quick look
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${1:-}" = --check ]; then
  echo "missing Debian packages: ${missing[*]} (scripts/test.sh or scripts/run.sh installs them)" >&2
  exit 1
fi

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
echo "Installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
