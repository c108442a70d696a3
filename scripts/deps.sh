#!/usr/bin/env bash
# Installs what building, testing and playing the game need, and nothing that is
# already there. Safe to run again: a second run only checks.
#
#   scripts/deps.sh            build and test dependencies, raylib included
#   scripts/deps.sh --assets   also the tools that remake the files in res/
set -euo pipefail

want_asset_tools=0
[[ "${1:-}" == "--assets" ]] && want_asset_tools=1

RAYLIB_VERSION=6.0
GLFW_VERSION=3.4
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/pelmora-riduz"
prefix="$cache_root/raylib-$RAYLIB_VERSION-glfw-$GLFW_VERSION"

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

packages=(
    build-essential cmake pkg-config dpkg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libgl-dev libsm-dev libice-dev
    robin-map-dev
    xvfb xauth xdotool
)
((want_asset_tools)) && packages+=(sox lame)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "deps: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

system_raylib_ok() {
    local probe
    probe=$(mktemp -d)
    cat > "$probe/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(probe NONE)
find_package(raylib 5.5 REQUIRED)
CMAKE
    local ok=1
    cmake -S "$probe" -B "$probe/build" >/dev/null 2>&1 || ok=0
    rm -rf "$probe"
    ((ok))
}

if [[ -f "$prefix/.complete" ]]; then
    exit 0
fi
if system_raylib_ok; then
    echo "deps: using the system's raylib"
    exit 0
fi

# The Debian mirror this machine already uses, read from its own apt sources.
debian_mirror() {
    local uri
    uri=$(grep -hs -E '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null \
          | awk '{print $2}' | grep -E '/debian/?$' | head -n1 || true)
    if [[ -z "$uri" ]]; then
        uri=$(grep -hs -E '^\s*deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
              | sed -E 's/\[[^]]*\]//' | awk '{print $2}' | grep -E '/debian/?$' | head -n1 || true)
    fi
    [[ -n "$uri" ]] || { echo "deps: no Debian mirror found in the apt sources" >&2; exit 1; }
    echo "${uri%/}"
}

work=$(mktemp -d)
chmod 755 "$work"  # apt downloads as the unprivileged _apt user
trap 'rm -rf "$work"' EXIT
mirror=$(debian_mirror)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/src"
cat > "$work/apt/sources.list" <<LIST
deb-src [signed-by=$keyring] $mirror trixie main
deb-src [signed-by=$keyring] $mirror unstable main
LIST
apt_private=(
    -o "Dir::Etc::sourcelist=$work/apt/sources.list"
    -o "Dir::Etc::sourceparts=$work/apt/parts"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "APT::Get::List-Cleanup=0"
)

echo "deps: fetching the GLFW $GLFW_VERSION and raylib $RAYLIB_VERSION source packages"
apt-get "${apt_private[@]}" -qq update
(cd "$work/src" && apt-get "${apt_private[@]}" -qq source --download-only "glfw3/trixie" "raylib/unstable")
(cd "$work/src" && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done)

glfw_src=$(find "$work/src" -maxdepth 1 -type d -name "glfw3-$GLFW_VERSION*" | head -n1)
raylib_src=$(find "$work/src" -maxdepth 1 -type d -name "raylib-$RAYLIB_VERSION*" | head -n1)
[[ -d "$glfw_src" && -d "$raylib_src" ]] || { echo "deps: unexpected source package versions" >&2; exit 1; }

jobs=$(nproc)
rm -rf "$prefix"
echo "deps: building GLFW into $prefix"
cmake -S "$glfw_src" -B "$work/build-glfw" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_X11=ON \
    -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF >/dev/null
cmake --build "$work/build-glfw" -j "$jobs" >/dev/null
cmake --install "$work/build-glfw" >/dev/null

echo "deps: building raylib into $prefix"
cmake -S "$raylib_src" -B "$work/build-raylib" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DUSE_EXTERNAL_GLFW=ON -DBUILD_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON >/dev/null
cmake --build "$work/build-raylib" -j "$jobs" >/dev/null
cmake --install "$work/build-raylib" >/dev/null

touch "$prefix/.complete"
echo "deps: raylib ready in $prefix"
