import { html, nothing, render, type TemplateResult } from 'lit-html';
import { until } from 'lit-html/directives/until.js';
import { apresImage } from '../../../src/commun/apres-image';
import { aujourdhuiISO, frDate } from '../commun/dates';
import { texte } from '../commun/objets';
import { former } from '../commun/pluriel';
import { echelleDefaut, niveauxDe, type ReglagesEchelles } from '../evaluations/echelles';
import { nivColor } from '../evaluations/pourcentage';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import { promoShort } from '../etablissement/cohortes';
import type { Ecole, Promo } from '../etablissement/types';
import type { Etat } from '../etat/etat';
import { diplomeDe, dipLabel } from '../referentiel/nommage';
import { blocName } from '../referentiel/requetes';
import { refDePromo } from '../referentiel/versions';
import { titreOuSansTitre } from './fiche-lue';
import {
  CalculProgression, competencesAttendues, ETAT_LBL, fichesLuesDePromo, filtreEnseignant, parBloc, promosOffertes, semestresOfferts,
  type FicheStockee, type LigneEnCours,
} from './progression';
import { departager } from '../evaluations/libelles-promos';
import { aideProgressionEleve, champEleve, eleveMontre, TITRE_PROGRESSION_ELEVE, vueProgressionEleve } from './progression-eleve-vue';
import { memoEleves, type ContexteSuivi } from './statut';

// The tab "Progression", view "Promotion": for one promotion and one semester, the competencies
// the referential expects, what the saved assessments already cover, and the students' last levels.

export type FiltreCompetences = 'tout' | 'todo' | 'fait';

export const AIDE_PROGRESSION =
  'Pour une promotion en cours et un semestre : les compétences que le référentiel rattache à ce semestre, et ce que tes évaluations enregistrées en couvrent déjà. ' +
  'Une compétence est « évaluée » dès qu\'une évaluation du semestre la contient, « en cours » tant que tous les élèves n\'ont pas de niveau saisi. ' +
  'La répartition donne le dernier niveau de chaque élève.';

/** The view state, in memory only; the student view (shared filters) reads it too. */
export interface EtatVueProgression {
  promoId: string | null;
  sem: string | null;
  enseignant: string;
  competences: FiltreCompetences;
  vue: 'promo' | 'eleve';
  eleveId: string | null;
}

/** The time given to each part of the students' levels: a frame stays free between two parts. */
const PARTIE_MS = 12;
/** The assessments of each line in the first frame (more than a window shows); the rest follows in parts. */
const PREMIERES = 20;
const LIGNES_PAR_PARTIE = 800;

interface Suites {
  /** Per line still without levels: resolved once its state and distribution are known. */
  niveaux: Map<LigneEnCours, Promise<void>>;
  /** Per line listing more than the first frame's assessments: resolved when the rest is to be drawn. */
  listes: Map<LigneEnCours, Promise<void>>;
}

function libellePromo(ecole: Ecole, p: Promo): string {
  const court = promoShort(ecole, p);
  return court ? `${court} — ${p.nom}` : p.nom;
}

export class ProgressionPromotion {
  readonly vue: EtatVueProgression = { promoId: null, sem: null, enseignant: '', competences: 'tout', vue: 'promo', eleveId: null };
  /** The paint whose levels are being read; an older one stops at its next part. */
  private peinture = 0;

  constructor(
    readonly etat: Etat,
    readonly racine: HTMLElement,
  ) {}

  private contexte(): ContexteSuivi {
    return { aujourdhui: aujourdhuiISO(this.etat.aujourdhui()), eleves: this.etat.MOD.eleves === true, ecole: this.etat.ecole() };
  }

  /** paintProg. */
  peindre(): void {
    this.peinture++;
    render(this.gabarit(), this.racine);
  }

