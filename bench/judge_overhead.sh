#!/usr/bin/env bash
# Measures what hexpaths judge adds to each case over running the solution
# directly: the same prebuilt solution on hexgen's twenty cases, run by a
# shell loop and by the judge (-j 1), alternately, ${ROUNDS:-30} rounds;
# prints the median per-case difference.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target hexgen hexpaths hexpaths-launch >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
(cd "$work/data" && "$OLDPWD/build/hexgen")
g++ -O2 -std=gnu++20 -o "$work/solution" package/submissions/accepted/reference.cpp
hexpaths="$PWD/build/hexpaths"
cd "$work"

now_us() { echo "${EPOCHREALTIME/./}"; }
direct() { for f in data/*.in; do ./solution <"$f" >/dev/null; done; }
judged() { "$hexpaths" judge --data data ./solution >/dev/null; }

for _ in $(seq "${ROUNDS:-30}"); do
  t0=$(now_us); direct; t1=$(now_us); judged; t2=$(now_us)
  echo "$((t1 - t0)) $((t2 - t1))"
done | awk '{ print ($2 - $1) / 20 / 1000, $1 / 20 / 1000, $2 / 20 / 1000 }' | sort -g |
  awk '{ d[NR] = $1; a[NR] = $2; b[NR] = $3 } END {
    m = int((NR + 1) / 2)
    printf "per case, median of %d rounds: judge overhead %.2f ms (direct run %.2f ms, judged %.2f ms)\n", NR, d[m], a[m], b[m] }'
