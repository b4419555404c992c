import { migPromoCohorte } from '../../chargement/promotions';
import { anneeScolaire, asStart } from '../../etablissement/annee-scolaire';
import { composerNom, lignesNoms, nouvellePersonne, type Personne } from '../../etablissement/personnes';
import { promoNomAuto } from '../../etablissement/promotions';
import type { Promo } from '../../etablissement/types';
import { newId, uid } from '../../etat/identifiants';
import type { Etat } from '../../etat/etat';
import { dipLabel, diplomeDe } from '../../referentiel/nommage';

// Promotions and their students. A student keeps its id through renames and moves: results entered
// under that id stay attached to it.

/** Every promotion brought up to date; stored when that changed one, so that the next start agrees. */
export function migrerPromos(etat: Etat): Promo[] {
  const annee = etat.anneeCourante();
  etat.promotions.modifierSi((promos) => {
    const avant = JSON.stringify(promos);
    for (const p of promos) migPromoCohorte(etat.DATA, p as unknown as Record<string, unknown>, annee);
    return JSON.stringify(promos) !== avant;
  });
  return etat.promos;
}

/** By the position of their diploma-mention, then the most recent start first. */
export function promosTriees(etat: Etat): Promo[] {
  const rang = (p: Promo) => etat.DATA.diplomes.findIndex((d) => d.id === p.diplomeId);
  return migrerPromos(etat).slice().sort((a, b) => rang(a) - rang(b) || b.debut - a.debut);
}

function rafraichir(etat: Etat, p: Promo): void {
  p.nom = promoNomAuto(etat.DATA, p);
  p.eleves = p.liste.map((s) => s.nom).join('\n');
}

export function nouvellePromo(etat: Etat): Promo {
  const debut = asStart(anneeScolaire(null, etat.aujourdhui()))!;
  const pris = new Set(etat.promos.map((p) => p.id));
  const p: Promo = { id: uid((id) => pris.has(id)), nom: '', debut, diplomeId: etat.DATA.activeDiplome, eleves: '', liste: [] };
  rafraichir(etat, p);
  etat.promotions.modifier((promos) => promos.push(p));
  return p;
}

export function changerDiplomePromo(etat: Etat, p: Promo, diplomeId: string): void {
  if (!etat.DATA.diplomes.some((d) => d.id === diplomeId)) return;
  etat.promotions.modifier(() => {
    p.diplomeId = diplomeId;
    rafraichir(etat, p);
  });
}

/** A value that does not read as a non-zero integer is ignored; returns whether it was taken. */
export function fixerDebut(etat: Etat, p: Promo, saisie: string): boolean {
  const t = String(saisie ?? '').trim();
  const n = /^-?\d+$/.test(t) ? Number(t) : NaN;
  if (!Number.isSafeInteger(n) || n === 0) return false;
  etat.promotions.modifier(() => {
    p.debut = n;
    rafraichir(etat, p);
  });
  return true;
}

export function supprimerPromo(etat: Etat, p: Promo): void {
  const i = etat.promos.indexOf(p);
  if (i < 0) return;
  etat.promotions.modifier((promos) => {
    promos.splice(i, 1);
    if (etat.F.promoId === p.id) {
      etat.brouillon.modifier((F) => {
        F.promoId = '';
      });
    }
  });
}

export function modifierEleve(etat: Etat, p: Promo, s: Personne, champ: 'prenom' | 'nomFam', valeur: string): void {
  etat.promotions.modifier(() => {
    s[champ] = valeur;
    s.nom = composerNom(s.prenom, s.nomFam);
    rafraichir(etat, p);
  });
}

/** Student ids in use anywhere, so that a new one is never given twice. */
function idsEleves(etat: Etat): Set<string> {
  return new Set(etat.promos.flatMap((p) => p.liste.map((s) => s.id)));
}

/** One new student per non-empty line, in order; returns how many. */
export function ajouterEleves(etat: Etat, p: Promo, saisie: string): number {
  const lignes = lignesNoms(saisie);
  if (!lignes.length) return 0;
  const pris = idsEleves(etat);
  etat.promotions.modifier(() => {
    for (const ligne of lignes) {
      let id = newId('s');
      while (pris.has(id)) id = newId('s');
      pris.add(id);
      p.liste.push(nouvellePersonne(id, ligne));
    }
    rafraichir(etat, p);
  });
  return lignes.length;
}

export function retirerEleve(etat: Etat, p: Promo, s: Personne): void {
  const i = p.liste.indexOf(s);
  if (i < 0) return;
  etat.promotions.modifier(() => {
    p.liste.splice(i, 1);
    rafraichir(etat, p);
  });
}

/** Moves a student, same id, to the end of another promotion; returns the message, or null when nothing moved. */
export function deplacerEleve(etat: Etat, source: Promo, s: Personne, cibleId: string): string | null {
  const cible = etat.promos.find((p) => p.id === cibleId);
  const i = source.liste.indexOf(s);
  if (!cible || cible === source || i < 0) return null;
  etat.promotions.modifier(() => {
    source.liste.splice(i, 1);
    cible.liste.push(s);
    rafraichir(etat, source);
    rafraichir(etat, cible);
  });
  const autre = cible.diplomeId !== source.diplomeId ? ` (${dipLabel(diplomeDe(etat.DATA, cible.diplomeId))})` : '';
  return `${s.nom} → ${cible.nom || 'promotion'}${autre}`;
}