  /**
   * What the first frame leaves out, in parts once it is drawn: the students' levels of each line
   * shown (its state and distribution), then the rest of each long list of assessments, in the
   * order of the screen. Each promise resolves when its part is there; a newer paint stops the parts.
   */
  private completer(calcul: CalculProgression, montrees: readonly LigneEnCours[]): Suites {
    const peinture = this.peinture;
    const suites: Suites = { niveaux: new Map(), listes: new Map() };
    const niveaux = new Map<LigneEnCours, () => void>();
    const listes: [LigneEnCours, () => void][] = [];
    for (const l of montrees) {
      if (!l.niveaux) suites.niveaux.set(l, new Promise((ok) => niveaux.set(l, ok)));
      if (fichesListees(l).length > PREMIERES) suites.listes.set(l, new Promise((ok) => listes.push([l, ok])));
    }
    const partie = () => {
      if (peinture !== this.peinture) return;
      if (!calcul.fini) {
        calcul.avancer(performance.now() + PARTIE_MS);
        for (const [l, ok] of niveaux) {
          if (!l.niveaux) continue;
          ok();
          niveaux.delete(l);
        }
      } else {
        // The lines are drawn by this part's own microtasks; each part is laid out again with the whole page.
        let lignes = 0;
        while (listes.length && lignes < LIGNES_PAR_PARTIE) {
          const [l, ok] = listes.shift()!;
          ok();
          lignes += fichesListees(l).length - PREMIERES;
        }
      }
      if (!calcul.fini || listes.length) setTimeout(partie, 0);
    };
    if (niveaux.size || listes.length) apresImage(partie);
    return suites;
  }

  private changer(modif: Partial<EtatVueProgression>): void {
    if (modif.promoId !== undefined && modif.promoId !== this.vue.promoId) {
      Object.assign(this.vue, { sem: null, enseignant: '', eleveId: null });
    }
    Object.assign(this.vue, modif);
    this.peindre();
  }

