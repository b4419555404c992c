#!/usr/bin/env bash
# Every host parser of outside input under libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#   scripts/fuzz.sh           a long run (ORVEL_FUZZ_SECONDES per target, 300 by default)
#   scripts/fuzz.sh --court   a short run of each target, for make test
# Each target's seeds are in host/fuzz/graines/<nom>; what the fuzzer finds interesting is kept in
# build/host-fuzz/corpus/<nom> for the next run; a crash leaves its input in build/host-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes=${ORVEL_FUZZ_SECONDES:-300}
[[ ${1:-} == --court ]] && secondes=4
dossier=build/host-fuzz
cmake -S host -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORVEL_FENETRE=OFF -DORVEL_TESTS=OFF -DORVEL_FUZZ=ON \
  -DORVEL_SANITISEURS=address,undefined,fuzzer-no-link -DORVEL_SORTIE_DIR="$PWD/$dossier" >/dev/null
cmake --build "$dossier" -j "$(nproc)" --target fuzz
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for graines in host/fuzz/graines/*/; do
  nom=$(basename "$graines")
  cible=fuzz-${nom//_/-}
  mkdir -p "$dossier/corpus/$nom"
  journal="$dossier/$nom.log"
  if ! "$dossier/fuzz/$cible" "$dossier/corpus/$nom" "$graines" \
      -max_total_time="$secondes" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dossier/$nom-" -print_final_stats=1 >"$journal" 2>&1; then
    tail -n 80 "$journal"
    echo "$cible: failure, its input is in $dossier/$nom-*" >&2
    exit 1
  fi
  echo "$cible: $(grep -m1 '^stat::number_of_executed_units' "$journal" | awk '{print $2}') runs"
done
