#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository
# root, where it finds its pictures, sounds and music in res/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target pelmora-riduz
exec build/src/main/pelmora-riduz
