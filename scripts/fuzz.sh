#!/usr/bin/env bash
# Builds the reader's libFuzzer target with clang and runs it for
# ${1:-30} seconds from the seed corpus in fuzz/corpus (left unchanged).
# The configuration is the fuzz preset of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/inputs"
cp fuzz/corpus/* "$corpus/inputs"
log="$corpus/fuzz.log"
if build-fuzz/read_case_fuzz -max_total_time="$seconds" -max_len=256 -print_final_stats=1 "$corpus/inputs" >"$log" 2>&1; then
  grep -E '^(Done|stat::)' "$log"
else
  cat "$log"
  echo "fuzzing found a failure" >&2
  exit 1
fi
