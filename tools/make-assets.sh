#!/usr/bin/env bash
# Remakes every file in res/ from the generators in tools/: the pictures with
# make_textures, the sounds with make_sounds, then MP3 encoding with lame.
# The output is the same on every run.
#
#   tools/make-assets.sh [build-dir]     (default: build-assets)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build-assets"}
res="$root/res"

"$root/scripts/deps.sh" --assets

cmake -S "$root" -B "$build" -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target make_textures make_sounds >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$res/sfx" "$res/music"
"$build/tools/make_textures" "$res"
"$build/tools/make_sounds" "$work"

# Short effects in mono, music in joint stereo; all at 44.1 kHz.
encode() {  # in.wav out.mp3 lame-options...
    local in=$1 out=$2
    shift 2
    lame --quiet --noreplaygain -q 2 --resample 44.1 "$@" "$in" "$out"
}
encode "$work/click.wav" "$res/sfx/click.mp3" -m m -b 96
encode "$work/shutter.wav" "$res/sfx/shutter.mp3" -m m -b 96
cp "$work/wave.wav" "$res/sfx/wave.wav"
encode "$work/lamentable.wav" "$res/music/lamentable.mp3" -m j -b 112
encode "$work/summer-night-feast.wav" "$res/music/summer-night-feast.mp3" -m j -b 112

du -sh "$res"