  private gabarit(): TemplateResult {
    const etat = this.etat;
    const ecole = etat.ecole();
    const offertes = promosOffertes(ecole);
    const vueEleve = this.vue.vue === 'eleve' && etat.MOD.eleves === true;
    const moduleDn = etat.MOD.dn === true;
    const [titre, aide] = vueEleve ? [TITRE_PROGRESSION_ELEVE, aideProgressionEleve(moduleDn)] : ['Progression', AIDE_PROGRESSION];
    const entete = html`<div class="progression-tete">
      <h2>${titre} <span class="icone-aide" title=${aide} aria-label=${aide}>?</span></h2>
      ${etat.MOD.eleves === true
        ? html`<div class="bascule-vue" role="group">
            ${(['promo', 'eleve'] as const).map((v) => html`<button type="button" aria-pressed=${this.vue.vue === v ? 'true' : 'false'}
              @click=${() => this.changer({ vue: v })}>${v === 'promo' ? 'Promotion' : 'Élève'}</button>`)}
          </div>`
        : nothing}
    </div>`;
    if (!offertes.length) {
      const dip = diplomeDe(etat.DATA, etat.DATA.activeDiplome);
      return html`<div class="progression">${entete}
        <p>Aucune promotion en cours pour ${dipLabel(dip) || 'cette mention'} en ${anneeScolaire(null, ecole.aujourdhui)}.</p>
        <p>Crée-la dans Mon établissement › Promotions.</p></div>`;
    }
    const p =
      offertes.find((x) => x.id === this.vue.promoId) ??
      offertes.find((x) => x.diplomeId === etat.DATA.activeDiplome) ??
      offertes[0]!;
    this.vue.promoId = p.id;
    if (p.diplomeId !== etat.DATA.activeDiplome) {
      // The view reads the referential of the promotion's mention.
      etat.donnees.modifier((DATA) => {
        DATA.activeDiplome = p.diplomeId;
      }, { repeindre: false });
    }
    const { sems, courant } = semestresOfferts(ecole, p);
    const sem = this.vue.sem && sems.includes(this.vue.sem) ? this.vue.sem : courant;
    this.vue.sem = sem;
    const { impose, offerts } = filtreEnseignant(ecole, p, sem);
    if (impose === null && this.vue.enseignant && !offerts.includes(this.vue.enseignant)) this.vue.enseignant = '';
    const enseignants = impose ?? (this.vue.enseignant ? [this.vue.enseignant] : []);

    const diplomes = [...new Set(offertes.map((x) => x.diplomeId))];
    const distincts = departager(offertes, (y) => libellePromo(ecole, y), (y) => y.nom);
    const libelles = new Map(offertes.map((x, i) => [x, distincts[i]!]));
    const option = (x: Promo) => html`<option value=${x.id} ?selected=${x.id === p.id}>${libelles.get(x)}</option>`;
    const barre = html`<div class="barre-filtres">
      <span>Filtrer</span>
      <label>Promotion <select @change=${(e: Event) => this.changer({ promoId: (e.target as HTMLSelectElement).value })}>
        ${diplomes.length > 1
          ? diplomes.map((d) => html`<optgroup label=${dipLabel(diplomeDe(etat.DATA, d))}>${offertes.filter((x) => x.diplomeId === d).map(option)}</optgroup>`)
          : offertes.map(option)}
      </select></label>
      <label>Semestre <select @change=${(e: Event) => this.changer({ sem: (e.target as HTMLSelectElement).value })}>
        ${sems.map((s) => html`<option value=${s} ?selected=${s === sem}>${s}${s === courant ? ' (en cours)' : ''}</option>`)}
      </select></label>
      ${vueEleve
        ? champEleve(p, eleveMontre(p, this.vue.eleveId), (id) => this.changer({ eleveId: id }))
        : nothing}
      ${!vueEleve && impose === null && offerts.length
        ? html`<label>Enseignant <select @change=${(e: Event) => this.changer({ enseignant: (e.target as HTMLSelectElement).value })}>
            <option value="" ?selected=${!this.vue.enseignant}>Tous</option>
            ${offerts.map((id) => html`<option value=${id} ?selected=${id === this.vue.enseignant}>${etat.DATA.enseignants.find((t) => t.id === id)?.nom ?? id}</option>`)}
          </select></label>`
        : nothing}
      ${vueEleve ? nothing : html`<label>Compétences <select @change=${(e: Event) => this.changer({ competences: (e.target as HTMLSelectElement).value as FiltreCompetences })}>
        ${([['tout', 'Toutes'], ['todo', 'À évaluer'], ['fait', 'Évaluées']] as const).map(
          ([v, l]) => html`<option value=${v} ?selected=${this.vue.competences === v}>${l}</option>`,
        )}
      </select></label>`}
    </div>`;

    // One memo for the paint: the promotion's students are read once for all its assessments.
    const ctx = { ...this.contexte(), memo: memoEleves() };
    const niveaux = niveauxDe(echelleDefaut(etat.ECH as ReglagesEchelles), etat.ECH as ReglagesEchelles);
    // The referential of the version that governs the promotion, whatever the draft follows.
    const REF = refDePromo(etat.DATA, p) ?? etat.REF;
    if (vueEleve) {
      this.vue.eleveId = eleveMontre(p, this.vue.eleveId);
      const corps = vueProgressionEleve({
        REF, ecole, promo: p, sem, fiches: fichesLuesDePromo(etat.fiches, p), niveaux, ctx, moduleDn,
        eleveId: this.vue.eleveId, choisir: (id) => this.changer({ eleveId: id }),
      });
      return html`<div class="progression">${entete}${barre}${corps}</div>`;
    }
    const attendues = competencesAttendues(REF, ecole, p, sem, enseignants);
    const calcul = new CalculProgression(p, sem, attendues, etat.fiches, niveaux, ctx);
    const montrees = calcul.lignes.filter((l) =>
      this.vue.competences === 'todo' ? !l.semestrielles.length : this.vue.competences === 'fait' ? l.semestrielles.length > 0 : true,
    );
    const blocs = parBloc(montrees);
    // The lines in the order of the screen: those at the top are whole first; hidden ones are not read.
    const dansLOrdre = blocs.flatMap((b) => b.lignes);
    calcul.ordonner(dansLOrdre);
    const suites = this.completer(calcul, dansLOrdre);
    const nomsEnseignants = enseignants.map((id) => etat.DATA.enseignants.find((t) => t.id === id)?.nom ?? id);
    const restent = attendues.length - calcul.couvertes;
    const pourcent = attendues.length ? Math.round((calcul.couvertes / attendues.length) * 100) : 0;
    const k = calcul.fichesSemestre.length;
    // A long semester lists the same few dates many times: each is formatted once per paint.
    const dates = new Map<string, string>();
    const dateFr = (iso: string) => {
      let d = dates.get(iso);
      if (d === undefined) dates.set(iso, (d = frDate(iso)));
      return d;
    };

    return html`<div class="progression">${entete}${barre}
      <div class="progression-resume">
        <p><strong>${calcul.couvertes} / ${attendues.length} compétences du ${sem} évaluées</strong>${nomsEnseignants.length ? ` — dans les EC de ${nomsEnseignants.join(', ')}` : ''}</p>
        <div class="resume-barre" role="img" aria-label=${`${pourcent} %`}><span style=${`width: ${pourcent}%`}></span></div>
        <p>${p.nom}${ctx.eleves ? former(' · {n} élève{s}', calcul.eleves, { n: calcul.eleves }) : ''}${former(' · {k} évaluation{s} au ', k, { k })}${sem}${restent > 0 ? html` · <strong>${restent} à évaluer</strong>` : ' · tout est couvert'}</p>
      </div>
      ${montrees.length
        ? blocs.map((b) => html`<section class="bloc">
            <h3>${b.bloc} - ${blocName(REF, b.bloc)}</h3>
            ${b.lignes.map((l) => this.ligne(l, suites, niveaux, calcul.eleves, ctx.eleves, dateFr))}
          </section>`)
        : html`<p>Rien à afficher pour ce filtre.</p>`}
    </div>`;
  }

