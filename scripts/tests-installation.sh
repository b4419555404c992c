#!/usr/bin/env bash
# The installation as a teacher's computer gets it: the Debian package's files and dependencies,
# the menu entry and AppStream validators, `make install` into a staging root, and the installed
# program launched once under Xvfb. Expects `make host` to have run.
set -euo pipefail
cd "$(dirname "$0")/.."

identifiant=fr.orvel.app
version=$(sed -n 's/^project(orvel VERSION \([0-9.]*\).*/\1/p' host/CMakeLists.txt)
paquet=build/orvel_${version}_amd64.deb
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

echec() {
  echo "installation : $*" >&2
  exit 1
}

fichiers_installes() {  # the files the install rules give under a prefix, sorted
  local prefixe=$1
  printf '%s\n' "$prefixe/bin/orvel" \
    "$prefixe/share/applications/$identifiant.desktop" \
    "$prefixe/share/metainfo/$identifiant.metainfo.xml" \
    "$prefixe/share/icons/hicolor/scalable/apps/$identifiant.svg"
  for taille in 16 24 32 48 64 128 256 512; do
    echo "$prefixe/share/icons/hicolor/${taille}x${taille}/apps/$identifiant.png"
  done
}

# The package: its files, owned by root, and its dependency fields.
rm -f "$paquet"
cmake --build build/host --target package >"$travail/cpack.log" 2>&1 || { cat "$travail/cpack.log"; echec "cpack a échoué"; }
[[ -f $paquet ]] || echec "$paquet absent"
diff <({ fichiers_installes ./usr; echo ./usr/share/orvel/installe-par-paquet; } | sort) \
  <(dpkg-deb -c "$paquet" | awk '$6 !~ /\/$/ {print $6}' | sort) || echec "fichiers du paquet inattendus"
dpkg-deb -c "$paquet" | awk '$2 != "root/root" {exit 1}' || echec "des fichiers du paquet n'appartiennent pas à root"
[[ $(dpkg-deb -f "$paquet" Package) == orvel ]] || echec "nom du paquet"
[[ $(dpkg-deb -f "$paquet" Version) == "$version" ]] || echec "version du paquet"
[[ $(dpkg-deb -f "$paquet" Architecture) == amd64 ]] || echec "architecture du paquet"
dependances=$(dpkg-deb -f "$paquet" Depends)
noms=$(tr ',|' '\n\n' <<<"$dependances" | awk '{print $1}')
for attendu in libwebkit2gtk-4.1-0 libgtk-3-0 libsodium23 libargon2-1 libgstreamer1.0-0 libstdc++6 \
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-good gstreamer1.0-nice; do
  grep -qxF "$attendu" <<<"$noms" || echec "dépendance $attendu absente de : $dependances"
done
dpkg-deb -x "$paquet" "$travail/paquet"
file -b "$travail/paquet/usr/bin/orvel" | grep -q ', stripped' || echec "l'exécutable du paquet n'est pas allégé"

# What the package ships passes the validators, the desktop entry and the AppStream tree together.
desktop-file-validate "$travail/paquet/usr/share/applications/$identifiant.desktop" || echec "entrée de menu invalide"
appstreamcli validate --no-net --pedantic "$travail/paquet/usr/share/metainfo/$identifiant.metainfo.xml" ||
  echec "métadonnées AppStream invalides"
appstreamcli validate-tree --no-net "$travail/paquet" >"$travail/arbre.log" 2>&1 ||
  { cat "$travail/arbre.log"; echec "arbre AppStream invalide"; }

# `make install` into a staging root; the package's marker is not part of it.
DESTDIR="$travail/racine" cmake --install build/host --prefix /usr/local >/dev/null
diff <(fichiers_installes "$travail/racine/usr/local" | sort) <(find "$travail/racine" -type f | sort) ||
  echec "fichiers installés inattendus"

# The installed program opens its window, titled, grouped under its menu entry, with the theme's
# icon; the build tree's program, with no installed theme, falls back to the embedded icon.
lancer() {  # XDG_DATA_DIRS, executable; sets tailles_icones
  local donnees_systeme=$1 programme=$2 donnees pid fenetre=
  donnees=$(mktemp -d -p "$travail")
  XDG_DATA_HOME=$donnees XDG_DATA_DIRS=$donnees_systeme GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$programme" \
    >"$donnees/sortie.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    fenetre=$(xdotool search --all --pid "$pid" --name "^ORVEL $version\$" 2>/dev/null | head -1) || true
    [[ -n $fenetre ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$donnees/sortie.log" "$travail/xvfb.log"; echec "$programme s'est arrêté (DISPLAY=$DISPLAY)"; }
    sleep 0.1
  done
  [[ -n $fenetre ]] || { kill "$pid"; echec "$programme : aucune fenêtre « ORVEL $version »"; }
  local classe icones=
  classe=$(xprop -id "$fenetre" WM_CLASS)
  for _ in $(seq 1 50); do  # the icon follows the title by a moment
    icones=$(xprop -id "$fenetre" _NET_WM_ICON | { grep -o 'Icon ([0-9]* x [0-9]*)' || true; } |
      tr -dc '0-9 \n' | awk '{print $1}' | sort -n | xargs)
    [[ -n $icones ]] && break
    sleep 0.1
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [[ $classe == *"\"$identifiant\", \"$identifiant\""* ]] || echec "$programme : classe de fenêtre $classe"
  [[ -n $icones ]] || echec "$programme : fenêtre sans icône"
  tailles_icones=$icones
}
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$travail/affichage" 2>"$travail/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$travail"' EXIT
# The number is whole once its line has ended.
for _ in $(seq 1 100); do [[ $(wc -l <"$travail/affichage") -ge 1 ]] && break; sleep 0.1; done
[[ $(wc -l <"$travail/affichage") -ge 1 ]] || echec "Xvfb ne démarre pas"
export DISPLAY=":$(head -1 "$travail/affichage")"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { cat "$travail/xvfb.log"; echec "l'affichage $DISPLAY ne répond pas"; }
lancer "$travail/racine/usr/local/share:/usr/share" "$travail/racine/usr/local/bin/orvel"
icones_theme=$tailles_icones
mkdir "$travail/sans-theme"
lancer "$travail/sans-theme" "$PWD/build/orvel"
# GTK picks among the theme's eight sizes, which the embedded pair cannot give.
[[ $icones_theme != "$tailles_icones" ]] || echec "icône du thème non utilisée (tailles « $icones_theme »)"
echo "installation : paquet $paquet, entrée de menu, AppStream, installation et lancement vérifiés"
