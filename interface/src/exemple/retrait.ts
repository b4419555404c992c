// What the example changed, and how to take it back out while keeping what the teacher made.
import { jsonCanonique } from '../commun/json-canonique';
import { estObjet, lireJson } from '../commun/json';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { cleFiches, cleJournal, ecrireJournal, lireJournal } from '../stockage/journal';

export const cleExemple = 'orvel.exemple';
const clePromos = 'dnmade.promos';
const prefixe = 'dnmade.';

export interface InstantanesExemple {
  avant: Record<string, string>;
  apres: Record<string, string>;
}

export interface BilanRetrait {
  evaluationsRetirees: number;
  promotionsRetirees: number;
  promotionsGardees: number;
  etablissementConserve: boolean;
}

function chaines(v: unknown): Record<string, string> | null {
  if (!estObjet(v)) return null;
  const r: Record<string, string> = Object.create(null);
  for (const [k, x] of Object.entries(v)) if (typeof x === 'string') r[k] = x;
  return r;
}

export function lireExemple(texte: string | undefined): InstantanesExemple | null {
  const v = lireJson(texte);
  if (!estObjet(v)) return null;
  const avant = chaines(v.avant);
  const apres = chaines(v.apres);
  return avant && apres ? { avant, apres } : null;
}

/** The "dnmade." entries of a map. */
export function entreesDomaine(entrees: Entrees): Record<string, string> {
  const r: Record<string, string> = Object.create(null);
  for (const [k, v] of Object.entries(entrees)) if (k.startsWith(prefixe) && typeof v === 'string') r[k] = v;
  return r;
}

type Rec = Record<string, unknown>;
const liste = (texte: string | undefined): unknown[] => {
  const v = lireJson(texte);
  return Array.isArray(v) ? v : [];
};
const idDe = (x: unknown): string | undefined => (estObjet(x) && typeof x.id === 'string' ? x.id : undefined);

/**
 * The record after a loading. The state before the first loading is kept; what the teacher made or
 * changed between two loadings joins it, so that a removal keeps it too.
 */
export function enregistrerChargement(precedent: InstantanesExemple | null, avantClic: Entrees, apresClic: Entrees): InstantanesExemple {
  const apres = entreesDomaine(apresClic);
  if (!precedent) return { avant: entreesDomaine(avantClic), apres };
  const avant: Record<string, string> = Object.assign(Object.create(null), precedent.avant);
  const courant = entreesDomaine(avantClic);
  for (const cle of new Set([...Object.keys(courant), ...Object.keys(precedent.apres)])) {
    if (courant[cle] === precedent.apres[cle]) continue;
    if (cle === cleFiches || cle === clePromos) avant[cle] = fusionnerListe(precedent.avant[cle], precedent.apres[cle], courant[cle]);
    else if (courant[cle] === undefined) delete avant[cle];
    else avant[cle] = courant[cle];
  }
  return { avant, apres };
}

// Records made since the last loading join the earlier state; a record changed since takes its new form there.
function fusionnerListe(avantTexte: string | undefined, apresTexte: string | undefined, courantTexte: string | undefined): string {
  const avant = liste(avantTexte);
  const apres = new Map(liste(apresTexte).map((x) => [idDe(x), jsonCanonique(x)] as const));
  for (const x of liste(courantTexte)) {
    const id = idDe(x);
    if (id === undefined) continue;
    const connu = apres.get(id);
    if (connu === jsonCanonique(x)) continue;
    const i = avant.findIndex((y) => idDe(y) === id);
    if (i >= 0) avant[i] = x;
    else if (connu === undefined) avant.push(x);
  }
  return JSON.stringify(avant);
}

/** The map without the example, and what that changes. */
export function calculerRetrait(entrees: Entrees, ex: InstantanesExemple): { entrees: Entrees; bilan: BilanRetrait } {
  const nouvelle = entreesDe(Object.entries(entrees));
  delete nouvelle[cleExemple];
  const bilan: BilanRetrait = { evaluationsRetirees: 0, promotionsRetirees: 0, promotionsGardees: 0, etablissementConserve: false };

  const idsAvant = new Set(liste(ex.avant[cleFiches]).map(idDe));
  const exemples = new Set(liste(ex.apres[cleFiches]).map(idDe).filter((id): id is string => id !== undefined && !idsAvant.has(id)));
  const fiches = liste(entrees[cleFiches]);
  const restantes = fiches.filter((f) => !exemples.has(idDe(f)!));
  bilan.evaluationsRetirees = fiches.length - restantes.length;
  if (bilan.evaluationsRetirees) nouvelle[cleFiches] = JSON.stringify(restantes);

  const rattaches = new Set<string>();
  for (const f of restantes) {
    if (!estObjet(f)) continue;
    if (typeof f.promoId === 'string') rattaches.add(f.promoId);
    if (Array.isArray(f.classes)) for (const c of f.classes) if (typeof c === 'string') rattaches.add(c);
  }
  const promosAvant = new Map(liste(ex.avant[clePromos]).map((p) => [idDe(p), p] as const));
  const promosApres = new Map(liste(ex.apres[clePromos]).map((p) => [idDe(p), p] as const));
  const promos: unknown[] = [];
  let promosChangees = false;
  for (const p of liste(entrees[clePromos])) {
    const id = idDe(p);
    if (id === undefined || !promosApres.has(id)) {
      promos.push(p);
      continue;
    }
    if (!promosAvant.has(id)) {
      const nom = (p as Rec).nom;
      if (rattaches.has(id) || (typeof nom === 'string' && rattaches.has(nom))) {
        bilan.promotionsGardees++;
        promos.push(p);
      } else {
        bilan.promotionsRetirees++;
        promosChangees = true;
      }
      continue;
    }
    if (jsonCanonique(p) === jsonCanonique(promosApres.get(id))) {
      promos.push(promosAvant.get(id));
      promosChangees ||= jsonCanonique(p) !== jsonCanonique(promosAvant.get(id));
    } else promos.push(p);
  }
  if (promosChangees) nouvelle[clePromos] = JSON.stringify(promos);

  for (const cle of new Set([...Object.keys(ex.avant), ...Object.keys(ex.apres)])) {
    if (cle === cleFiches || cle === clePromos || ex.avant[cle] === ex.apres[cle]) continue;
    if (entrees[cle] !== ex.apres[cle]) {
      bilan.etablissementConserve = true;
      continue;
    }
    const avant = ex.avant[cle];
    if (avant === undefined) delete nouvelle[cle];
    else nouvelle[cle] = avant;
  }

  if (exemples.size && entrees[cleJournal] !== undefined) {
    const journal = lireJournal(entrees[cleJournal]);
    for (const id of exemples) journal.delete(id);
    nouvelle[cleJournal] = ecrireJournal(journal);
  }
  return { entrees: nouvelle, bilan };
}

export function textesBilan(b: BilanRetrait): string[] {
  return [
    `${b.evaluationsRetirees} évaluation(s) d'exemple et ${b.promotionsRetirees} promotion(s) d'exemple seront retirées.`,
    'Tout ce que vous avez créé vous-même est conservé.',
    ...(b.promotionsGardees > 0 ? [`${b.promotionsGardees} promotion(s) d'exemple sont gardées, car vos évaluations s'y rattachent.`] : []),
    b.etablissementConserve
      ? "Vous avez modifié l'établissement ou le référentiel depuis : ceux de l'exemple restent en place, à ajuster à la main."
      : "L'établissement et le référentiel reviennent à leur état d'avant l'exemple.",
  ];
}
