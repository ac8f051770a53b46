#!/usr/bin/env bash
# Times whole runs of hexgen against the floor program (which only writes the
# same forty files) and the plain full-table generator, and counts the
# instructions each spends inside main.
# Needs hyperfine and valgrind: bash scripts/prerequisites.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in hyperfine valgrind; do
  if ! command -v "$tool" >/dev/null; then
    echo "whole_run.sh: $tool is not installed; install what the benchmarks need with: bash scripts/prerequisites.sh --bench" >&2
    exit 2
  fi
done
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" --target hexgen floor_hexgen literal_hexgen >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
hexgen="$PWD/build/hexgen"
floor="$PWD/build/bench/floor_hexgen"
literal="$PWD/build/tests/literal_hexgen"

cd "$work"
"$hexgen" && sha256sum ./*.in ./*.out >hexgen.sum
"$floor" && sha256sum -c --quiet hexgen.sum
"$literal" && sha256sum -c --quiet hexgen.sum
echo "all three write the same forty files"

echo
echo "instructions inside main (callgrind --toggle-collect=main):"
for program in "$hexgen" "$floor" "$literal"; do
  count=$(valgrind --tool=callgrind --toggle-collect=main --callgrind-out-file=/dev/null "$program" 2>&1 |
    sed -n 's/.*Collected : *//p')
  printf '  %-16s %12s\n' "$(basename "$program")" "$count"
done

echo
hyperfine --warmup 20 --runs "${RUNS:-300}" -N "$hexgen" "$floor" "$literal"

# hyperfine runs each command as one block, so drift in the machine's speed
# shows up as a difference between them. Alternating single runs and taking
# the median of the pairwise ratios cancels it.
echo
wall_us() {
  local start=$EPOCHREALTIME
  "$1"
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}
for _ in $(seq "${PAIRS:-200}"); do
  a=$(wall_us "$hexgen")
  b=$(wall_us "$floor")
  echo "$a $b"
done | awk '{ print $1 / $2 }' | sort -g |
  awk '{ r[NR] = $1 } END { printf "hexgen / floor_hexgen wall time, median of %d alternating pairs: %.3f\n", NR, r[int((NR + 1) / 2)] }'
