import { texte } from '../commun/objets';
import { sansAccents } from '../../../src/commun/texte';
import type { Promo } from '../etablissement/types';
import { ecsOf } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import { fmtDLong, STATUTS, evalueeF, statutOf, type ContexteSuivi } from '../suivi/statut';
import { lue } from '../suivi/fiche-lue';
import { estRempli } from './eleves';
import { SANS_TITRE, type Fiche, type Item } from './fiche';
import { cleItem } from './lignes';

// Which competencies of the semester the promotions' other assessments already cover.

export type EtatCouverture = 'todo' | 'autre' | 'prevue' | 'part' | 'ok';

export interface Couverture {
  etat: EtatCouverture;
  /** "À évaluer", "Vue au S1", "En cours · 3/20"… */
  libelle: string;
  /** The semester assessments' titles, each with its creation date. */
  titres: string;
}

type CompProjetee = RefProjete['competences'][number];

/** Null when no chosen name matches a promotion. */
export function pickProgress(
  F: Fiche,
  comps: readonly CompProjetee[],
  fiches: readonly Record<string, unknown>[],
  promos: readonly Promo[],
  ctx: ContexteSuivi,
): Map<string, Couverture> | null {
  const miennes = promos.filter((p) => F.classes.includes(p.nom));
  if (!miennes.length) return null;
  const noms = new Set(miennes.map((p) => p.nom));
  const ids = new Set(miennes.map((p) => p.id));
  const eleves = new Set(miennes.flatMap((p) => p.liste.map((s) => s.id)));
  const autres = fiches.filter(
    (f) =>
      f.id !== F.id &&
      ((Array.isArray(f.classes) && f.classes.some((n) => noms.has(n))) || ids.has(texte(f.promoId))),
  );
  const S = F.semestre;
  const carte = new Map<string, Couverture>();
  for (const k of comps) {
    const couvrantes = autres.filter((f) => itemDe(f, k.code));
    const duSemestre = couvrantes.filter((f) => f.semestre === S);
    let etat: EtatCouverture;
    let libelle: string;
    if (duSemestre.length) {
      const vus = new Set<string>();
      for (const f of duSemestre) {
        const cle = cleItem(itemDe(f, k.code)!);
        for (const [id, r] of Object.entries((f.res ?? {}) as Record<string, unknown>))
          if (eleves.has(id) && estRempli(r as { n?: unknown }, cle)) vus.add(id);
      }
      if (!duSemestre.some((f) => evalueeF(lue(f), ctx))) {
        etat = 'prevue';
        libelle = 'Prévue · ' + STATUTS[statutOf(lue(duSemestre[0]!), ctx)].label.toLowerCase();
      } else if (ctx.eleves && eleves.size > 0 && vus.size < eleves.size) {
        etat = 'part';
        libelle = `En cours · ${vus.size}/${eleves.size}`;
      } else {
        etat = 'ok';
        libelle = 'Évaluée';
      }
    } else if (couvrantes.length) {
      etat = 'autre';
      libelle = 'Vue au ' + [...new Set(couvrantes.map((f) => texte(f.semestre)))].join(', ');
    } else {
      etat = 'todo';
      libelle = 'À évaluer';
    }
    const titres = duSemestre.map((f) => `${texte(f.titre) || SANS_TITRE} (${fmtDLong(texte(f.date))})`).join(' · ');
    carte.set(k.code, { etat, libelle, titres });
  }
  return carte;
}

function itemDe(f: Record<string, unknown>, code: string): Item | undefined {
  return Array.isArray(f.items) ? (f.items as Item[]).find((it) => it && it.code === code) : undefined;
}

/** A competency with no assessment of this semester is still to assess. */
export const aEvaluer = (c: Couverture | undefined) => !c || c.etat === 'todo' || c.etat === 'autre';

/** The competencies of the semester, narrowed to the scope courses unless widened; chosen ones stay. */
export function competencesListees(REF: RefProjete, F: Fiche, portee: readonly string[], elargi: boolean): CompProjetee[] {
  const S = F.semestre;
  const duSemestre = REF.competences.filter((k) => ecsOf(k, S).length > 0);
  if (!portee.length || elargi) return duSemestre;
  const choisis = new Set(F.items.map((it) => it.code));
  return duSemestre.filter((k) => choisis.has(k.code) || ecsOf(k, S).some((e) => portee.includes(e.ec)));
}

/** Search: in the code, the wording and the block's name, without case or accents. */
export function correspond(recherche: string, code: string, libelle: string, bloc: string): boolean {
  const q = sansAccents(recherche.trim());
  return !q || sansAccents(`${code} ${libelle} ${bloc}`).includes(q);
}
