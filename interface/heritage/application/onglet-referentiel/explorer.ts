import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { frDate } from '../commun/dates';
import { ecCodeLbl, ecName, trierParNum, ecCodesList } from '../referentiel/codes';
import { refFilter, type FiltreElement, type Groupement } from '../referentiel/exploration';
import { anneeCode } from '../referentiel/nommage';
import { etatVersions } from '../referentiel/versions';
import { barreMention, valeurDe, type ContexteReferentiel } from './contexte';
import { carteChaine, type EtatChaine } from './explorer-chaine';
import { vueRecherche } from './explorer-recherche';
import { carteRadiale, etatRoueInitial, type EtatRoue } from './explorer-roue';
import { tableauCompetences, tableauEc } from './explorer-tableaux';

// Pane "Explorer": read-only views of the active referential, under one element filter.

export type FiltreExplorateur = FiltreElement;
export type VueExplorateur = 'radial' | 'chain' | 'table' | 'tablec' | 'search';

export interface EtatExplorateur {
  vue: VueExplorateur;
  filtre: FiltreExplorateur | null;
  q: string;
  groupe: Groupement;
  annee: '*' | number;
  sems: string[];
  roue: EtatRoue;
  chaine: EtatChaine;
}

export function etatExplorateurInitial(): EtatExplorateur {
  return { vue: 'radial', filtre: null, q: '', groupe: 'bloc', annee: '*', sems: [], roue: etatRoueInitial(), chaine: { pivot: null } };
}

export const VUES: readonly { cle: VueExplorateur; titre: string; aide: string }[] = [
  { cle: 'radial', titre: 'Carte radiale', aide: "Trois couronnes : unités d'enseignement, enseignements constitutifs, puis années de diplôme — une part par année, ses deux semestres réunis, le code de l'EC pour cette année-là s'affichant dans l'encadré de droite. Les points extérieurs sont les compétences. Pendant qu'une portion est éclatée la roue s'immobilise : ce qui est éclaté reste sous le curseur, et elle repart quand on s'éloigne. Survoler éclate la portion : ses EC affichent leur nom et ses compétences s'étalent autour de la roue. Un clic fige la carte jusqu'à ce que tu survoles une flèche de rotation. La roue tourne quand tu survoles l'une des deux flèches qui l'entourent, en haut à droite et en bas à gauche de la carte ; ailleurs, elle reste immobile. La molette zoome et dézoome." },
  { cle: 'chain', titre: 'Carte heuristique', aide: "Cinq colonnes, de la compétence au diplôme, le semestre entre la compétence et l'EC. La colonne verrouillée (cadenas fermé) tourne comme une roue ; les autres montrent ce qui est associé à l'élément choisi, avant et après lui. Le cadenas d'une autre colonne, ou un clic sur une case, y déplace le verrou. Survoler une case éclaire son chemin." },
  { cle: 'table', titre: 'Tableau EC × semestres', aide: "Une ligne par enseignement constitutif, groupée par unité : la case donne le code que porte l'EC à ce semestre — il change d'une année de diplôme à l'autre. Un clic sur une case ouvre l'EC dans le dictionnaire ; un clic sur une unité bascule sur « Recherche »." },
  { cle: 'tablec', titre: 'Tableau compétences × semestres', aide: "Une ligne par compétence, groupée par bloc : chaque case donne les EC qui la portent à ce semestre. Vide = la compétence n'est pas mobilisable ce semestre-là. Un clic sur une pastille d'EC l'ouvre dans le dictionnaire ; un clic sur la compétence bascule sur « Recherche »." },
  { cle: 'search', titre: 'Recherche', aide: 'Recherche par code, UE ou mot-clé, regroupement au choix, filtres d\'année et de semestres.' },
];

/** The element filter as the views read it: a course that left the view no longer filters. */
export const filtreLu = (c: ContexteReferentiel) => refFilter(c.explorateur.filtre, c.etat.DATA);

export function allerRecherche(c: ContexteReferentiel, texte: string, groupe?: Groupement): void {
  c.explorateur.q = texte;
  if (groupe) c.explorateur.groupe = groupe;
  c.explorateur.vue = 'search';
  c.peindre();
  c.racine.querySelector<HTMLInputElement>('.champ-recherche')?.scrollIntoView?.({ block: 'nearest' });
}

function badgeVersion(c: ContexteReferentiel): TemplateResult {
  const e = etatVersions(c.etat.DATA, c.etat.DATA.activeDiplome);
  const texte = e.etat === 'jamais' ? 'Référentiel non validé'
    : e.etat === 'a-jour' ? 'Version du ' + frDate(e.date)
    : 'Modifié depuis la version du ' + frDate(e.date);
  return html`<span class="badge-version ${e.etat}">${texte}</span>`;
}

interface Tuile { kind: FiltreElement['kind']; titre: string; compte: string; items: { valeur: string; texte: string }[] }

function tuiles(c: ContexteReferentiel): Tuile[] {
  const { REF, DATA } = c.etat;
  const ecs = trierParNum(DATA.ecs ?? [], (e) => ecCodesList(e)[0] ?? '');
  return [
    { kind: 'ue', titre: "Unités d'enseignement", compte: REF.ues.length + ' UE', items: REF.ues.map((u) => ({ valeur: u.nom, texte: u.nom })) },
    { kind: 'ec', titre: 'Enseignements constitutifs', compte: ecs.length + ' EC', items: ecs.map((e) => ({ valeur: e.id, texte: ecName(e) + ' · ' + ecCodeLbl(e) })) },
    { kind: 'bloc', titre: 'Blocs', compte: REF.blocs.length + ' blocs', items: REF.blocs.map((b) => ({ valeur: b.num, texte: b.num + ' - ' + b.nom })) },
    { kind: 'comp', titre: 'Compétences', compte: REF.competences.length + ' compétences', items: REF.competences.map((k) => ({ valeur: k.code, texte: [...k.libelle].slice(0, 64).join('') + ' — ' + k.code })) },
  ];
}

