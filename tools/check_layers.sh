#!/bin/sh
# Checks that no folder of src/ includes a header of a folder in a layer above its own.
#
#   tools/check_layers.sh [SRC]     (SRC: the source folder, src/ of this tree by default)
#
# The layers, lowest first. A folder may include its own layer and the layers below; folders of
# one layer may include each other. The build keeps the layers between libraries as well (each
# library's include root holds only its own folders, see CMakeLists.txt); this check reads the
# sources rather than the build, so it names every wrong include, file and line, at once.
# A folder of SRC that is not in the table fails the check, so that a new one is placed.
#
#   layer  folders
LAYERS='
0  platform/engine
1  platform/web platform/progress_store platform/tween platform/ad_services
2  platform/sniper_kit
3  game
4  ads
5  mission
6  hud
7  presentation
8  menu
9  scenes
10 app
11 desktop
12 main
'
set -eu
src=${1:-$(dirname "$0")/../src}
if [ ! -d "$src" ]; then
    echo "check_layers: no source folder $src" >&2
    exit 2
fi
cd "$src"
# Every include in quotes, as "file<TAB>line<TAB>included path", then judged in awk.
find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort |
    while IFS= read -r file; do
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
            sed "s|^\([0-9]*\):.*\"\([^\"]*\)\".*|$file	\1	\2|" || true
    done |
    awk -F '\t' -v layers="$LAYERS" '
        BEGIN {
            n = split(layers, rows, "\n")
            for (i = 1; i <= n; ++i) {
                k = split(rows[i], words, " ")
                for (j = 2; j <= k; ++j) level[words[j]] = words[1] + 0
            }
        }
        # The folder of a path: platform/<library> under platform, else the first folder.
        function folder(path,   parts) {
            split(path, parts, "/")
            return parts[1] == "platform" ? parts[1] "/" parts[2] : parts[1]
        }
        {
            from = folder($1)
            if (!(from in level)) {
                if (!(from in unplaced)) {
                    print "check_layers: folder " from " is not in the layer table" > "/dev/stderr"
                    unplaced[from] = 1
                    bad = 1
                }
                next
            }
            if ($3 !~ /\//) next  # a file beside this one
            to = folder($3)
            if (!(to in level)) next  # not one of our folders (a system or library header)
            if (level[to] > level[from]) {
                printf "check_layers: %s:%s: %s (layer %d) includes %s (layer %d, above it)\n",
                       $1, $2, from, level[from], $3, level[to] > "/dev/stderr"
                bad = 1
            }
        }
        END { exit bad }
    ' && echo "check_layers: every include goes to its own layer or one below"
