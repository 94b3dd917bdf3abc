#!/usr/bin/env bash
# Builds and tests the client on Debian 13 (trixie) from this same checkout: a Debian 13 root
# is made once with debootstrap from Debian's archive (kept in $QUORIX_DEBIAN13_ROOT, by
# default /var/cache/quorix/debian13), the project's own installer puts the packages in it,
# and the command runs there with the checkout at its own path and the build in
# build-debian13/.
#   bash scripts/debian13.sh              the whole test command (scripts/test.sh) inside
#   bash scripts/debian13.sh CMD ARG...   any other command inside, from the checkout
# It runs in a mount and PID namespace of its own: the mounts and every process it started
# (display servers, buses, the client) go with it when it ends, also on failure. The root is
# bound onto itself there and made the namespace's /, so that the web engine's sandbox
# (bubblewrap) and the tests' own mount namespaces find / as on a real system. Needs root (or
# sudo) for debootstrap, the namespaces and chroot.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)
root=${QUORIX_DEBIAN13_ROOT:-/var/cache/quorix/debian13}
mirror=${QUORIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env bash "$checkout/scripts/debian13.sh" "$@"; fi

if [ "${1:-}" = "--inside-namespace" ]; then
  shift
  # PID 1 of the namespace: everything below ends with it. Nothing here goes back to the
  # host's mount table (the namespace's propagation is private).
  mount --rbind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  # The host's /tmp: X display numbers and their abstract sockets are shared between the host
  # and the root (one network namespace), so their lock files must be too.
  mount --rbind /tmp "$root/tmp"
  mount --bind /etc/resolv.conf "$root/etc/resolv.conf"
  mkdir -p "$root$checkout"
  mount --bind "$checkout" "$root$checkout"
  mkdir -p "$root/run/dbus"
  # The host's environment stays outside but for what the tests read.
  keep=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
    TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive QUORIX_BUILD_DIR=build-debian13)
  while IFS='=' read -r name _; do
    case $name in CI | QUORIX_*) keep+=("$name=${!name}") ;; esac
  done < <(env)
  # The root becomes / itself (pivot_root, not a bare chroot): a mount namespace made inside,
  # by the sandbox or a test, then still sees / as its root and its own paths as they are.
  mkdir -p "$root/.host"
  cd "$root"
  pivot_root . .host
  # Not exec'd: this shell stays PID 1, which the kernel shields from the signals that
  # programs such as xvfb-run wait for.
  env -i "${keep[@]}" chroot . /bin/bash -c 'umount -l /.host && cd "$0" && exec "$@"' "$checkout" "$@"
  exit $?
fi

# The root, made once. A root cut short is made again from the start.
if [ ! -e "$root/.quorix-root" ]; then
  command -v debootstrap >/dev/null || {
    export DEBIAN_FRONTEND=noninteractive
    apt-get update && apt-get install -y --no-install-recommends debootstrap
  }
  rm -rf "$root.partial"
  mkdir -p "$(dirname "$root")"
  echo "== debootstrap trixie into $root"
  debootstrap --variant=minbase trixie "$root.partial" "$mirror" >"$(dirname "$root")/debootstrap.log" 2>&1 ||
    { tail -20 "$(dirname "$root")/debootstrap.log"; exit 1; }
  cat >"$root.partial/etc/apt/sources.list" <<EOF
deb $mirror trixie main
deb $mirror trixie-updates main
deb http://security.debian.org/debian-security trixie-security main
EOF
  touch "$root.partial/.quorix-root"
  rm -rf "$root"
  mv "$root.partial" "$root"
fi

# The project's packages, by its own installer (it skips what is there); D-Bus needs the
# machine id that a booted system would have.
setup='bash scripts/install-deps.sh && { [ -s /etc/machine-id ] || dbus-uuidgen >/etc/machine-id; }'
if [ $# -eq 0 ]; then
  set -- bash -c "$setup"' && QUORIX_SKIP_DEBIAN13=1 QUORIX_SKIP_FUZZ=1 exec bash scripts/test.sh'
else
  set -- bash -c "$setup"' && exec "$@"' bash "$@"
fi
exec unshare --mount --pid --fork --propagation private bash "$checkout/scripts/debian13.sh" --inside-namespace "$@"