function choisirFiltre(c: ContexteReferentiel, kind: FiltreElement['kind'], valeur: string): void {
  const x = c.explorateur;
  x.filtre = valeur === '' ? null : { kind, value: valeur };
  // In the chain, a competency, course or unit also moves the pivot there when its column is locked.
  const pivot = x.chaine.pivot;
  if (x.vue === 'chain' && x.filtre && pivot) {
    const { DATA } = c.etat;
    const id = kind === 'comp' && pivot.kind === 'comp' ? DATA.competences?.find((k) => k.code === valeur)?.id
      : kind === 'ec' && pivot.kind === 'ec' ? valeur
      : kind === 'ue' && pivot.kind === 'ue' ? DATA.ues?.find((u) => u.nom === valeur)?.id : undefined;
    if (id) x.chaine.pivot = { kind: pivot.kind, id };
  }
  c.peindre();
}

function tuileFiltre(c: ContexteReferentiel, t: Tuile, actif: FiltreElement | null): TemplateResult {
  const ici = actif?.kind === t.kind;
  return html`<label class="tuile tuile-filtre ${ici ? 'active' : ''}" data-kind=${t.kind}>
    <span class="tuile-titre">${t.titre}</span>
    <select @change=${(e: Event) => choisirFiltre(c, t.kind, valeurDe(e))}>
      ${ici ? html`<option value="">Tout afficher</option>` : html`<option value="" .selected=${live(true)}>${t.compte}</option>`}
      ${t.items.map((i) => html`<option value=${i.valeur} .selected=${live(ici && actif!.value === i.valeur)}>${i.texte}</option>`)}
    </select>
  </label>`;
}

function ligneNiveaux(c: ContexteReferentiel): TemplateResult | typeof nothing {
  const { DATA, MOD } = c.etat;
  if (MOD.dn !== true) return nothing;
  const niveaux = [...DATA.niveaux].sort((a, b) => a.annee - b.annee);
  if (!niveaux.length) return nothing;
  return html`<p class="ligne-niveaux">${niveaux.map((n) => anneeCode(DATA, n.annee) + ' ' + n.label).join(' · ')}</p>`;
}

function vueCourante(c: ContexteReferentiel): TemplateResult {
  const { REF, DATA } = c.etat;
  const vide = REF.competences.length === 0 && (DATA.ecs ?? []).length === 0 && REF.ues.length === 0;
  if (vide) return html`<p class="vide-explorateur">Ce référentiel est encore vide : définis ses éléments dans « Définir », puis retiens-les et relie-les aux semestres dans « Constituer ».</p>`;
  const filtre = filtreLu(c);
  const vue = VUES.find((v) => v.cle === c.explorateur.vue) ?? VUES[0]!;
  return html`
    <div class="tuiles">${tuiles(c).map((t) => tuileFiltre(c, t, filtre))}</div>
    <div class="choix-vue" role="group" aria-label="Vue du référentiel">
      ${VUES.map((v) => html`<button type="button" data-vue=${v.cle} aria-pressed=${v.cle === vue.cle ? 'true' : 'false'}
        @click=${() => { c.explorateur.vue = v.cle; c.peindre(); }}>${v.titre}</button>`)}
      <span class="aide-vue">
        <button type="button" class="aide-vue-bouton" aria-label=${'Aide : ' + vue.titre} aria-describedby="aide-vue-texte">?</button>
        <span class="bulle-aide" id="aide-vue-texte" role="tooltip">${vue.aide}</span>
      </span>
    </div>
    ${REF.competences.length === 0
      ? html`<p class="vide-explorateur">Aucune compétence dans ce référentiel : ajoute-les à l'étape 3 de « Constituer ».</p>`
      : nothing}
    <div class="vue-explorateur" data-vue=${vue.cle}>${dessinerVue(c, vue.cle, filtre)}</div>
    ${ligneNiveaux(c)}`;
}

function dessinerVue(c: ContexteReferentiel, vue: VueExplorateur, filtre: FiltreElement | null): TemplateResult {
  switch (vue) {
    case 'tablec': return tableauCompetences(c, filtre);
    case 'search': return vueRecherche(c, filtre);
    case 'chain': return html`${carteChaine(c, filtre, c.explorateur.chaine)}`;
    case 'radial': return html`${carteRadiale(c, filtre, c.explorateur.roue)}`;
    default: return tableauEc(c, filtre);
  }
}

export function paneExplorer(c: ContexteReferentiel): TemplateResult {
  return html`<section class="panneau-editeur panneau-explorer">
    <header class="panneau-tete"><h2>Référentiel chargé</h2></header>
    ${barreMention(c, badgeVersion(c))}
    ${vueCourante(c)}
    <div class="acces-editeur">
      <button type="button" class="aller-definir" @click=${() => c.ouvrirDefinir(c.definir.kind)}>Définir les éléments</button>
      <button type="button" class="aller-constituer" @click=${() => c.ouvrirConstituer()}>Constituer le référentiel</button>
    </div>
  </section>`;
}
