#!/usr/bin/env bash
# Every test suite: the host (plain, then with sanitizers), the interface, and end to end.
# Expects `make host` to have run (make test does it).
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1
echecs=()

etape() {
  local nom=$1; shift
  echo "=== $nom"
  if "$@"; then echo "=== $nom : réussi"; else echo "=== $nom : ÉCHEC"; echecs+=("$nom"); fi
}

hote_sanitise() {
  local dossier=$1 sanitiseurs=$2 compilateur=$3
  cmake -S host -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_FENETRE=OFF \
    -DCMAKE_CXX_COMPILER="$compilateur" -DORVEL_SANITISEURS="$sanitiseurs" \
    -DORVEL_SORTIE_DIR="$PWD/$dossier" >/dev/null &&
    cmake --build "$dossier" -j "$JOBS" &&
    (cd "$dossier" && ctest --output-on-failure -j "$JOBS" -E "$SANS_SANITISEURS")
}
# The peer connections run inside GStreamer and OpenSSL, and the updater's downloads inside libsoup
# and GnuTLS, which are not built with the sanitizers: their threads and their allocations at exit
# would be reported as ours. They run in the plain build.
SANS_SANITISEURS='^(Pair|MiseAJourReseau)'


etape "hôte" bash -c "cd build/host && ctest --output-on-failure -j $JOBS"
etape "hôte (AddressSanitizer, UndefinedBehaviorSanitizer)" hote_sanitise build/host-asan address,undefined g++
etape "hôte (ThreadSanitizer)" hote_sanitise build/host-tsan thread clang++
if [[ -x scripts/fuzz.sh ]]; then etape "fuzz (court)" scripts/fuzz.sh --court; fi
etape "interface (Vitest)" bash -c "cd interface && npx vitest run"
etape "classeurs et documents ouverts par LibreOffice" bash -c "cd interface && npx vitest run --config ../tests/tableur/vitest.config.mjs"
etape "installation (paquet Debian, entrée de menu, AppStream)" scripts/tests-installation.sh
etape "bout en bout (orvel, WebDriver)" bash -c "cd tests/e2e && npm test"
etape "bout en bout (navigateur)" bash -c "cd tests/e2e && npm run test:navigateur"
etape "endurance (courte : arrêts brutaux, enregistrements)" scripts/soak.sh --court

if ((${#echecs[@]})); then
  echo "Suites en échec : ${echecs[*]}"
  exit 1
fi
echo "Toutes les suites ont réussi."
