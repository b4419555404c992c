// The students ORVEL knows: those of the promotion lists, then the names typed only in free lists.
import { normaliserComparaison } from '../commun/texte';
import { positionsListeLibre } from './effacement';
import { elevesListes, evaluations, lignesListeLibre, prefixeLibre, promotions, texte, type Donnees } from './donnees';

export interface EleveConnu {
  /** The student's id, or "nom:" and the normalised name for a name found only in free lists. */
  cle: string;
  nom: string;
  identifiants: string[];
  promotions: string[];
}

const collation = new Intl.Collator('fr');

export function elevesConnus(d: Donnees): EleveConnu[] {
  const connus: EleveConnu[] = [];
  const vus = new Set<string>();
  for (const p of promotions(d)) {
    for (const s of elevesListes(p)) {
      connus.push({ cle: s.id, nom: s.nom, identifiants: [s.id], promotions: [texte(p.nom)] });
      vus.add(normaliserComparaison(s.nom));
    }
  }
  for (const f of evaluations(d)) {
    for (const ligne of lignesListeLibre(f.eleves)) {
      const normalise = normaliserComparaison(ligne);
      if (!normalise || vus.has(normalise)) continue;
      vus.add(normalise);
      connus.push({ cle: 'nom:' + normalise, nom: ligne, identifiants: [], promotions: [] });
    }
  }
  return connus.sort((a, b) => collation.compare(a.nom, b.nom));
}

export function libelleEleve(e: EleveConnu): string {
  return e.promotions.length ? `${e.nom} (${e.promotions.join(', ')})` : `${e.nom} (liste saisie à la main)`;
}

/** The keys of an assessment's results that are this student's: their ids, then their free-list lines. */
export function clesResultats(e: EleveConnu, f: Record<string, unknown>): string[] {
  return [...e.identifiants, ...positionsListeLibre(f.eleves, normaliserComparaison(e.nom)).map((i) => prefixeLibre + i)];
}

/** Any known student: the panel shows when there is one, even with the students module off. */
export function unEleveConnu(d: Donnees): boolean {
  if (promotions(d).some((p) => elevesListes(p).length > 0)) return true;
  return evaluations(d).some((f) => lignesListeLibre(f.eleves).some((l) => normaliserComparaison(l) !== ''));
}
