#!/usr/bin/env bash
# Builds hexgen and hexpaths and writes the twenty case pairs into data/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prerequisites.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target hexgen hexpaths -j "$(nproc)"
mkdir -p data
(cd data && ../build/hexgen)
echo "wrote data/1.in ... data/20.out"
