#!/usr/bin/env bash
# Measures what hexpaths judge adds to each case over running the solution
# directly: the same prebuilt solution on hexgen's twenty cases, run by a
# shell loop and by the judge (-j 1), sealed and contained, alternately,
# ${ROUNDS:-30} rounds; prints the median per-case differences.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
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
judged() { "$hexpaths" judge -j 1 --sandbox "$1" --data data ./solution >/dev/null; }

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }
rounds="${ROUNDS:-30}"
for _ in $(seq "$rounds"); do
  t0=$(now_us); direct; t1=$(now_us); judged on; t2=$(now_us); judged off; t3=$(now_us)
  echo "$((t1 - t0)) $((t2 - t1)) $((t3 - t2))"
done >"$work/times"
per_case() { awk -v c="$1" '{ print ($c - $1) / 20 / 1000 }' "$work/times" | median; }
direct_ms=$(awk '{ print $1 / 20 / 1000 }' "$work/times" | median)
echo "per case, median of $rounds rounds: judge overhead sealed $(per_case 2) ms, contained $(per_case 3) ms" \
  "(direct run $direct_ms ms)"
