#!/bin/sh
# Builds what is missing and starts the menu program from the assembled disk.
set -eu
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build/disk
exec ./zorblatt "$@"
