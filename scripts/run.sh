#!/usr/bin/env bash
# Installs what is missing, builds the programs (release) and starts the main one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-$root/build}

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

if [ -x "$build/service/velmoraservice" ]; then
    exec "$build/service/velmoraservice" "$@"
elif [ -x "$build/cmd/velmoracmd" ]; then
    exec "$build/cmd/velmoracmd" --help
else
    echo "run: no program has been built yet" >&2
    exit 1
fi
