import { live } from 'lit-html/directives/live.js';
import { html, nothing, type TemplateResult } from 'lit-html';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import { promoAnneeAt, promoShort } from '../etablissement/cohortes';
import { promoDuree } from '../etablissement/promotions';
import type { Promo } from '../etablissement/types';
import { composerNom, type Personne } from '../etablissement/personnes';
import { ANNEE_DEBUT_MAX, ANNEE_DEBUT_MIN, idsEnDouble, libellesDistincts, LIMITES, type Collage } from '../etablissement/saisies';
import { dipLabel } from '../referentiel/nommage';
import {
  ajouterEleves, changerDiplomePromo, deplacerEleve, fixerDebut, modifierEleve, nouvellePromo, promosTriees,
  retirerEleve, supprimerPromo,
} from './actions/promotions';
import { champTexte } from './champ-texte';
import { boutonArme, compte, panneauEditeur, valeurDe, type Contexte } from './editeur';

// Pane "Promotions": cohorts followed from entry to exit, and, with the module "Élèves", their students.

const AIDE = "Une promotion suit un groupe d'un diplôme et d'une mention de son entrée à sa sortie. Choisis d'abord le diplôme et la mention, puis l'année de début : le nom se compose seul avec le code du diplôme, l'année de début et l'année de fin, qui dépend de la durée du diplôme (Diplômes et mentions) — DNO-2025-2028 pour un DN MADE mention Objet en trois ans commencé en 2025. L'année de formation se déduit de l'année scolaire, et l'étape 1 de l'évaluation propose les promotions de la mention active.";
const AIDE_ELEVES = " Ouvre « élèves » pour gérer la liste : renommer, retirer, ajouter plusieurs noms d'un coup, ou faire passer un élève dans une autre promotion, y compris d'une autre mention. Ses résultats déjà saisis restent attachés aux évaluations de son ancienne promotion.";
const AIDE_SANS_ELEVES = " Le module « Élèves et promotions » (Paramètres) permet en plus de gérer la liste des élèves de chaque promotion.";

/** The state of the tab this pane needs: which promotion shows its students, what the last gesture said. */
export interface EtatPromotions {
  promoOuverte: string | null;
  /** The outcome of the last paste or refused change, shown by the promotion it concerns. */
  ajout: { promoId: string; texte: string; doublonsEnAttente: string | null; erreur?: boolean } | null;
}

const pluriel = (n: number, un: string, plusieurs: string) => (n >= 2 ? `${n} ${plusieurs}` : `${n} ${un}`);

/** What a paste did, in one paragraph. */
function bilanCollage(r: Collage): string {
  const phrases: string[] = [];
  if (r.lignes.length) phrases.push(`${pluriel(r.lignes.length, 'élève ajouté', 'élèves ajoutés')}.`);
  if (r.titres !== null) phrases.push(`Première ligne « ${r.titres} » lue comme des titres de colonnes : non ajoutée.`);
  if (r.invisibles) phrases.push(`${pluriel(r.invisibles, 'ligne sans nom visible ignorée', 'lignes sans nom visible ignorées')}.`);
  if (r.tropLongues.length) {
    phrases.push(`Prénom ou nom de plus de ${LIMITES.nomPersonne} caractères, laissé dans la zone d'ajout pour être raccourci : ` +
      `${r.tropLongues.map((l) => (l.length > 40 ? l.slice(0, 39) + '…' : l)).join(', ')}.`);
  }
  if (r.doublons.length) {
    phrases.push(`Déjà dans la promotion, non ${r.doublons.length >= 2 ? 'ajoutés' : 'ajouté'} : ${r.doublons.join(', ')}. ` +
      '« Ajouter » de nouveau les ajoute quand même (homonymes).');
  }
  return phrases.join(' ');
}

function retour(ouvert: EtatPromotions, p: Promo): TemplateResult | typeof nothing {
  const a = ouvert.ajout;
  return a && a.promoId === p.id ? html`<p class="retour-promo ${a.erreur ? 'erreur' : ''}" role="status">${a.texte}</p>` : nothing;
}

