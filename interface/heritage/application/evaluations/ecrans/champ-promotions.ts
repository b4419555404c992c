import { html, nothing, type TemplateResult } from 'lit-html';
import { former } from '../../commun/pluriel';
import { normaliserComparaison } from '../../../../src/commun/texte';
import { promoAnneeAt, promoShort, promoDisp } from '../../etablissement/cohortes';
import { promoDuree } from '../../etablissement/promotions';
import { promoVisible } from '../../etablissement/service';
import type { Promo } from '../../etablissement/types';
import { diplomeDe } from '../../referentiel/nommage';
import { anneeScolaireFiche, promoParNomExact, suivreAnnee } from '../calendrier';
import { promoElevesOf } from '../eleves';
import { setClasses, type Fiche } from '../fiche';
import { departager } from '../libelles-promos';
import type { Assistant } from './assistant';

// "Promotions" and "Élèves" of step 1.

interface Candidate { promo: Promo; annee: number }

/** The promotions in progress in the assessment's school year, of every mention of the active diploma. */
function enCours(a: Assistant): Candidate[] {
  const { DATA } = a.etat;
  const ecole = a.etat.ecole();
  const as = anneeScolaireFiche(a.F, ecole.aujourdhui);
  const nomDiplome = normaliserComparaison(diplomeDe(DATA, DATA.activeDiplome)?.nom ?? '');
  const rang = (p: Promo) => DATA.diplomes.findIndex((d) => d.id === p.diplomeId);
  return a.etat.promos
    .filter((p) => normaliserComparaison(diplomeDe(DATA, p.diplomeId)?.nom ?? '') === nomDiplome)
    .map((promo) => ({ promo, annee: promoAnneeAt(ecole, promo, as) }))
    .filter((c) => c.annee >= 1 && c.annee <= promoDuree(DATA, c.promo) && promoVisible(ecole, c.promo))
    .sort((x, y) => x.annee - y.annee || rang(x.promo) - rang(y.promo));
}

/** The promotion a chosen name stands for: that of `promoId` when it bears the name, else the first of that name. */
function promoDuNom(F: Fiche, promos: readonly Promo[], nom: string): Promo | undefined {
  const p = promos.find((x) => x.id === F.promoId);
  return p?.nom === nom ? p : promoParNomExact(promos, nom);
}

/** Chips are told apart by promotion, not by name: promotions may share a name. */
function basculerClasse(a: Assistant, promo: Promo | string): void {
  const nom = typeof promo === 'string' ? promo : promo.nom;
  const { promos } = a.etat;
  a.modifier((F) => {
    const actuelle = F.classes.includes(nom) ? promoDuNom(F, promos, nom) : undefined;
    const retirer = typeof promo === 'string' || actuelle === promo;
    if (retirer) setClasses(F, F.classes.filter((n) => n !== nom));
    else if (!actuelle) setClasses(F, [...F.classes, nom]);
    // The chip chosen stands for its name, even when an earlier promotion bears the same one.
    const elue = retirer ? undefined : (promo as Promo);
    const p = F.classes.map((n) => (elue?.nom === n ? elue : promoDuNom(F, promos, n))).find((x) => !!x);
    F.promoId = p?.id ?? '';
    const { DATA } = a.etat;
    if (p && p.diplomeId !== DATA.activeDiplome && DATA.diplomes.some((d) => d.id === p.diplomeId)) {
      // Choosing a promotion of another mention makes that mention the active one.
      a.etat.donnees.modifier((DATA) => {
        DATA.activeDiplome = p.diplomeId;
      }, { repeindre: false });
    }
    suivreAnnee(a.etat.ecole(), F, a.etat.REF);
  });
}

export function champPromotions(a: Assistant): TemplateResult {
  const F = a.F;
  const candidates = enCours(a);
  const ecole = a.etat.ecole();
  const estChoisie = (p: Promo) => F.classes.includes(p.nom) && promoDuNom(F, a.etat.promos, p.nom) === p;
  const anneeChoisie = candidates.find((c) => estChoisie(c.promo))?.annee;
  const autres = F.classes.filter((n) => !candidates.some((c) => c.promo.nom === n));
  const as = anneeScolaireFiche(F, ecole.aujourdhui);
  const libelles = departager(candidates, (c) => promoShort(ecole, c.promo) || `${c.promo.nom} Année ${c.annee}`, (c) => c.promo.nom);
  return html`<fieldset class="champ">
    <legend>Promotions</legend>
    <div class="puces">
      ${candidates.map(({ promo, annee }, i) => {
        const choisie = estChoisie(promo);
        const horsAnnee = !choisie && anneeChoisie !== undefined && annee !== anneeChoisie;
        return html`<button type="button" class="puce" aria-pressed=${choisie ? 'true' : 'false'} ?disabled=${horsAnnee}
          title=${promo.nom + (horsAnnee ? ' — autre année de formation que la promotion déjà choisie' : '')}
          @click=${() => basculerClasse(a, promo)}>${libelles[i]}</button>`;
      })}
      ${autres.map((nom) => html`<button type="button" class="puce" aria-pressed="true" title=${nom}
        @click=${() => basculerClasse(a, nom)}>${nom}</button>`)}
    </div>
    ${candidates.length ? nothing : html`<p class="indice">Aucune promotion en cours en ${as} : crée-la dans Mon établissement › Promotions.</p>`}
  </fieldset>`;
}

export function champEleves(a: Assistant): TemplateResult {
  const F = a.F;
  const eleves = promoElevesOf(F, a.etat.promos);
  const choix = new Set(Array.isArray(F.eleveIds) ? F.eleveIds : []);
  const plusieurs = F.classes.filter((n) => promoParNomExact(a.etat.promos, n)).length > 1;
  const ecole = a.etat.ecole();
  const basculer = (id: string) => a.modifier((F) => {
    F.eleveIds = choix.has(id) ? [...choix].filter((x) => x !== id) : [...choix, id];
  });
  const n = eleves.filter((e) => choix.has(e.id)).length;
  const t = eleves.length;
  const indice = !t ? '' : n
    ? former('{n} élève{s} sur {t} : seuls {eux sont notés|lui est noté} à l\'étape 4 et exporté{s}.', n, { n, t })
    : former('Toute la promotion — {t} élève{s}.', t, { t });
  return html`<fieldset class="champ">
    <legend>Élèves</legend>
    <div class="puces">
      ${t ? nothing : html`<span class="indice">Choisis d'abord une promotion.</span>`}
      ${n ? html`<button type="button" class="puce" @click=${() => a.modifier((F) => { F.eleveIds = []; })}>Toute la promotion</button>` : nothing}
      ${eleves.map((e) => html`<button type="button" class="puce" aria-pressed=${choix.has(e.id) ? 'true' : 'false'}
        @click=${() => basculer(e.id)}>${e.nom}${plusieurs && e.promotion ? html` <small>${promoDisp(ecole, e.promotion.nom)}</small>` : nothing}</button>`)}
    </div>
    ${indice ? html`<p class="indice">${indice}</p>` : nothing}
  </fieldset>`;
}
