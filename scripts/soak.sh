#!/usr/bin/env bash
# The soak of the real window: saves, kills, restarts, memory. Expects `make host` to have run.
#   scripts/soak.sh [--court] [--sauvegardes N] [--arrets K] [--graine S] [--marge MS]
# --court: the short version run by `make test` (a few kills, a few hundred saves).
set -euo pipefail
cd "$(dirname "$0")/../tests/e2e"
if [[ ! -x ../../build/orvel ]]; then
  echo "build/orvel absent : lancez d'abord make host" >&2
  exit 1
fi
# The verdict first: it must be able to fail before a run is trusted to pass.
node --test soak/verification.test.mjs >/dev/null || { node --test soak/verification.test.mjs; exit 1; }
exec node soak/soak.mjs "$@"
