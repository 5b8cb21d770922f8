#!/bin/sh
# An install into a temporary prefix (whose path needs quoting) runs the
# menu headless from the user's copy of the disk, and keeps the user's
# main.pac marker across an update; the desktop entry starts the menu and
# the colour tester; the stripped programs hold no build path.
#   install_test.sh BUILD_DIR WORK_DIR APP_ID [check-paths|skip-path-check]
set -eu
build=$1 work=$2 app_id=$3 path_check=${4:-check-paths}
prefix="$work/a prefix's \$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }
marker() { od -An -tu1 -j7776 -N1 "$1" | tr -d ' '; }

rm -rf "$work"
mkdir -p "$work/run"
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log"

for f in bin/zorblatt bin/traz bin/duplo.exe \
         share/zorblatt/disk/main.PAC share/zorblatt/disk/menu.PAK share/zorblatt/disk/FOOLMENU.IDX \
         share/man/man6/zorblatt.6.gz share/man/man1/traz.1.gz share/man/man1/duplo.exe.1.gz share/doc/zorblatt/copyright share/applications/$app_id.desktop \
         share/metainfo/$app_id.metainfo.xml share/icons/hicolor/256x256/apps/$app_id.png; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# Every program the user starts (the build writes their names from the
# program table) has its name in bin/, its manual page name and its binary
# in the metadata; a stand-in has none of them.
user_programs=$build/collection/install/user_programs.txt
[ -s "$user_programs" ] || fail "no list of the programs in $user_programs"
for name in $(cat "$user_programs"); do
    grep -q "<binary>$name</binary>" "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the metadata lacks $name"
    [ "$name" = zorblatt ] && continue
    [ "$(readlink "$prefix/bin/$name")" = zorblatt ] || fail "bin/$name is not a link to zorblatt"
    [ "$(readlink "$prefix/share/man/man6/$name.6.gz")" = zorblatt.6.gz ] || fail "no manual page name $name"
done
for name in $("$prefix/bin/zorblatt" --list-programs); do
    grep -qx "$name" "$user_programs" && continue
    [ ! -e "$prefix/bin/$name" ] || fail "the stand-in $name is installed in bin/"
    ! grep -q "<binary>$name</binary>" "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the metadata names $name"
done
# Stripped: no source or build path is left in a program.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for f in zorblatt traz duplo.exe; do
    [ "$path_check" = check-paths ] || break
    ! grep -q -a -F -e "$source_dir" -e "$(cd "$build" && pwd)" "$prefix/bin/$f" || fail "bin/$f holds a build path"
done

# As the user would: no display, data and home folders of their own, the
# paths given from the folder the user is in.
user_disk=$work/data/zorblatt/disk
run() {
    (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u ZORBLATT_CONSOLE \
        XDG_DATA_HOME="$work/data" HOME="$work/home" ZORBLATT_CHAIN=stop \
        "$prefix/bin/zorblatt" --headless --keys keys.txt --screen "$1" --trace trace.txt)
}

# First start: the disk is copied; the title, the menu, b starts the quiz
# (the run stops there), the marker says 2.
printf '<snap:menu>b' >"$work/run/keys.txt"
run first || fail "the first run"
for f in main.PAC menu.PAK FOOLMENU.IDX FOOLMENU.PAC; do
    cmp -s "$prefix/share/zorblatt/disk/$f" "$user_disk/$f" || [ "$f" = main.PAC ] || fail "$f is not copied"
done
grep -q "The keys, and what they do:" "$work/run/first-menu.txt" || fail "no menu: $(cat "$work/run/first-menu.txt")"
[ "$(marker "$user_disk/main.PAC")" = 2 ] || fail "the marker is not 2 after b"
[ "$(marker "$prefix/share/zorblatt/disk/main.PAC")" = 0 ] || fail "the installed disk was written"
grep -q "^chain quizzard$" "$work/run/trace.txt" || fail "no start of the quiz: $(cat "$work/run/trace.txt")"

# An update: a newer picture and a newer main.PAC in the install tree. The
# picture is copied; main.PAC comes with the user's marker.
touch -d '2000-01-01' "$user_disk/fakecred.PAC"
touch -d '+1 hour' "$prefix/share/zorblatt/disk/fakecred.PAC" "$prefix/share/zorblatt/disk/main.PAC"
: >"$work/run/keys.txt"
run again || fail "the run after the update"
cmp -s "$prefix/share/zorblatt/disk/fakecred.PAC" "$user_disk/fakecred.PAC" || fail "the newer picture is not copied"
[ "$(date -r "$user_disk/fakecred.PAC" +%Y)" != 2000 ] || fail "the newer picture is not copied"
[ "$(marker "$user_disk/main.PAC")" = 2 ] || fail "the update lost the marker"
[ "$(cmp -l "$prefix/share/zorblatt/disk/main.PAC" "$user_disk/main.PAC" | wc -l)" = 1 ] || fail "main.PAC is not the new one"
# With the marker 2 the menu comes at once, without the title.
grep -q "The keys, and what they do:" "$work/run/again.txt" || fail "no menu after the update: $(cat "$work/run/again.txt")"
echo "installed in $prefix; the user's disk is $user_disk"

# The desktop entry, as a desktop reads it (gio): its Exec starts the menu,
# its action's Exec the colour tester, each a headless run that leaves a dump.
entry="$prefix/share/applications/$app_id.desktop"
mkdir -p "$work/entries"
{
    printf '[Desktop Entry]\nType=Application\nName=Colour tester\nExec='
    sed -n '/^\[Desktop Action colour-tester\]/,/^\[/s/^Exec=//p' "$entry"
} >"$work/entries/colour-tester.desktop"
launch() {
    (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u ZORBLATT_CHAIN \
        XDG_DATA_HOME="$work/data" HOME="$work/home" ZORBLATT_CONSOLE=headless ZORBLATT_KEYS=/dev/null \
        ZORBLATT_SCREEN="$work/run/$2" gio launch "$1") || fail "gio launch $1"
    # gio returns once the program is started; its dump comes at its end.
    i=0
    while [ ! -s "$work/run/$2.png" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
    grep -q "$3" "$work/run/$2.txt" 2>/dev/null || fail "$1 did not start its program: $(cat "$work/run/$2.txt" 2>/dev/null)"
}
launch "$entry" launched-menu "The keys, and what they do:"
launch "$work/entries/colour-tester.desktop" launched-tester "Do you want to see the instructions"
