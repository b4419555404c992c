import { ecsOf } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import type { Fiche, Groupe, Item } from './fiche';

// A line is graded as one: a group of items ("op:" + group id) or a single item ("one:" + code).

export type Ligne = { op: Groupe; items: Item[] } | { op: null; items: [Item] };

export const PREFIXE_GROUPE = 'op:';
export const PREFIXE_SEULE = 'one:';
export const OP_A_FORMULER = '(compétence opérationnelle à formuler)';

/** Groups with at least one item first, in `ops` order; then items without group. */
export function lignesOf(f: Pick<Fiche, 'ops' | 'items'>): Ligne[] {
  const lignes: Ligne[] = [];
  for (const g of f.ops) {
    const items = f.items.filter((it) => it.op === g.id);
    if (items.length) lignes.push({ op: g, items });
  }
  // An item whose group no longer exists belongs to no line.
  for (const it of f.items) if (!it.op) lignes.push({ op: null, items: [it] });
  return lignes;
}

export function ligKey(l: Ligne): string {
  return l.op ? PREFIXE_GROUPE + l.op.id : PREFIXE_SEULE + l.items[0].code;
}

export function cleItem(it: Pick<Item, 'op' | 'code'>): string {
  return it.op ? PREFIXE_GROUPE + it.op : PREFIXE_SEULE + it.code;
}

export function libelleRef(REF: RefProjete, code: string): string {
  return REF.competences.find((k) => k.code === code)?.libelle ?? '';
}

export function ligTitre(l: Ligne, REF: RefProjete): { code: string; lib: string; op: boolean } {
  if (l.op) return { code: l.items.map((it) => it.code).join(' + '), lib: l.op.libelle || OP_A_FORMULER, op: true };
  const it = l.items[0];
  return { code: it.code, lib: it.libelle || libelleRef(REF, it.code), op: false };
}

/** The courses through which a competency is assessed in a semester, narrowed to the chosen ones when any match. */
export function itemEcs(REF: RefProjete, code: string, sem: string, ecCodes: readonly string[]): string[] | null {
  const comp = REF.competences.find((k) => k.code === code);
  if (!comp) return null;
  const tous = ecsOf(comp, sem).map((e) => e.ec);
  const choisis = tous.filter((c) => ecCodes.includes(c));
  return choisis.length ? choisis : tous;
}

export function syncItemEcs(f: Fiche, REF: RefProjete): void {
  for (const it of f.items) it.ecs = itemEcs(REF, it.code, f.semestre, f.ecCodes) ?? [];
}

export function setSemestre(f: Fiche, sem: string, REF: RefProjete): void {
  f.semestre = sem;
  syncItemEcs(f, REF);
}

/** A line is formulated when its own wording is set. */
export function estFormulee(l: Ligne): boolean {
  return l.op ? l.op.libelle.trim() !== '' : l.items[0].libelle.trim() !== '';
}
