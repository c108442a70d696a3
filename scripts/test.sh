#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the
# window and end-to-end tests under a virtual display with a silent sound
# device, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)

cmake -S . -B build -DPELMORA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

cmake -S . -B build-sanitize -DPELMORA_SANITIZE=ON -DPELMORA_WERROR=ON -DPELMORA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"

# One virtual display serves both runs; the end-to-end tests start their own.
# Tests that open the audio device point it at a silent one themselves.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    set -e
    ctest --test-dir build --output-on-failure -j "$1"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
        ctest --test-dir build-sanitize --output-on-failure -j "$1" -L "unit|gl"
' bash "$jobs"
