#!/usr/bin/env bash
# Builds the libraries the browser game links (SDL2, SDL2_image, SDL2_ttf with FreeType, SDL2_mixer,
# Box2D) for WebAssembly with Debian's emscripten, from Debian's own source packages. Emscripten's
# port cache is frozen in Debian's package, so -sUSE_SDL=2 and friends cannot be fetched.
# The result goes to a prefix cached between builds and between clones, keyed by the versions and
# this script, and each library already there is skipped. It prints the prefix on its last line.
# Nothing is downloaded from anywhere but the Debian mirror the machine already uses.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=${SLOTS_WEB_JOBS:-$(nproc)}

# Source package, its version prefix, what is built from it (in link order)
sources=(
  "libsdl2 2.26"
  "libsdl2-image 2.6"
  "freetype 2.12"
  "libsdl2-ttf 2.20"
  "libsdl2-mixer 2.6"
  "box2d 2.4.1"
)
packages=(emscripten dpkg-dev cmake ninja-build nlohmann-json3-dev)

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  sudo_cmd=(false)
fi

. "$(dirname "$0")/../lib/steps.sh"
steps_begin web-deps

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# apt-get source needs deb-src lines; ours sit in a file of their own beside the machine's list,
# naming the same mirrors and suites.
src_list=/etc/apt/sources.list.d/slots-web-src.sources
need_update=0
if [ ! -f "$src_list" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    entry=$(sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
  elif [ -f /etc/apt/sources.list ]; then
    entry=$(grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /')
    src_list=/etc/apt/sources.list.d/slots-web-src.list
  else
    echo "web-deps: no Debian mirror is configured in /etc/apt" >&2
    exit 1
  fi
  step "adding the Debian mirror's source entries ($src_list)" \
    "${sudo_cmd[@]}" sh -c 'printf "%s\n" "$1" > "$2"' sh "$entry" "$src_list"
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  step "updating the package lists" "${sudo_cmd[@]}" apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  step "installing ${#missing[@]} packages: ${missing[*]}" \
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten runs its JavaScript tools with whatever node comes first on the PATH; another
# Node.js there does not see Debian's modules (acorn and the rest) unless told where they are.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Likewise its Python tools run on Debian's Python, not on whichever python3 comes first.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3

versions=""
for s in "${sources[@]}"; do
  set -- $s
  v=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | grep "^$2" | sort -V | tail -n 1 || true)
  if [ -z "$v" ]; then
    echo "web-deps: Debian's mirror has no source of $1 $2" >&2
    exit 1
  fi
  versions+="$1=$v "
done
emcc_version=$(dpkg-query -W -f='${Version}' emscripten)
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
key=$( (echo "$versions emscripten=$emcc_version nlohmann-json=$json_version"; cat "$0") | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/slots-web
prefix=$cache/$key
work=$cache/src-$key
mkdir -p "$prefix" "$work"

configure_and_install() {  # name, source dir, cmake args...
  local name=$1 dir=$2
  shift 2
  step "building $name" emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  step "compiling $name" cmake --build "$work/build-$name" -j "$jobs"
  step "installing $name" cmake --install "$work/build-$name"
}

for s in "${sources[@]}"; do
  set -- $s
  pkg=$1
  stamp=$prefix/.built-$pkg
  [ -f "$stamp" ] && continue
  v=$(echo "$versions" | tr ' ' '\n' | sed -n "s/^$pkg=//p")
  upstream=${v#*:}
  upstream=${upstream%-*}
  dir=$work/$pkg-src
  if [ ! -d "$dir" ]; then
    rm -rf "$work/fetch-$pkg" && mkdir -p "$work/fetch-$pkg"
    step "fetching Debian's source of $pkg $v" \
      sh -c 'cd "$1" && apt-get source -q --download-only "$2=$3" && dpkg-source -x --skip-patches *.dsc tree' \
        sh "$work/fetch-$pkg" "$pkg" "$v"
    # Debian's patches are for its packaging; the upstream tree builds as released
    mv "$work/fetch-$pkg/tree" "$dir"
    rm -rf "$work/fetch-$pkg"
  fi
  case $pkg in
    libsdl2)
      configure_and_install SDL2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
    libsdl2-image)
      # "Vendored" with stb_image and the other formats off builds nothing vendored; it keeps the
      # installed package from asking for libjpeg and libpng, which stb_image stands in for.
      configure_and_install SDL2_image "$dir" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=ON \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF ;;
    freetype)
      configure_and_install FreeType "$dir" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    libsdl2-ttf)
      configure_and_install SDL2_ttf "$dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
        -DSDL2TTF_SAMPLES=OFF ;;
    libsdl2-mixer)
      configure_and_install SDL2_mixer "$dir" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
        -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF ;;
    box2d)
      configure_and_install Box2D "$dir" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
        -DBOX2D_BUILD_DOCS=OFF ;;
  esac
  touch "$stamp"
done
# nlohmann-json is headers only: Debian's own copy, with its CMake package, serves the browser as is.
if [ ! -f "$prefix/.built-nlohmann-json" ]; then
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$prefix/.built-nlohmann-json"
fi
rm -rf "$work"
steps_end
echo "$prefix"
