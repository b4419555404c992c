// How long students' data are kept: a promotion leaves on 1 July of its last year, and its
// students' data are kept one year more. Dates compare as year-month-day texts.
import { normaliserComparaison } from '../commun/texte';
import { elevesListes, estAnonyme, evaluations, promotions, texte, type Donnees, type Objet } from './donnees';
import { estObjet } from '../commun/json';

export const dureeParDefaut = 3;
export const jourDeSortie = '07-01';
export const anneesDeConservation = 1;
export const prefixeIdEleve = 's';

export interface Redoublant {
  id: string;
  nom: string;
  autrePromotion: string;
}

export interface LigneConservation {
  id: string;
  nom: string;
  /** Empty when the entry year is unknown. */
  sortie: string;
  echeance: string;
  eleves: number;
  redoublants: Redoublant[];
  echue: boolean;
}

function duree(diplomes: readonly Objet[], diplomeId: unknown): number {
  const n = diplomes.find((dip) => dip.id === diplomeId)?.duree;
  return typeof n === 'number' && Number.isInteger(n) && n > 0 ? n : dureeParDefaut;
}

const debutDe = (p: Objet): number | undefined => (typeof p.debut === 'number' && Number.isInteger(p.debut) ? p.debut : undefined);

/** One line per promotion that still holds an identifiable student, in the promotions' order. */
export function lignesConservation(d: Donnees, diplomes: readonly Objet[], aujourdhui: string): LigneConservation[] {
  const promos = promotions(d);
  // Each list's names normalised once: the repeater search looks them up, student by student.
  const noms = new Map(promos.map((q) => [q, new Set(elevesListes(q).map((x) => normaliserComparaison(x.nom)))]));
  const lignes: LigneConservation[] = [];
  for (const p of promos) {
    const id = texte(p.id);
    const identifiables = elevesListes(p).filter((s) => !estAnonyme(s.nom));
    if (!id || !identifiables.length) continue;
    const debut = debutDe(p);
    const fin = debut === undefined ? undefined : debut + duree(diplomes, p.diplomeId);
    const sortie = fin === undefined ? '' : `${fin}-${jourDeSortie}`;
    const echeance = fin === undefined ? '' : `${fin + anneesDeConservation}-${jourDeSortie}`;

    const redoublants: Redoublant[] = [];
    if (debut !== undefined) {
      for (const s of identifiables) {
        const nom = normaliserComparaison(s.nom);
        if (!nom) continue;
        const autre = promos.find((q) => q !== p && (debutDe(q) ?? -Infinity) > debut && noms.get(q)!.has(nom));
        if (autre) redoublants.push({ id: s.id, nom: s.nom, autrePromotion: texte(autre.nom) });
      }
    }
    lignes.push({
      id,
      nom: texte(p.nom),
      sortie,
      echeance,
      eleves: identifiables.length,
      redoublants,
      echue: echeance !== '' && aujourdhui >= echeance,
    });
  }
  return lignes;
}

/** The promotions the start-up notice counts: expired, with someone who is not a probable repeater. */
export function promotionsEchues(lignes: readonly LigneConservation[]): number {
  return lignes.filter((l) => l.echue && l.eleves > l.redoublants.length).length;
}

/** Student ids still in assessments that no promotion lists any more, sorted. */
export function resultatsOrphelins(d: Donnees): string[] {
  const listes = new Set<string>();
  for (const p of promotions(d)) {
    for (const s of Array.isArray(p.liste) ? p.liste : []) if (estObjet(s) && typeof s.id === 'string') listes.add(s.id);
  }
  const trouves = new Set<string>();
  const noter = (id: unknown) => {
    if (typeof id === 'string' && id.startsWith(prefixeIdEleve) && !listes.has(id)) trouves.add(id);
  };
  for (const f of evaluations(d)) {
    if (estObjet(f.res)) Object.keys(f.res).forEach(noter);
    if (Array.isArray(f.eleveIds)) f.eleveIds.forEach(noter);
    noter(f.eleveId);
  }
  return [...trouves].sort();
}
