// Erasing or anonymising whole promotions once their data are no longer to be kept.
import { estObjet } from '../commun/json';
import type { Entrees } from '../stockage/entrees';
import { resultatsOrphelins } from './conservation';
import { effacer } from './effacement';
import { elevesListes, estAnonyme, evaluations, lireDonneesPartagees, modifierCarte, prefixeAnonyme, prefixeLibre, promotions, texte, type Donnees, type Objet } from './donnees';

export type Traitement = 'effacer' | 'anonymiser';

export interface ChoixTraitement {
  promotions: ReadonlySet<string>;
  /** Probable repeaters whose data stay. */
  gardes: ReadonlySet<string>;
  orphelins: boolean;
}

const formeAnonyme = /^Élève anonyme (\d+)$/;

// An assessment of a treated promotion loses its free list: those names belong to no promotion.
function viderListeLibre(f: Objet): void {
  if (typeof f.eleves === 'string' && f.eleves !== '') f.eleves = '';
  const libre = (cle: string) => cle.startsWith(prefixeLibre);
  if (estObjet(f.res)) for (const cle of Object.keys(f.res)) if (libre(cle)) delete f.res[cle];
  if (Array.isArray(f.eleveIds) && f.eleveIds.some((x) => typeof x === 'string' && libre(x)))
    f.eleveIds = f.eleveIds.filter((x) => !(typeof x === 'string' && libre(x)));
  if (typeof f.eleveId === 'string' && libre(f.eleveId)) delete f.eleveId;
}

function anonymiser(d: Donnees, cochees: ReadonlySet<string>, concernes: ReadonlySet<string>): void {
  for (const p of promotions(d)) {
    if (!cochees.has(texte(p.id))) continue;
    const eleves = elevesListes(p);
    let numero = Math.max(0, ...eleves.map((s) => Number(formeAnonyme.exec(s.nom)?.[1] ?? 0)));
    let change = false;
    for (const s of eleves) {
      if (!concernes.has(s.id) || estAnonyme(s.nom)) continue;
      s.nom = prefixeAnonyme + ++numero;
      s.prenom = '';
      s.nomFam = s.nom;
      change = true;
    }
    if (change) p.eleves = eleves.map((s) => s.nom).filter(Boolean).join('\n');
  }
  for (const f of evaluations(d)) {
    if (!estObjet(f.res)) continue;
    for (const id of concernes) {
      const r = Object.hasOwn(f.res, id) ? f.res[id] : undefined;
      if (!estObjet(r)) continue;
      delete r.appr;
      delete r.obs;
    }
  }
}

/** The map after the treatment; the same map when nobody is concerned and no promotion is ticked. */
export function traiterPromotions(entrees: Entrees, choix: ChoixTraitement, traitement: Traitement): Entrees {
  const d = lireDonneesPartagees(entrees);
  const cochees = promotions(d).filter((p) => choix.promotions.has(texte(p.id)));
  const concernes = new Set<string>(cochees.flatMap((p) => elevesListes(p).map((s) => s.id)));
  if (choix.orphelins) for (const id of resultatsOrphelins(d)) concernes.add(id);
  for (const id of choix.gardes) concernes.delete(id);
  if (!concernes.size && !cochees.length) return entrees;

  const noms = new Set(cochees.map((p) => texte(p.nom)).filter(Boolean));
  const liee = (f: Objet) =>
    (typeof f.promoId === 'string' && choix.promotions.has(f.promoId)) ||
    (Array.isArray(f.classes) && f.classes.some((c) => typeof c === 'string' && noms.has(c)));

  return modifierCarte(entrees, (donnees) => {
    if (traitement === 'effacer') effacer(donnees, concernes);
    else anonymiser(donnees, choix.promotions, concernes);
    for (const f of evaluations(donnees)) if (liee(f)) viderListeLibre(f);
  });
}
