#!/bin/sh
# The layer check and the build's include roots: the source tree passes; an include planted from
# a lower layer to a higher one fails and is named, a folder missing from the table fails, and
# includes to the same or a lower layer pass. With a compiler and the build's include folder
# given, a file of the engine's library cannot compile an include of the game's scenes.
#
#   tests/tools/check_layers_test.sh SOURCE_DIR [CXX INCLUDE_ROOTS]
set -u
source_dir=$1
cxx=${2:-}
roots=${3:-}
check="$source_dir/tools/check_layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# expect_check PASS|FAIL NAME TREE [TEXT]: runs the check on TREE; on FAIL its errors must
# hold TEXT.
expect_check() {
    "$check" "$3" >"$scratch/out" 2>"$scratch/err"
    status=$?
    if [ "$1" = PASS ] && [ $status -ne 0 ]; then
        fail "$2: the check failed: $(cat "$scratch/err")"
    elif [ "$1" = FAIL ] && [ $status -eq 0 ]; then
        fail "$2: the check passed"
    elif [ "$1" = FAIL ] && ! grep -qF "$4" "$scratch/err"; then
        fail "$2: the errors do not say \"$4\": $(cat "$scratch/err")"
    fi
}

# A small tree of the real folders: the engine, a game folder and the scenes over them.
tree() {
    rm -rf "$scratch/src"
    mkdir -p "$scratch/src/platform/engine" "$scratch/src/platform/web" \
             "$scratch/src/platform/tween" "$scratch/src/menu" "$scratch/src/presentation" \
             "$scratch/src/scenes"
    printf '#pragma once\n#include <vector>\n#include "platform/engine/b.h"\n' \
        >"$scratch/src/platform/engine/a.h"
    printf '#pragma once\n' >"$scratch/src/platform/engine/b.h"
    printf '#include "platform/tween/t.h"\n' >"$scratch/src/platform/web/w.h"
    printf '#include "platform/web/w.h"\n' >"$scratch/src/platform/tween/t.h"
    printf '#include "presentation/p.h"\n#include "platform/engine/a.h"\n' >"$scratch/src/menu/m.h"
    printf '#include "platform/web/w.h"\n' >"$scratch/src/presentation/p.h"
    printf '#include "menu/m.h"\n#include "scenes/s.h"\n#include "near.h"\n' \
        >"$scratch/src/scenes/s.cpp"
}

expect_check PASS "the source tree" "$source_dir/src"

tree
expect_check PASS "includes to the same layer, one below and beside" "$scratch/src"

tree
printf '#include "scenes/s.h"\n' >>"$scratch/src/platform/engine/b.h"
expect_check FAIL "the engine including the scenes" "$scratch/src" \
    'platform/engine/b.h:2: platform/engine (layer 0) includes scenes/s.h (layer 9, above it)'

tree
printf '#include "menu/m.h"\n' >>"$scratch/src/presentation/p.h"
expect_check FAIL "the loading screens including the menu" "$scratch/src" \
    'presentation/p.h:2: presentation (layer 7) includes menu/m.h (layer 8, above it)'

tree
printf '  #  include "menu/m.h"\n' >>"$scratch/src/platform/engine/a.h"
expect_check FAIL "an include written with spaces" "$scratch/src" "platform/engine/a.h:4"

tree
mkdir -p "$scratch/src/extras"
printf '#include "platform/engine/a.h"\n' >"$scratch/src/extras/x.cpp"
expect_check FAIL "a folder missing from the table" "$scratch/src" \
    "folder extras is not in the layer table"

expect_check FAIL "no source folder" "$scratch/nothing" "no source folder"

# The build: the engine's include root holds the engine only.
if [ -n "$cxx" ]; then
    printf '#include "platform/engine/math.h"\n' >"$scratch/lower.cpp"
    printf '#include "scenes/build_list.h"\n' >"$scratch/upper.cpp"
    if ! "$cxx" -std=c++20 -fsyntax-only -I "$roots/engine" "$scratch/lower.cpp" 2>"$scratch/err"
    then
        fail "the engine's root cannot compile an engine include: $(cat "$scratch/err")"
    fi
    if "$cxx" -std=c++20 -fsyntax-only -I "$roots/engine" "$scratch/upper.cpp" 2>/dev/null; then
        fail "the engine's root compiles an include of the scenes"
    fi
fi

[ $failures -eq 0 ] && echo "check_layers_test: all cases passed"
exit $failures
