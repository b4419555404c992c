#!/usr/bin/env bash
# Starts ORVEL; says so clearly when there is no screen to show it on.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "ORVEL a besoin d'un écran : aucun affichage graphique (DISPLAY ou WAYLAND_DISPLAY) n'est disponible." >&2
  echo "Sur une machine sans écran : xvfb-run -a make run" >&2
  exit 1
fi
exec build/orvel "$@"
