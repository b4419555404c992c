import { estObjet, texte } from '../commun/objets';
import { newId } from '../etat/identifiants';
import { asStart } from '../etablissement/annee-scolaire';
import { completerPersonne, lignesNoms, nouvellePersonne, type Personne } from '../etablissement/personnes';
import { promoNomAuto } from '../etablissement/promotions';
import type { Donnees } from '../referentiel/types';

type PromoLue = Record<string, unknown>;

/** Students from the legacy text when there is no list; names completed; the text kept equal to the list. */
export function migPromo(p: PromoLue): void {
  if (!Array.isArray(p.liste)) p.liste = lignesNoms(texte(p.eleves)).map((l) => nouvellePersonne(newId('s'), l));
  const liste = (p.liste as unknown[]).filter(estObjet).map((e) => {
    const s = completerPersonne(e) as Personne;
    if (typeof s.id !== 'string' || s.id === '') s.id = newId('s');
    return s;
  });
  p.liste = liste;
  p.eleves = liste.map((s) => s.nom).join('\n');
}

/** Start year, diploma-mention, name and list of a promotion brought up to date. */
export function migPromoCohorte(data: Pick<Donnees, 'diplomes' | 'activeDiplome'>, p: PromoLue, anneeCourante: string): void {
  if (typeof p.debut !== 'number' || !Number.isFinite(p.debut)) {
    // A start year stored as text ("2023") is read as that year rather than guessed again.
    const ecrit = typeof p.debut === 'string' && /^\s*\d{4}\s*$/.test(p.debut) ? Number(p.debut) : NaN;
    if (Number.isFinite(ecrit)) p.debut = ecrit;
    else {
      const Y = asStart(p.as) ?? asStart(anneeCourante) ?? new Date().getFullYear();
      const A = Number(p.annee) || 1;
      p.debut = Y - (A - 1);
    }
  }
  delete p.duree;
  if (typeof p.diplomeId !== 'string' || !data.diplomes.some((d) => d.id === p.diplomeId)) p.diplomeId = data.activeDiplome;
  p.nom = promoNomAuto(data, p);
  migPromo(p);
}