  private ligne(
    l: LigneEnCours, suites: Suites, niveaux: string[], eleves: number, moduleEleves: boolean,
    dateFr: (iso: string) => string,
  ): TemplateResult {
    const semestre = l.semestrielles.length > 0;
    // Read as stored: a title, a date and a semester are texts or nothing, as in their lenient reading.
    const fiche = (b: FicheStockee) => semestre
      ? html`<div>${titreOuSansTitre(b)} <span class="sous">${dateFr(texte(b.date))}</span></div>`
      : html`<div>${texte(b.semestre)} · ${titreOuSansTitre(b)}</div>`;
    const liste = fichesListees(l);
    const suite = suites.listes.get(l);
    const fiches = !liste.length
      ? html`—`
      : html`${liste.slice(0, PREMIERES).map(fiche)}${suite
        ? until(suite.then(() => liste.slice(PREMIERES).map(fiche)),
          html`<div class="sous" aria-busy="true">${former('… et {n} autre{s}', liste.length - PREMIERES, { n: liste.length - PREMIERES })}</div>`)
        : nothing}`;
    const avecBarre = moduleEleves && semestre && eleves > 0;
    const attente = suites.niveaux.get(l);
    const enAttente = (t: () => TemplateResult | typeof nothing, provisoire: TemplateResult | typeof nothing) =>
      l.niveaux || !attente ? t() : until(attente.then(t), provisoire);
    const etat = () => html`<div class="etat-${l.niveaux!.etat}">${ETAT_LBL[l.niveaux!.etat]}</div>`;
    return html`<div class="comp" data-code=${l.comp.code}>
      ${enAttente(etat, html`<div class="etat-calcul" aria-busy="true">Calcul…</div>`)}
      <div>${l.comp.libelle || l.comp.code}<div class="sous">${l.ecNoms}</div></div>
      <div>${fiches}</div>
      <div>${enAttente(() => (avecBarre ? repartition(l, niveaux, eleves) : nothing), avecBarre
        ? html`<div class="repartition" aria-busy="true" title="Répartition en cours de calcul"></div><div class="sous">… / ${eleves} élèves</div>`
        : nothing)}</div>
    </div>`;
  }
}

/** The assessments a line lists: those of the semester, else those of other semesters. */
function fichesListees(l: LigneEnCours): FicheStockee[] {
  return l.semestrielles.length ? l.semestrielles : l.couvrantes;
}

/** Segments proportional to the students at each level, grey for those without one. */
function repartition(l: LigneEnCours, niveaux: string[], eleves: number): TemplateResult {
  const { fait, repartition: parNiveau } = l.niveaux!;
  const NL = niveaux.length;
  const sans = eleves - fait;
  const infobulle = niveaux.map((n, i) => `${n} : ${parNiveau[i]}`).join(' · ');
  return html`<div class="repartition" title=${infobulle}>
      ${parNiveau.map((c, i) => (c ? html`<span style=${`width: ${(c / eleves) * 100}%; background: ${nivColor(i, NL)}`}></span>` : nothing))}
      ${sans ? html`<span style=${`width: ${(sans / eleves) * 100}%; background: #c9ced6`}></span>` : nothing}
    </div><div class="sous">${fait}/${eleves} élèves</div>`;
}
