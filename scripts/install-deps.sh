#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need, and the office board's npm
# packages (board/package-lock.json, with npm ci). The two commands of the README (scripts/run.sh,
# scripts/test.sh) run it; safe to run again: it only installs what is missing.
#   install-deps.sh --check   installs nothing: names what is missing and fails (the other scripts start so)
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = --check ] && check=true

# The board's packages: the mqtt bundle beside the page, ws for the relay, puppeteer-core for the tests (it
# drives Debian's chromium and downloads no browser). Installed again whenever the lock file changes.
board_modules() {
  local stamp=board/node_modules/.installed-from-lock
  local want
  want=$(sha256sum board/package-lock.json | cut -d' ' -f1)
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && return 0
  if $check; then
    echo "the office board's npm packages are not installed (scripts/test.sh or scripts/run.sh installs them)" >&2
    return 1
  fi
  echo "Installing the office board's npm packages (npm ci in board/)"
  (cd board && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  printf '%s\n' "$want" >"$stamp"
}

packages=(
  cmake ninja-build ccache g++ clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb xauth x11-utils imagemagick fonts-liberation
  chromium python3
  mosquitto mosquitto-clients wixl msitools
  openssl libgnutls30:amd64 libgnutls30:i386
)

# Node.js with npm: Debian's nodejs and npm where the machine has no node of its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

if dpkg -s "${packages[@]}" >/dev/null 2>&1; then  # all there: one quick look
  board_modules
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  board_modules
  exit 0
fi
if $check; then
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
board_modules
