#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
# Runs apt-get directly as root, through sudo otherwise, and prints the
# exact command when neither is possible.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format xvfb zlib1g-dev libfmt-dev emscripten binaryen chromium chromium-driver python3-selenium python3-pil tmux aha xdotool appstream desktop-file-utils groff-base libglib2.0-bin dpkg-dev lintian \
    orca at-spi2-core speech-dispatcher speech-dispatcher-audio-plugins libao4 dbus dbus-x11 xterm x11-utils imagemagick glslang-tools libgl1-mesa-dri libgl-dev libgles-dev mesa-utils \
    firefox-esr webkit2gtk-driver"

# The page tests' npm packages (test-only: axe-core, Lighthouse, puppeteer-core), as
# web/tests/package-lock.json pins them; installed again when the lock file changed.
dir="$(cd "$(dirname "$0")/.." && pwd)"
if ! cmp -s "$dir/web/tests/package-lock.json" "$dir/web/tests/node_modules/.zorblatt-lock" 2>/dev/null; then
    if command -v npm >/dev/null 2>&1; then
        (cd "$dir/web/tests" && npm ci --no-audit --no-fund --loglevel=error &&
            cp package-lock.json node_modules/.zorblatt-lock)
    else
        echo "The page's tests need npm (with Node.js) to install axe-core in web/tests." >&2
    fi
fi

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

# Another package manager (an unattended upgrade, a second set-up) may hold
# the package system's locks: wait for it, saying so, rather than fail at
# once. apt waits as well for the lock it takes next (DPkg::Lock::Timeout),
# for what frees in the moment between.
wait_seconds=600
locks="/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock"
lock_holder() {
    for f in $locks; do
        [ -e "$f" ] || continue
        inode=$(stat -c %i "$f") || continue
        # /proc/locks: "N: POSIX ADVISORY WRITE PID MAJ:MIN:INODE START END"
        pid=$(awk -v inode="$inode" '{ split($6, id, ":"); if (id[3] == inode) { print $5; exit } }' /proc/locks 2>/dev/null)
        if [ -n "$pid" ]; then
            echo "$f, held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone))"
            return 0
        fi
    done
    return 1
}
wait_for_locks() {
    waited=0
    while holder=$(lock_holder); do
        if [ "$waited" -eq 0 ]; then
            echo "Waiting for the package system's lock $holder, for up to $wait_seconds s ..." >&2
        fi
        if [ "$waited" -ge "$wait_seconds" ]; then
            echo "Still locked after $wait_seconds s: $holder" >&2
            return 0
        fi
        sleep 2
        waited=$((waited + 2))
    done
    [ "$waited" -eq 0 ] || echo "The package system's lock is free after $waited s." >&2
}

apt_get() {
    wait_for_locks
    $SUDO apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@"
}
apt_get update -q || true
# shellcheck disable=SC2086
apt_get install -y -q --no-install-recommends $missing
