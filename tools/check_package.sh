#!/usr/bin/env bash
# A packager's build and the Debian package, checked: the "package" preset (a Release build with
# BUILD_TESTING=OFF) configured where GTest and cpp-httplib cannot be found, so the configure
# shows it does not look for them; the game and the benchmarks built; `cmake --install` into a
# scratch prefix, listing what it installed; the .deb made by CPack, its contents and
# dependencies listed; and the .deb unpacked into a scratch root (`dpkg -x`), whose game then
# prints its version and plays a headless scenario. Run by ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
build=build/package
scratch=$(mktemp -d "${TMPDIR:-/tmp}/deerhunt-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A pkg-config search path holding every module of this machine but cpp-httplib's, and GTest's
# CMake package switched off: a machine without either.
pcdir="$scratch/pkgconfig"
mkdir -p "$pcdir"
for dir in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
    [ -d "$dir" ] || continue
    for pc in "$dir"/*.pc; do
        [ -e "$pc" ] || continue
        case $(basename "$pc") in cpp-httplib.pc | gtest*.pc | gmock*.pc) continue ;; esac
        [ -e "$pcdir/$(basename "$pc")" ] || ln -s "$pc" "$pcdir/"
    done
done
rm -rf "$build"
PKG_CONFIG_LIBDIR="$pcdir" cmake --preset package -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$scratch/configure.log"
if grep -Eq '^(GTest_DIR|GTEST_|HTTPLIB_)' "$build/CMakeCache.txt" ||
    grep -Eiq 'gtest|httplib' "$scratch/configure.log"; then
    echo "FAIL: a BUILD_TESTING=OFF configure looked for GTest or cpp-httplib" >&2
    exit 1
fi
echo "package: configured with BUILD_TESTING=OFF, without GTest and cpp-httplib"
cmake --build "$build" -j "$jobs"
for program in deerhunt engine_bench mission_bench render_bench; do
    [ -x "$build/$program" ] || { echo "FAIL: $program was not built" >&2; exit 1; }
done
if ls "$build"/*_tests >/dev/null 2>&1; then
    echo "FAIL: test programs were built with BUILD_TESTING=OFF" >&2
    exit 1
fi

echo "package: cmake --install into a scratch prefix:"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/deerhunt_*.deb)
echo "package: $(basename "$deb"):"
dpkg-deb -c "$deb" | awk '{print "  " $6}'
echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
echo "  Recommends: $(dpkg-deb -f "$deb" Recommends)"
for file in ./usr/bin/deerhunt ./usr/share/applications/com.copperfern.deerhunt.desktop \
    ./usr/share/icons/hicolor/48x48/apps/com.copperfern.deerhunt.png \
    ./usr/share/icons/hicolor/128x128/apps/com.copperfern.deerhunt.png \
    ./usr/share/icons/hicolor/256x256/apps/com.copperfern.deerhunt.png \
    ./usr/share/icons/hicolor/scalable/apps/com.copperfern.deerhunt.svg \
    ./usr/share/metainfo/com.copperfern.deerhunt.metainfo.xml \
    ./usr/share/man/man6/deerhunt.6.gz; do
    dpkg-deb -c "$deb" | awk '{print $6}' | grep -qx "$file" ||
        { echo "FAIL: the package lacks $file" >&2; exit 1; }
done
for dep in libsdl2-2.0-0 libsqlite3-0 libcurl4 libfontconfig1 fonts-dejavu-core libgl1; do
    dpkg-deb -f "$deb" Depends | grep -q "$dep" ||
        { echo "FAIL: the package does not depend on $dep" >&2; exit 1; }
done

# The package unpacked into a scratch root: its own game runs from there.
root="$scratch/root"
dpkg -x "$deb" "$root"
game="$root/usr/bin/deerhunt"
version=$("$game" --version)
[ "$version" = "deerhunt $(sed -n 's/^project(deerhunt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
    { echo "FAIL: the installed game says '$version'" >&2; exit 1; }
echo "package: $game --version: $version"
"$game" --script tests/scenarios/main_menu.scenario --save-dir "$scratch/save" --log-level error \
    >"$scratch/scenario.out"
grep -q 'scene "MainMenu" (3)' "$scratch/scenario.out"
echo "package: the installed game played tests/scenarios/main_menu.scenario headless"
# And drew a screenshot in its font, found through fontconfig (where OpenGL can be had).
if SDL_AUDIODRIVER=dummy "$game" --script tests/scenarios/main_menu.scenario \
    --save-dir "$scratch/save2" --screenshot-at 0.4 "$scratch/menu.png" >/dev/null 2>"$scratch/shot.log"; then
    echo "package: the installed game wrote a screenshot of the menu"
elif grep -q "no offscreen view" "$scratch/shot.log"; then
    echo "package: no OpenGL here, the screenshot is left out"
else
    cat "$scratch/shot.log" >&2
    echo "FAIL: the installed game could not take a screenshot" >&2
    exit 1
fi
echo "package: ok"
