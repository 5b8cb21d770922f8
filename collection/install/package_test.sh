#!/bin/sh
# The Debian package, made by CPack from a build: it holds the same files as
# cmake --install --strip, lintian finds no error in it, apt would install
# it here with what it depends on, and installed into a throwaway root
# (dpkg --root: the machine's own package database is left alone) it runs
# the menu headless from the user's copy of the disk and is removed whole.
#   package_test.sh BUILD_DIR WORK_DIR CPACK
set -eu
build=$(cd "$1" && pwd) work=$2 cpack=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
# dpkg looks for ldconfig and start-stop-daemon, which a user's PATH may lack.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

rm -rf "$work"
mkdir -p "$work/run"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$(echo "$work"/out/*.deb)
[ -f "$deb" ] || fail "no package in $work/out"
echo "package: $deb, $(stat -c %s "$deb") bytes"

# The same files, links and modes as an install, and the same bytes.
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr --strip >"$work/install.log"
dpkg-deb -x "$deb" "$work/unpacked"
tree() { (cd "$1" && find . -mindepth 1 \( -type l -printf '%p -> %l\n' \) -o -printf '%p %y %m\n' | sort); }
tree "$work/installed" >"$work/installed.txt"
tree "$work/unpacked" >"$work/unpacked.txt"
diff "$work/installed.txt" "$work/unpacked.txt" || fail "the package's files are not the install's"
diff -r --no-dereference "$work/installed" "$work/unpacked" || fail "the package's files differ from the install's"

# No lintian error (the warnings are shown); dependencies from the
# libraries linked, which apt finds on this machine.
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
grep -v '^running with root' "$work/lintian.txt" || true
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libpng16 libc6; do
    case "$depends" in *"$lib"*) ;; *) fail "no dependency on $lib" ;; esac
done
apt-get install --simulate -q "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"

# Into a throwaway root of its own.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
# The root's database holds no libraries: the dependencies were checked above.
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
    fail "dpkg -i: $(cat "$work/dpkg.log")"
[ "$(dpkg-query --root="$root" -W -f='${Status}' zorblatt)" = "install ok installed" ] || fail "not installed"

# As the user would start it: no display, data and home folders of their own.
printf '<snap:menu>b' >"$work/run/keys.txt"
(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u ZORBLATT_CONSOLE \
    XDG_DATA_HOME="$work/data" HOME="$work/home" ZORBLATT_CHAIN=stop \
    "$root/usr/bin/zorblatt" --headless --keys keys.txt --screen run --trace trace.txt) || fail "the run"
grep -q "The keys, and what they do:" "$work/run/run-menu.txt" || fail "no menu: $(cat "$work/run/run-menu.txt")"
grep -q "^chain quizzard$" "$work/run/trace.txt" || fail "no start of the quiz: $(cat "$work/run/trace.txt")"
[ -f "$work/data/zorblatt/disk/main.PAC" ] || fail "the user's disk was not copied"

# Removed whole: nothing of it is left in the root but dpkg's own records.
dpkg --root="$root" --force-not-root --purge zorblatt >>"$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left after removal: $left"
[ -z "$(dpkg-query --root="$root" -W -f='${Status}' zorblatt 2>/dev/null)" ] || fail "still known to dpkg"
echo "the package installs, runs from the user's disk and is removed whole"
