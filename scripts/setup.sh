#!/usr/bin/env bash
# One-time (idempotent) preparation of a Debian 12 machine for building and
# testing Velandra: Debian packages, source-package access, and the third-party
# sources that are built from source (Lua 5.1.5 and luabind).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tp="$here/third_party"

# Every Debian package the build, the game and the tests need.
packages=(
  build-essential cmake ninja-build ccache pkg-config dpkg-dev patch
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev libboost-dev
  libsdl2-dev libsdl2-mixer-dev libvorbis-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libcurl4-openssl-dev libfreetype-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglu1-mesa-dev
  fonts-dejavu-core fonts-vlgothic locales
  lua5.1
  xvfb xclip libx11-dev
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Source packages need a deb-src entry for the same suite as the binaries,
# taken from the machine's own binary entries (whatever mirror, proxy or
# snapshot its configuration names).
src_list=/etc/apt/sources.list.d/velandra-src.sources
need_update=0
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
  echo "setup: /etc/os-release names no VERSION_CODENAME; cannot tell which suite needs source entries" >&2
  exit 1
fi
set +e
entries=$("$here/scripts/apt_src_entries.sh" /etc/apt "$codename")
status=$?
set -e
case $status in
  0) printf '%s\n' "$entries" | as_root tee "$src_list" >/dev/null; need_update=1 ;;
  3) ;;  # a deb-src entry for this suite exists already
  *) echo "setup: cannot derive a deb-src entry for '$codename' from the machine's package sources" >&2; exit 1 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ] || [ ! -d /var/lib/apt/lists ] || \
   ! ls /var/lib/apt/lists/*Sources* >/dev/null 2>&1; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal mark is a comma, so the tests of number writing
# check a locale that would break them, not only the C locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# Third-party sources, verified by checksum, reused when already unpacked.
mkdir -p "$tp/downloads"

# fetch_source PKG VERSION FILE SHA256: fetch FILE of Debian source package PKG.
fetch_source() {
  local pkg=$1 ver=$2 file=$3 sum=$4
  local dst="$tp/downloads/$file"
  if [ -f "$dst" ] && echo "$sum  $dst" | sha256sum -c --status; then return 0; fi
  (cd "$tp/downloads" && rm -f "$file" && apt-get source --download-only -qq "$pkg=$ver" >/dev/null)
  if ! echo "$sum  $dst" | sha256sum -c --status; then
    echo "setup: checksum mismatch for $file" >&2; rm -f "$dst"; exit 1
  fi
}

LUA_ORIG=lua5.1_5.1.5.orig.tar.gz
LUA_SHA=2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333
LUABIND_VER=0.9.1+git20150823+dfsg-3
LUABIND_ORIG=luabind_0.9.1+git20150823+dfsg.orig.tar.xz
LUABIND_ORIG_SHA=4bdf84ad24774c638c3032a4b00a0fb76fe2decdc43238e61c9bb3e2b36bbde0
LUABIND_DEB=luabind_${LUABIND_VER}.debian.tar.xz
LUABIND_DEB_SHA=d8af1ff274452a775b24b626815b5c544e2314e48976ad0f1af7c089d6153e34

if [ ! -f "$tp/lua-5.1.5/src/lvm.c" ]; then
  fetch_source lua5.1 5.1.5-9 "$LUA_ORIG" "$LUA_SHA"
  rm -rf "$tp/lua-5.1.5" && tar -xzf "$tp/downloads/$LUA_ORIG" -C "$tp"
fi

if [ ! -f "$tp/luabind/.velandra-ready" ]; then
  fetch_source luabind "$LUABIND_VER" "$LUABIND_ORIG" "$LUABIND_ORIG_SHA"
  fetch_source luabind "$LUABIND_VER" "$LUABIND_DEB" "$LUABIND_DEB_SHA"
  rm -rf "$tp/luabind" && mkdir -p "$tp/luabind"
  tar -xJf "$tp/downloads/$LUABIND_ORIG" -C "$tp/luabind" --strip-components=1
  tar -xJf "$tp/downloads/$LUABIND_DEB" -C "$tp/luabind"
  if [ -f "$tp/luabind/debian/patches/series" ]; then
    while read -r p; do
      case "$p" in ''|'#'*) continue;; esac
      patch -d "$tp/luabind" -p1 -s < "$tp/luabind/debian/patches/$p"
    done < "$tp/luabind/debian/patches/series"
  fi
  touch "$tp/luabind/.velandra-ready"
fi
echo "setup: ready"
