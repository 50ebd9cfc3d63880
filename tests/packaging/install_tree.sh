#!/bin/sh
# Installs the build in BUILD_DIR into a scratch prefix, lists what was installed and checks it
# against the files a Linux desktop looks for: the game, its desktop entry, its icons, its
# metainfo, its man page. Then the installed game runs from there.
set -eu
build=$1
id=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/deerhunt-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed into $prefix:"
(cd "$prefix" && find . -type f | sort | sed 's|^\./|  |')

expected="bin/deerhunt
share/applications/$id.desktop
share/doc/deerhunt/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/metainfo/$id.metainfo.xml"
# The man page needs help2man at build time.
if [ -f "$build/deerhunt.6.gz" ]; then expected="$expected
share/man/man6/deerhunt.6.gz"; fi
printf '%s\n' "$expected" | LC_ALL=C sort >"$prefix.expected"
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$prefix.actual"
trap 'rm -rf "$prefix" "$prefix.expected" "$prefix.actual"' EXIT
if ! diff "$prefix.expected" "$prefix.actual" >&2; then
    echo "FAIL: the installed files (>) differ from the expected ones (<)" >&2
    exit 1
fi

# Each icon is a PNG of its size; the SVG and the metainfo are XML.
for size in 48 128 256; do
    head=$(od -An -tx1 -N24 "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" | tr -d ' \n')
    want=$(printf '%08x%08x' "$size" "$size")
    case $head in
        89504e470d0a1a0a0000000d49484452$want) ;;
        *) echo "FAIL: the ${size}px icon is no ${size}x$size PNG ($head)" >&2; exit 1 ;;
    esac
done
grep -q '<svg ' "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
grep -q "<release version=\"$("$prefix/bin/deerhunt" --version | cut -d' ' -f2)\"" \
    "$prefix/share/metainfo/$id.metainfo.xml" || {
    echo "FAIL: the metainfo's release is not the game's version" >&2
    exit 1
}
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop"
grep -q '^Exec=deerhunt' "$prefix/share/applications/$id.desktop"

# The validators of the desktop's own tools, where they are installed.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
fi

# The installed game runs from its prefix.
"$prefix/bin/deerhunt" --version
save=$(mktemp -d "${TMPDIR:-/tmp}/deerhunt-install-save-XXXXXX")
trap 'rm -rf "$prefix" "$prefix.expected" "$prefix.actual" "$save"' EXIT
"$prefix/bin/deerhunt" --headless --seconds 1 --save-dir "$save" --log-level error
echo "install tree: ok"
