#!/bin/bash
# Runs the game's frame benchmark and a floor program side by side, round after round, and prints
# the median frames per second of each and their ratio. On a machine shared with other work the
# figures move with its load, so the two are timed in the same rounds, one right after the other.
#
#   bench/render_vs_floor.sh FLOOR_PROGRAM [ROUNDS] [SECONDS]
#     FLOOR_PROGRAM  a floor program taking --offscreen --tris N --seconds S and printing fps=F
#     ROUNDS         rounds of both (default 5)
#     SECONDS        seconds of each run (default 3)
#   Environment: LP_NUM_THREADS (llvmpipe's rasterising threads; unset: all cores), BUILD (the
#   build folder, default build/default), TRIS (the floor's triangles, default 5500).
set -euo pipefail
floor=${1:?usage: $0 FLOOR_PROGRAM [ROUNDS] [SECONDS]}
rounds=${2:-5}
seconds=${3:-3}
build=${BUILD:-build/default}
tris=${TRIS:-5500}
bench="$build/render_bench"
[ -x "$bench" ] || { echo "no $bench: build the default preset first" >&2; exit 2; }

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

game="" base="" loads=""
for ((r = 1; r <= rounds; ++r)); do
    loads+=" $(cut -d' ' -f1 /proc/loadavg)"
    f=$("$floor" --offscreen --tris "$tris" --seconds "$seconds" | grep -o 'fps=[0-9.]*' | cut -d= -f2)
    g=$("$bench" --benchmark_filter='BM_FramesPerSecond' --benchmark_min_time="$seconds" 2>/dev/null |
        grep -o 'fps=[0-9.]*' | cut -d= -f2)
    base+=" $f"
    game+=" $g"
    echo "round $r: floor $f fps, game $g fps (load $(cut -d' ' -f1 /proc/loadavg))"
done
mf=$(echo "$base" | median)
mg=$(echo "$game" | median)
echo "lp_threads=${LP_NUM_THREADS:-all} rounds=$rounds load averages:$loads"
echo "median floor $mf fps, median game $mg fps, game/floor $(awk -v g="$mg" -v f="$mf" 'BEGIN {printf "%.2f", g / f}')"
