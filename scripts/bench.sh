#!/usr/bin/env bash
# Every benchmark, in one run: the host's (host/bench, one executable each) and the end-to-end
# ones (tests/e2e/bench, one script each). Not part of CI.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
cmake -S host -B build/host-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_FENETRE=ON \
  -DORVEL_TESTS=OFF -DORVEL_BENCH=ON -DORVEL_SORTIE_DIR="$PWD/build/host-bench" >/dev/null || exit 1
cmake --build build/host-bench -j "$JOBS" || exit 1
statut=0
for b in build/host-bench/bench/bench-*; do
  [[ -x $b ]] || continue
  echo "=== $(basename "$b")"
  "$b" || statut=1
done
for b in tests/e2e/bench/*.mjs; do
  [[ -f $b ]] || continue
  echo "=== $(basename "$b" .mjs)"
  node "$b" || statut=1
done
exit $statut