function etatEn(c: Contexte, p: Promo, as: string): string {
  const a = promoAnneeAt(c.etat.ecole(), p, as);
  if (a < 1) return 'à venir';
  if (a > promoDuree(c.etat.DATA, p)) return 'terminée';
  return `${promoShort(c.etat.ecole(), p)} · Année ${a}`;
}

function choixPromotion(c: Contexte, p: Promo, s: Personne, libelles: ReadonlyMap<Promo, string>): TemplateResult {
  const { DATA, promos } = c.etat;
  const groupes = DATA.diplomes
    .map((d) => ({ d, liste: promos.filter((x) => x.diplomeId === d.id) }))
    .filter((g) => g.liste.length);
  return html`<select class="promotion-eleve" aria-label="Promotion de l'élève" title="Changer de promotion, ou de mention"
    @change=${(e: Event) => {
      const texte = deplacerEleve(c.etat, p, s, valeurDe(e));
      if (texte) c.annoncer(texte);
      c.peindre();
    }}>
    ${groupes.map((g) => html`<optgroup label=${dipLabel(g.d)}>
      ${g.liste.map((x) => html`<option value=${x.id} .selected=${live(x === p)}>${libelles.get(x)}</option>`)}
    </optgroup>`)}
  </select>`;
}

const enDouble = (liste: readonly Personne[]) => idsEnDouble(liste, (s) => composerNom(s.prenom, s.nomFam));

function eleves(c: Contexte, p: Promo, ouvert: EtatPromotions, libelles: ReadonlyMap<Promo, string>): TemplateResult {
  const doubles = enDouble(p.liste);
  const modifier = (s: Personne, champ: 'prenom' | 'nomFam', valeur: string) => {
    modifierEleve(c.etat, p, s, champ, valeur);
    const apres = enDouble(p.liste);
    if (apres.size !== doubles.size || [...apres].some((id) => !doubles.has(id))) c.peindre();
  };
  const ajouter = (e: Event) => {
    const champ = (e.currentTarget as HTMLElement).closest('.ajout-eleves')!.querySelector('textarea')!;
    const attente = ouvert.ajout?.promoId === p.id ? ouvert.ajout.doublonsEnAttente : null;
    const r = ajouterEleves(c.etat, p, champ.value, attente !== null && champ.value === attente);
    // Lines left out but not wrong stay in the field, so that nothing typed is lost.
    champ.value = [...r.tropLongues, ...r.doublons].join('\n');
    const texte = bilanCollage(r);
    ouvert.ajout = texte ? { promoId: p.id, texte, doublonsEnAttente: r.doublons.length && !r.tropLongues.length ? champ.value : null } : null;
    c.peindreEtFocaliser('eleves-' + p.id);
  };
  return html`<div class="eleves" data-eleves-de=${p.id}>
    ${p.liste.length
      ? p.liste.map((s) => html`<div class="ligne" role="row" data-eleve=${s.id}>
          ${champTexte({ classe: 'prenom', etiquette: 'Prénom', placeholder: 'Prénom', valeur: s.prenom, max: LIMITES.nomPersonne, nom: true,
            enregistrer: (v) => modifier(s, 'prenom', v) })}
          ${champTexte({ classe: 'nom-famille', etiquette: 'Nom', placeholder: 'Nom', valeur: s.nomFam, max: LIMITES.nomPersonne, nom: true,
            enregistrer: (v) => modifier(s, 'nomFam', v) })}
          ${choixPromotion(c, p, s, libelles)}
          ${boutonArme(c, 'eleve:' + s.id, 'Retirer', () => { retirerEleve(c.etat, p, s); c.peindre(); })}
          ${doubles.has(s.id) ? html`<p class="doublon avertissement" role="note">Même nom qu'un autre élève de cette promotion : homonyme, ou élève saisi deux fois ?</p>` : nothing}
        </div>`)
      : html`<p class="vide">Aucun élève dans cette promotion.</p>`}
    <div class="ajout-eleves">
      <textarea class="nouveaux-eleves" rows="4" data-focus=${'eleves-' + p.id} aria-label="Ajouter des élèves"
        placeholder="Ajouter des élèves — un par ligne : prénom puis nom, ou deux colonnes Prénom / Nom collées d'un tableur"></textarea>
      <button type="button" class="ajouter-eleves" @click=${ajouter}>Ajouter</button>
    </div>
    ${ouvert.ajout?.erreur ? nothing : retour(ouvert, p)}
  </div>`;
}

