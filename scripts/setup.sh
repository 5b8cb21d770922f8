#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
# Runs apt-get directly as root, through sudo otherwise, and prints the
# exact command when neither is possible.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev libinih-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb zlib1g-dev libfmt-dev emscripten chromium chromium-driver python3-selenium python3-pil tmux xdotool appstream desktop-file-utils groff-base"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO="sudo"
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
    SUDO="sudo"
else
    echo "Cannot install packages without root. Run:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
