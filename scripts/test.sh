#!/usr/bin/env bash
# Checks the formatting against .clang-format, builds everything with
# warnings as errors and runs every test, runs the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes the case
# reader for FUZZ_SECONDS (default 30). The three configurations are the
# presets of CMakePresets.json: release, sanitize and fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prerequisites.sh --tests
jobs="$(nproc)"

# The tree keeps to its .clang-format.
git ls-files -z '*.cpp' '*.hpp' '*.c' | xargs -0 clang-format --dry-run -Werror

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
