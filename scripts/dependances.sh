#!/usr/bin/env bash
# Installs what ORVEL needs to build, run and test on Debian 12: Debian packages through apt-get
# when root (or with sudo), otherwise prints the exact command; then the interface's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

paquets=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libsodium-dev libargon2-dev
  nlohmann-json3-dev libgtest-dev googletest
  nodejs npm
  xvfb xauth x11-utils xdotool webkit2gtk-driver chromium fonts-dejavu-core
  python3-cryptography
  libreoffice-calc libreoffice-writer poppler-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-bad gstreamer1.0-nice iproute2 util-linux
  librsvg2-bin desktop-file-utils appstream dpkg-dev file minisign openssl
  locales
)

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
# node and npm may come from elsewhere than Debian; only their presence matters.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtres=()
  for p in "${manquants[@]}"; do [[ $p == nodejs || $p == npm ]] || filtres+=("$p"); done
  manquants=("${filtres[@]}")
fi

if ((${#manquants[@]})); then
  commande=(apt-get install -y --no-install-recommends "${manquants[@]}")
  if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >/dev/null
    "${commande[@]}"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -q >/dev/null
    sudo DEBIAN_FRONTEND=noninteractive "${commande[@]}"
  else
    echo "Paquets manquants. Installez-les avec :" >&2
    echo "  sudo apt-get update && sudo ${commande[*]}" >&2
    exit 1
  fi
fi

# The application speaks French whatever the session's locale: GTK's own texts need fr_FR.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8'; then
  generer=(sh -c "sed -i 's/^# *\\(fr_FR\\.UTF-8 UTF-8\\)/\\1/' /etc/locale.gen && locale-gen")
  if [[ $(id -u) -eq 0 ]]; then
    "${generer[@]}" >/dev/null
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo "${generer[@]}" >/dev/null
  else
    echo "Locale française absente (l'application restera en partie en anglais). Installez-la avec :" >&2
    echo "  sudo sed -i 's/^# *\(fr_FR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen && sudo locale-gen" >&2
  fi
fi

if [[ ! -d interface/node_modules ]] || [[ interface/package-lock.json -nt interface/node_modules/.package-lock.json ]]; then
  (cd interface && npm ci --no-audit --no-fund)
fi
if [[ ! -d tests/e2e/node_modules ]] || [[ tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund)
fi
