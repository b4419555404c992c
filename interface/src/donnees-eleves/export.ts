// One student's data, as a file handed to the student or their family.
import { estObjet } from '../commun/json';
import { nomFichierVisible, replierEspaces } from '../commun/texte';
import type { Donnees } from './donnees';
import { texte } from './donnees';
import { clesResultats, type EleveConnu } from './eleves-connus';

export interface ExportEleve {
  format: 'orvel-donnees-eleve';
  version: 1;
  extraitLe: string;
  eleve: { nom: string; promotions: string[] };
  evaluations: { titre: string; semestre: string; classes: string[]; resultats: unknown }[];
}

/** Only saved assessments: the one being composed is not yet the teacher's word. */
export function exportEleve(d: Donnees, e: EleveConnu, extraitLe: string): ExportEleve {
  const lignes: ExportEleve['evaluations'] = [];
  for (const f of (d.fiches ?? []).filter(estObjet)) {
    const res = f.res;
    if (!estObjet(res)) continue;
    for (const cle of clesResultats(e, f)) {
      if (!Object.hasOwn(res, cle)) continue;
      lignes.push({
        titre: texte(f.titre),
        semestre: texte(f.semestre),
        classes: Array.isArray(f.classes) ? f.classes.filter((c): c is string => typeof c === 'string') : [],
        resultats: res[cle],
      });
    }
  }
  return {
    format: 'orvel-donnees-eleve',
    version: 1,
    extraitLe,
    eleve: { nom: e.nom, promotions: e.promotions },
    evaluations: lignes,
  };
}

export function texteExport(x: ExportEleve): string {
  return JSON.stringify(x, null, 2);
}

export function nomFichierExport(nom: string, date: string): string {
  const sur = replierEspaces(nomFichierVisible(nom).replace(/[\\/:*?"<>|]+/g, ' ')) || 'eleve';
  return `Données ORVEL - ${sur} - ${date}.json`;
}