export function panePromotions(c: Contexte, ouvert: EtatPromotions): TemplateResult {
  const { etat } = c;
  const as = anneeScolaire(null, etat.aujourdhui());
  const moduleEleves = etat.MOD.eleves === true;
  const liste = promosTriees(etat);
  const libelles = new Map(libellesDistincts(etat.promos.map((p) => p.nom)).map((l, i) => [etat.promos[i]!, l]));
  const memesNoms = idsEnDouble(liste, (p) => p.nom);
  const refuser = (p: Promo, erreur: string | null) => {
    ouvert.ajout = erreur ? { promoId: p.id, texte: erreur, doublonsEnAttente: null, erreur: true } : null;
    c.peindre();
  };
  const colonnes = ['Diplôme · mention', 'Début', 'Promotion', 'En ' + as, ...(moduleEleves ? ['Élèves'] : []), ''];
  return panneauEditeur({
    cle: 'promos',
    titre: 'Promotions',
    compte: compte(liste.length, 'promotion'),
    actions: html`<button type="button" class="ajouter" @click=${() => {
      const p = nouvellePromo(etat);
      if (p) c.peindreEtFocaliser('diplome-' + p.id);
      else c.annoncer(`Toutes les années de début de ${ANNEE_DEBUT_MIN} à ${ANNEE_DEBUT_MAX} ont déjà une promotion de la mention active.`);
    }}>+ Promotion</button>`,
    colonnes,
    lignes: liste.map((p) => {
      const ouverte = moduleEleves && ouvert.promoOuverte === p.id;
      const n = p.liste.length;
      return html`<div class="ligne ${moduleEleves ? 'avec-eleves' : ''}" role="row" data-promo=${p.id}>
        <select class="diplome-promo" aria-label="Diplôme · mention" data-focus=${'diplome-' + p.id}
          @change=${(e: Event) => refuser(p, changerDiplomePromo(etat, p, valeurDe(e)))}>
          ${etat.DATA.diplomes.map((d) => html`<option value=${d.id} .selected=${live(d.id === p.diplomeId)}>${dipLabel(d)}</option>`)}
        </select>
        <input type="number" class="debut" aria-label="Début" min=${ANNEE_DEBUT_MIN} max=${ANNEE_DEBUT_MAX} step="1" .value=${live(String(p.debut))}
          @change=${(e: Event) => refuser(p, fixerDebut(etat, p, valeurDe(e)))} />
        <output class="nom-promo" title=${`Code du diplôme · début · fin (${promoDuree(etat.DATA, p)} ans)`}>${p.nom}</output>
        <span class="etat-promo">${etatEn(c, p, as)}</span>
        ${moduleEleves
          ? html`<button type="button" class="ouvrir-eleves" aria-expanded=${ouverte ? 'true' : 'false'} @click=${() => {
              ouvert.promoOuverte = ouverte ? null : p.id;
              c.peindre();
            }}>${compte(n, 'élève')} ${ouverte ? '▴' : '▾'}</button>`
          : nothing}
        ${boutonArme(c, 'promo:' + p.id, 'Supprimer', () => { supprimerPromo(etat, p); c.peindre(); })}
        ${memesNoms.has(p.id)
          ? html`<p class="doublon avertissement" role="note">Même nom qu'une autre promotion : changez son année de début, ou le code de sa mention (Diplômes et mentions).</p>`
          : nothing}
      </div>
      ${ouvert.ajout?.erreur ? retour(ouvert, p) : nothing}
      ${ouverte ? eleves(c, p, ouvert, libelles) : nothing}`;
    }),
    aide: AIDE + (moduleEleves ? AIDE_ELEVES : AIDE_SANS_ELEVES),
  });
}
