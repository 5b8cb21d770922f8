#!/bin/sh
# Builds what is missing and starts the menu program from the assembled disk.
# `./run.sh web` builds the browser version and serves its page on 127.0.0.1.
set -eu
cd "$(dirname "$0")"
./scripts/setup.sh
if [ "${1:-}" = "web" ]; then
    ./scripts/build-web
    port=${ZORBLATT_WEB_PORT:-8000}
    echo "The collection is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/web/site
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build/disk
exec ./zorblatt "$@"
