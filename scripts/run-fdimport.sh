#!/usr/bin/env bash
# Installs what is missing, builds the document import tool (release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-$root/build}

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target velmorafdimport

exec "$build/fdimport/velmorafdimport" "$@"
