#!/usr/bin/env bash
# A long session holds its memory: the game's built-in player plays SHORT missions and then LONG
# missions headless (400 and 12,800 by default), each in a fresh save folder, and the peak
# resident memory of the two runs is compared. The long run must stay within 10% of the short
# one: whatever the game records as it goes (the log, the sounds played, the advert networks'
# calls) is bounded. Too slow for CI (the long run takes about two minutes); run it by hand:
#   bench/long_session_memory.sh [GAME] [SHORT] [LONG]
set -euo pipefail
game=${1:-build/release/deerhunt}
short=${2:-400}
long=${3:-12800}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/deerhunt-memory-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Peak resident memory (KiB) of one run of `missions` missions.
peak() {
    local missions=$1
    /usr/bin/time -f %M -o "$scratch/peak" "$game" --headless --autoplay-missions "$missions" \
        --save-dir "$scratch/save-$missions" 2>/dev/null
    cat "$scratch/peak"
}

a=$(peak "$short")
b=$(peak "$long")
percent=$(((b - a) * 100 / a))
echo "peak resident memory: $short missions $a KiB, $long missions $b KiB ($percent% more)"
if [ $((b * 10)) -gt $((a * 11)) ]; then
    echo "FAIL: the long session holds more than 10% above the short one" >&2
    exit 1
fi
