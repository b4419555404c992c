// Saved assessments are read as stored, without the repairs the wizard makes when it opens one: a
// lenient view gives the record operations the arrays they walk, whatever an older or damaged
// record holds, and leaves the stored record as it is.
import { estObjet, objets, tableau, texte } from '../commun/objets';
import type { Fiche, Groupe, Item } from '../evaluations/fiche';

export type { Fiche } from '../evaluations/fiche';
export type { EleveFiche } from '../evaluations/eleves';

/** The texts of a stored list, anything else left out. */
export const chaines = (v: unknown): string[] => tableau(v).filter((x): x is string => typeof x === 'string');

/** The lines a reading keeps: those with a code. */
export function itemsGardes(brut: Record<string, unknown>): Record<string, unknown>[] {
  return objets(brut.items).filter((i) => typeof i.code === 'string');
}

/** A shallow view of a stored record; its follow-up, restitution marks and results are the record's own. */
export function lue(brut: Record<string, unknown>): Fiche {
  const classes = Array.isArray(brut.classes) ? chaines(brut.classes) : texte(brut.classe).trim() ? [texte(brut.classe).trim()] : [];
  const items = itemsGardes(brut)
    .map((i) => ({ ...i, op: texte(i.op), ecs: chaines(i.ecs), livrables: chaines(i.livrables), libelle: texte(i.libelle) }) as unknown as Item);
  const ops = objets(brut.ops)
    .filter((g) => typeof g.id === 'string')
    .map((g) => ({ ...g, livrables: chaines(g.livrables), libelle: texte(g.libelle) }) as unknown as Groupe);
  return {
    ...brut,
    id: texte(brut.id),
    titre: texte(brut.titre),
    consignes: texte(brut.consignes),
    livrables: chaines(brut.livrables),
    semestre: texte(brut.semestre),
    classes,
    classe: texte(brut.classe),
    promoId: texte(brut.promoId),
    eleves: texte(brut.eleves),
    date: texte(brut.date),
    profs: chaines(brut.profs),
    prof: texte(brut.prof),
    niveaux: chaines(brut.niveaux),
    preset: texte(brut.preset),
    items,
    ops,
    res: (estObjet(brut.res) ? brut.res : {}) as Fiche['res'],
  } as Fiche;
}

export function titreOuSansTitre(f: { titre?: unknown }): string {
  return texte(f.titre) || 'Sans titre';
}
