#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and the German
# locale some tests run under; quiet and quick when all is present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest
  liblzma-dev zlib1g-dev libzip-dev libsodium-dev
  xz-utils srecord binutils
  clang libclang-rt-dev lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins
  xvfb xauth fonts-dejavu-core
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# Files and numbers must not follow the locale: tests run some cases with
# German decimal commas.
german_locale() {
  locale -a 2>/dev/null | grep -q -i -x 'de_DE\.utf-\?8' && return 0
  echo "Generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

if [ ${#missing[@]} -eq 0 ]; then
  german_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive

# Another package manager run (an automatic update, a second terminal) holds
# apt's locks for a while: wait for it, as apt itself would, instead of
# failing at once. apt-get waits for the dpkg lock by itself with
# DPkg::Lock::Timeout; the package lists' lock it never waits for, so a
# refused run is tried again until the same time is up.
lock_wait=${SURPIO_APT_LOCK_WAIT:-300}
apt_get() {
  local deadline=$((SECONDS + lock_wait)) said=0 err
  err=$(mktemp)
  while :; do
    if "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$err"; then
      rm -f "$err"
      return 0
    fi
    if ! grep -q -E 'Could not get lock|Unable to lock|Unable to acquire' "$err" ||
      [ $SECONDS -ge $deadline ]; then
      cat "$err" >&2
      rm -f "$err"
      return 1
    fi
    if [ $said -eq 0 ]; then
      echo "Another package manager is running; waiting up to ${lock_wait} s for it to finish..."
      said=1
    fi
    sleep 5
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
german_locale
