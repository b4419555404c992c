#!/usr/bin/env bash
# The vault reader under libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#   scripts/fuzz.sh           a long run (ORVEL_FUZZ_SECONDES, 600 by default)
#   scripts/fuzz.sh --court   a short run, for make test
# The seeds are the test files of host/tests/donnees/coffre/graines; what the fuzzer finds interesting
# is kept in build/host-fuzz/corpus for the next run; a crash leaves its input in build/host-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes=${ORVEL_FUZZ_SECONDES:-600}
[[ ${1:-} == --court ]] && secondes=45
dossier=build/host-fuzz
cmake -S host -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORVEL_FENETRE=OFF -DORVEL_TESTS=OFF -DORVEL_FUZZ=ON \
  -DORVEL_SANITISEURS=address,undefined,fuzzer-no-link -DORVEL_SORTIE_DIR="$PWD/$dossier" >/dev/null
cmake --build "$dossier" -j "$(nproc)" --target fuzz-lecture-coffre
mkdir -p "$dossier/corpus"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$dossier/fuzz/fuzz-lecture-coffre" "$dossier/corpus" host/tests/donnees/coffre/graines \
  -max_total_time="$secondes" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$dossier/" -print_final_stats=1
