import { uid } from '../etat/identifiants';
import type { Fiche, Groupe, Item } from './fiche';
import { PREFIXE_GROUPE, PREFIXE_SEULE } from './lignes';

// Grouping competencies into operational competencies, and the deliverables of each line.
// Every operation changes the record in place; the caller writes the draft.

const union = (a: readonly string[], b: readonly string[]) => [...new Set([...a, ...b])];

function nouveauGroupe(f: Fiche, libelle = '', critere = '', livrables: string[] = []): Groupe {
  const g: Groupe = { id: uid((id) => f.ops.some((o) => o.id === id)), libelle, livrables };
  // The older wording field is carried only when it holds something: a reopened record drops it empty.
  if (critere) g.critere = critere;
  f.ops.push(g);
  return g;
}

/** Groups of one item are dissolved into it, empty groups removed. */
export function cleanOps(f: Fiche): void {
  f.ops = f.ops.filter((g) => {
    const items = f.items.filter((it) => it.op === g.id);
    if (items.length >= 2) return true;
    const seul = items[0];
    if (seul) {
      seul.livrables = union(seul.livrables, g.livrables);
      if (!seul.libelle.trim() && g.libelle.trim()) seul.libelle = g.libelle;
      seul.op = '';
    }
    return false;
  });
}

function parCle(f: Fiche, cle: string): { groupe?: Groupe; item?: Item } {
  if (cle.startsWith(PREFIXE_GROUPE)) {
    const id = cle.slice(PREFIXE_GROUPE.length);
    return { groupe: f.ops.find((g) => g.id === id) };
  }
  if (cle.startsWith(PREFIXE_SEULE)) {
    const code = cle.slice(PREFIXE_SEULE.length);
    return { item: f.items.find((it) => it.code === code && !it.op) };
  }
  return {};
}

/** Drops a competency onto a line: it joins the group, or makes a group with the single item. */
export function attachTo(f: Fiche, cle: string, code: string): boolean {
  const it = f.items.find((x) => x.code === code);
  if (!it) return false;
  const { groupe, item: cible } = parCle(f, cle);
  if (groupe) {
    if (it.op === groupe.id) return false;
    it.op = groupe.id;
    groupe.livrables = union(groupe.livrables, it.livrables);
  } else if (cible && cible !== it) {
    // The target's wording names the new group; the moved item's is not carried over.
    const g = nouveauGroupe(f, cible.libelle, cible.critere ?? '', union(cible.livrables, it.livrables));
    cible.op = g.id;
    it.op = g.id;
  } else return false;
  cleanOps(f);
  return true;
}

export function detachCode(f: Fiche, code: string): boolean {
  const it = f.items.find((x) => x.code === code);
  const g = it?.op ? f.ops.find((o) => o.id === it.op) : undefined;
  if (!it || !it.op) return false;
  it.livrables = union(it.livrables, g?.livrables ?? []);
  it.op = '';
  cleanOps(f);
  return true;
}

/** Links the checked lines, in the order they were checked; returns the surviving group. */
export function linkSelection(f: Fiche, cles: readonly string[]): Groupe | null {
  if (cles.length < 2) return null;
  const cibles = cles.map((c) => parCle(f, c));
  const groupes = cibles.map((c) => c.groupe).filter((g): g is Groupe => !!g);
  const singles = cibles.map((c) => c.item).filter((i): i is Item => !!i);
  let g: Groupe;
  if (groupes.length) {
    g = groupes[0]!;
    // The other groups' wording and deliverables are dropped with them.
    for (const autre of groupes.slice(1)) {
      for (const it of f.items) if (it.op === autre.id) it.op = g.id;
      f.ops = f.ops.filter((o) => o !== autre);
    }
  } else {
    if (singles.length < 2) return null;
    g = nouveauGroupe(f);
  }
  for (const it of singles) {
    it.op = g.id;
    g.livrables = union(g.livrables, it.livrables);
    if (!g.libelle && it.libelle) g.libelle = it.libelle;
  }
  return g;
}

/** "Délier": the items leave the group with its deliverables, not with its wording. */
export function delier(f: Fiche, groupeId: string): boolean {
  const g = f.ops.find((o) => o.id === groupeId);
  if (!g) return false;
  for (const it of f.items)
    if (it.op === g.id) {
      it.livrables = union(it.livrables, g.livrables);
      it.op = '';
    }
  f.ops = f.ops.filter((o) => o !== g);
  return true;
}

function livrablesDeLigne(f: Fiche, cle: string): { livrables: string[] } | undefined {
  const { groupe, item } = parCle(f, cle);
  return groupe ?? item;
}

export function addLivrTo(f: Fiche, cle: string, nom: string): boolean {
  const ligne = livrablesDeLigne(f, cle);
  if (!ligne || !f.livrables.includes(nom) || ligne.livrables.includes(nom)) return false;
  ligne.livrables.push(nom);
  return true;
}

export function removeLivrFrom(f: Fiche, cle: string, nom: string): boolean {
  const ligne = livrablesDeLigne(f, cle);
  if (!ligne || !ligne.livrables.includes(nom)) return false;
  ligne.livrables = ligne.livrables.filter((l) => l !== nom);
  return true;
}

/** A deliverable leaves the assessment, and so every line. */
export function retirerLivrable(f: Fiche, nom: string): void {
  f.livrables = f.livrables.filter((l) => l !== nom);
  for (const x of [...f.ops, ...f.items]) x.livrables = x.livrables.filter((l) => l !== nom);
}

export function ajouterLivrable(f: Fiche, nom: string): boolean {
  if (!nom || f.livrables.includes(nom)) return false;
  f.livrables.push(nom);
  return true;
}
