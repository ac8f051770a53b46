#!/usr/bin/env bash
# Measures how many cases a second hexpaths stress gets through against
# running the same solution directly on the same cases: the package's
# reference, prebuilt, on the first ${CASES:-400} cases of seed 1, by a shell
# loop and by `hexpaths stress` (-j 1), and by two shell loops on the two
# halves at once and `hexpaths stress -j 2`. Each of the four runs
# alternately, ${ROUNDS:-5} rounds; prints the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" --target hexpaths hexpaths-launch stress_cases >/dev/null

cases="${CASES:-400}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work" # sealed runs read the solution as their own account
mkdir "$work/cases"
build/bench/stress_cases "$cases" 1 "$work/cases"
g++ -O2 -std=gnu++20 -o "$work/solution" package/submissions/accepted/reference.cpp
hexpaths="$PWD/build/hexpaths"
source bench/alternate.sh
cd "$work"

loop() { for ((i = $1; i <= $2; i += $3)); do ./solution <"cases/$i.in" >/dev/null; done; }
direct1() { loop 1 "$cases" 1; }
direct2() { loop 1 "$cases" 2 & loop 2 "$cases" 2 & wait; }
stress1() { "$hexpaths" stress --cases "$cases" -j 1 ./solution >/dev/null; }
stress2() { "$hexpaths" stress --cases "$cases" -j 2 ./solution >/dev/null; }

rounds="${ROUNDS:-5}"
alternate direct1 stress1 direct2 stress2

names=("direct -j 1" "stress -j 1" "direct -j 2" "stress -j 2")
for k in 1 2 3 4; do
  median "$k" | awk -v n="$cases" -v name="${names[k - 1]}" \
    '{ printf "%-12s %6.0f cases/s  %6.2f ms a case\n", name, n / ($1 / 1e6), $1 / 1e3 / n }'
done
echo "$(median 1) $(median 2) $(median 3) $(median 4)" | awk -v n="$cases" -v r="$rounds" '{
  printf "a case through stress costs %+.2f ms against the loop at -j 1 (%.2f of its rate) and %+.2f ms at -j 2 (%.2f of two loops'\'' rate); ", \
    ($2 - $1) / 1e3 / n, $1 / $2, ($4 - $3) / 1e3 / n, $3 / $4
  printf "medians of %d rounds of %d cases\n", r, n }'
