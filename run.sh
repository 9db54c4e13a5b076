#!/usr/bin/env bash
# Installs what is missing, builds and starts Colvex. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=OFF >/dev/null
cmake --build build-run --target colvex100 colvex_resources
exec ./build-run/bin/colvex100 "$@"
