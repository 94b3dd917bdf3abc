#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Uses sudo only when not root; skips what is already installed. --bench: also what the
# benchmark runs (scripts/bench.sh calls it so when one is missing).
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache
  libgtkmm-4.0-dev libwebkitgtk-6.0-dev libx11-dev libxdamage-dev libxtst-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgtk-4-media-gstreamer gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  xvfb xauth openbox dunst dbus dbus-x11 libnotify-bin xdotool
  systemd  # for busctl, through which dunstctl prints the history; dunst does not depend on it
  desktop-file-utils appstream librsvg2-bin lintian dpkg-dev x11-apps x11-utils
  mutter weston xwayland hunspell-ru hunspell-en-us
  python3 sox openssl curl fonts-dejavu-core libglib2.0-bin
  gettext  # msgfmt makes the catalogues at build time; xgettext and msgmerge for scripts/update-po.sh
  locales  # en_US.UTF-8 (made below), for the client's English texts and their tests
  gsettings-desktop-schemas glib-networking nodejs at-spi2-core python3-pyatspi debootstrap
  orca  # the screen reader the end-to-end tests listen to (its debug log records what it says)
  xfce4-panel xfconf  # a real panel for the status icon's end-to-end test (same names on 12 and 13)
  nginx tinyproxy iproute2 libsecret-1-dev gnome-keyring libsecret-tools  # the TLS front, the proxy and the secret store of the network tests
)

# scripts/bench.sh also runs the browsers an operator would use instead (`--bench`); the test
# command does not, so CI does not download them.
if [ "${1:-}" = "--bench" ]; then
  packages+=(chromium epiphany-browser)
fi

# scripts/fuzz.sh also needs clang with libFuzzer and the sanitizer runtimes.
if [ -n "${QUORIX_FUZZ_PACKAGES:-}" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A fresh Debian has only C.UTF-8, in which gettext reads no LANGUAGE (glibc 2.41): the English
# texts need an English locale, made the Debian way.
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf8'; then
  $SUDO sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
