import { migPromoCohorte } from '../../chargement/promotions';
import { anneeScolaire, asStart } from '../../etablissement/annee-scolaire';
import { composerNom, lignesNoms, nouvellePersonne, separerPrenomNom, type Personne } from '../../etablissement/personnes';
import { promoNomAuto } from '../../etablissement/promotions';
import { analyserCollage, anneeDebutLibre, lireAnneeDebut, type Collage } from '../../etablissement/saisies';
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

/** The names borne by the other promotions. */
function nomsPris(etat: Etat, sauf?: Promo): Set<string> {
  return new Set(etat.promos.filter((p) => p !== sauf).map((p) => promoNomAuto(etat.DATA, p)));
}

const nomDejaPris = (nom: string) => `« ${nom} » est déjà le nom d'une autre promotion : choisissez une autre année de début ou une autre mention.`;

/**
 * A promotion of the active mention starting this school year or, when a promotion already bears
 * that name, the latest earlier year still free; null when every year is taken.
 */
export function nouvellePromo(etat: Etat): Promo | null {
  const diplomeId = etat.DATA.activeDiplome;
  const debut = anneeDebutLibre(asStart(anneeScolaire(null, etat.aujourdhui()))!, (d) => promoNomAuto(etat.DATA, { diplomeId, debut: d }), nomsPris(etat));
  if (debut === null) return null;
  const pris = new Set(etat.promos.map((p) => p.id));
  const p: Promo = { id: uid((id) => pris.has(id)), nom: '', debut, diplomeId, eleves: '', liste: [] };
  rafraichir(etat, p);
  etat.promotions.modifier((promos) => promos.push(p));
  return p;
}

/** Null when done, else why it was refused (a name another promotion bears). */
export function changerDiplomePromo(etat: Etat, p: Promo, diplomeId: string): string | null {
  if (!etat.DATA.diplomes.some((d) => d.id === diplomeId) || p.diplomeId === diplomeId) return null;
  const nom = promoNomAuto(etat.DATA, { diplomeId, debut: p.debut });
  if (nomsPris(etat, p).has(nom)) return nomDejaPris(nom);
  etat.promotions.modifier(() => {
    p.diplomeId = diplomeId;
    rafraichir(etat, p);
  });
  return null;
}

/** Null when the start year was taken, else why it was refused. */
export function fixerDebut(etat: Etat, p: Promo, saisie: string): string | null {
  const lu = lireAnneeDebut(saisie);
  if ('erreur' in lu) return lu.erreur;
  if (lu.annee === p.debut) return null;
  const nom = promoNomAuto(etat.DATA, { diplomeId: p.diplomeId, debut: lu.annee });
  if (nomsPris(etat, p).has(nom)) return nomDejaPris(nom);
  etat.promotions.modifier(() => {
    p.debut = lu.annee;
    rafraichir(etat, p);
  });
  return null;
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

/**
 * One new student per pasted line, in order, except a first line of column titles, lines with
 * nothing visible, names too long and, unless `forcer`, names already in the promotion; returns
 * how the lines went.
 */
export function ajouterEleves(etat: Etat, p: Promo, saisie: string, forcer = false): Collage {
  const collage = analyserCollage(lignesNoms(saisie), separerPrenomNom, p.liste.map((s) => s.nom), forcer);
  if (!collage.lignes.length) return collage;
  const pris = idsEleves(etat);
  etat.promotions.modifier(() => {
    for (const ligne of collage.lignes) {
      let id = newId('s');
      while (pris.has(id)) id = newId('s');
      pris.add(id);
      p.liste.push(nouvellePersonne(id, ligne));
    }
    rafraichir(etat, p);
  });
  return collage;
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
