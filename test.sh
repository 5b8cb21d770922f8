#!/bin/sh
# Builds and runs the whole test suite: once as built for use, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzz run, then
# the browser version in Chromium headless against the native runs.
set -eu
cd "$(dirname "$0")"
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

# Every C and C++ file (the public headers, named without an ending, too) in
# the layout .clang-format sets; a file out of it fails the run before
# anything is built. Mend with clang-format -i FILE.
git ls-files -z '*.c' '*.cpp' '*.h' '*.inc' '*/include/console*' | xargs -0 clang-format --dry-run -Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORBLATT_SANITIZE=ON -DZORBLATT_BENCHMARKS=OFF >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Short libFuzzer runs (clang, AddressSanitizer) of the picture engine, the
# key-script parser, the window-state and drive-mapping parsers, the command
# line, the settings file and the user disk's list, the GIF recorder, and a
# terminal's input with the Ctrl-] prompt.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORBLATT_FUZZ=ON -DZORBLATT_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target picture_fuzzer keyscript_fuzzer environment_fuzzer command_line_fuzzer \
    settings_fuzzer gif_fuzzer terminal_input_fuzzer
ctest --test-dir build-fuzz --output-on-failure -R '_fuzzer_short_run$'

# The page's logic apart from the page, with node's own test runner.
node --test web/tests/*.test.js

# The browser version: the same key scripts in the page and natively.
./scripts/build-web
/usr/bin/python3 web/tests/page_tests.py --site build-web/web/site --disk build/disk

# The page with a real screen reader: Orca on a display and a D-Bus session of
# its own, its speech written to a file (a line starting SKIP where it cannot start).
/usr/bin/python3 web/tests/orca_tests.py --site build-web/web/site
