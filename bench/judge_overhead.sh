#!/usr/bin/env bash
# Measures what hexpaths judge adds over running the solution directly: the
# package's reference, prebuilt, judged on every case of a data set of the
# first ${CASES:-200} stress cases of seed 1 (small grids), against a shell
# loop over the same cases; sealed and contained at -j 1, and sealed at
# -j 2 against two loops on the two halves at once; and a judge of the
# first case alone, which is what a judge costs to start. Each runs
# alternately, ${ROUNDS:-5} rounds; prints the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" --target hexpaths hexpaths-launch stress_cases >/dev/null

cases="${CASES:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work" # sealed runs read the solution as their own account
mkdir "$work/data" "$work/one"
build/bench/stress_cases "$cases" 1 "$work/data"
g++ -O2 -std=gnu++20 -o "$work/solution" package/submissions/accepted/reference.cpp
for ((i = 1; i <= cases; ++i)); do "$work/solution" <"$work/data/$i.in" >"$work/data/$i.out"; done
cp "$work/data/1.in" "$work/data/1.out" "$work/one"
hexpaths="$PWD/build/hexpaths"
source bench/alternate.sh
cd "$work"

loop() { for ((i = $1; i <= cases; i += 2)); do ./solution <"data/$i.in" >/dev/null; done; }
direct1() { loop 1 && loop 2; }
direct2() { loop 1 & loop 2 & wait; }
judged() { "$hexpaths" judge -j "$2" --sandbox "$1" --data "${3:-data}" ./solution >/dev/null; }
sealed1() { judged on 1; }
contained1() { judged off 1; }
sealed2() { judged on 2; }
start1() { judged on 1 one; }

rounds="${ROUNDS:-5}"
alternate direct1 sealed1 contained1 direct2 sealed2 start1

read -r d1 s1 c1 d2 s2 one <<<"$(median 1) $(median 2) $(median 3) $(median 4) $(median 5) $(median 6)"
awk -v n="$cases" -v d1="$d1" -v s1="$s1" -v c1="$c1" -v d2="$d2" -v s2="$s2" -v one="$one" -v r="$rounds" 'BEGIN {
  row = "%-21s %6.0f cases/s  %6.2f ms a case"
  printf row "\n", "direct -j 1", n / (d1 / 1e6), d1 / 1e3 / n
  printf row "  (%.2f of the loop'\''s rate)\n", "judge sealed -j 1", n / (s1 / 1e6), s1 / 1e3 / n, d1 / s1
  printf row "  (%.2f of the loop'\''s rate)\n", "judge contained -j 1", n / (c1 / 1e6), c1 / 1e3 / n, d1 / c1
  printf row "\n", "direct -j 2", n / (d2 / 1e6), d2 / 1e3 / n
  printf row "  (%.2f of two loops'\'' rate)\n", "judge sealed -j 2", n / (s2 / 1e6), s2 / 1e3 / n, d2 / s2
  printf "a sealed judge of one case takes %.0f ms; beyond that start, a case costs %+.2f ms against running it directly\n", \
    one / 1e3, ((s1 - one) / (n - 1) - d1 / n) / 1e3
  printf "(medians of %d rounds of %d cases)\n", r, n }'
