import { html, nothing, render, type TemplateResult } from 'lit-html';
import { frDate } from '../../commun/dates';
import { message } from '../../commun/message';
import { texte } from '../../commun/objets';
import type { Etat } from '../../etat/etat';
import { estEnregistree, ficheCourante, saveFiche } from '../enregistrement';
import type { Fiche } from '../fiche';
import { resumeEtapes } from '../resumes';
import { preparerFormulaire } from './preparation';
import { etapeEvaluation } from './etape-evaluation';
import { etapeCompetences } from './etape-competences';
import { etapeFormulation } from './etape-formulation';
import { saisieEleves } from './saisie-eleves';
import { couvre, fenetreVisible, type Fenetre } from './fenetre-grille';
import { DefilementHorizontal } from './defilement-horizontal';

// The wizard of "Mes évaluations": three steps of composition, and a fourth to grade the students.

export interface Navigation {
  montrerListe(): void;
}

export type Filtre = 'toutes' | 'todo' | 'deja';
export type Mode = 'grille' | 'fiche';

const TITRES = ["L'évaluation", 'Compétences', 'Formulation'] as const;
const ENREGISTRE = 'Évaluation enregistrée — les modifications sont à ré-enregistrer';

function surTelephone(): boolean {
  return document.documentElement.getAttribute('data-device') === 'phone';
}

/** The wizard's own state (not stored) and its painting. */
export class Assistant {
  etape = 1;
  /** Keys of the lines checked in step 3, in the order they were checked. */
  coches: string[] = [];
  recherche = '';
  elargi = false;
  filtre: Filtre = 'toutes';
  autreLivrable = false;
  mode: Mode = surTelephone() ? 'fiche' : 'grille';
  eleveChoisi: string | null = null;
  /** Set when the formulation field of a new group must take the focus. */
  focusGroupe: string | null = null;

  /** The rows of a large grid drawn at the last paint, and the height of one. */
  fenetre: (Fenetre & { ids: string[] }) | null = null;
  /** A level set keeps the rows drawn: the window is not measured again (the gauge just changed). */
  fenetreGardee: (Fenetre & { ids: string[] }) | null = null;
  hauteurRangee = 0;
  private verificationFenetre = 0;
  /** The class grid's sideways scrolling. */
  readonly defilement = new DefilementHorizontal();

  constructor(
    readonly etat: Etat,
    readonly racine: HTMLElement,
    readonly nav: Navigation,
  ) {
    const suivre = () => this.verifierFenetre();
    window.addEventListener('scroll', suivre, { passive: true });
    window.addEventListener('resize', suivre, { passive: true });
    this.racine.addEventListener('focusin', suivre);
  }

  /** The rows of a large grid that the window needs, from the grid as drawn now; the focused row among them. */
  fenetreVoulue(ids: readonly string[]): Fenetre & { focus: number } {
    const corps = this.racine.querySelector<HTMLElement>('.grille-promo tbody');
    const id = (document.activeElement as HTMLElement | null)?.closest<HTMLElement>('.grille-promo tr[data-eleve]')?.dataset.eleve;
    const focus = id === undefined ? -1 : ids.indexOf(id);
    return { ...fenetreVisible(ids.length, corps?.getBoundingClientRect().top ?? 0, this.hauteurRangee, window.innerHeight, focus), focus };
  }

  /** After a scroll, a resize or a focus move: the rows around the window are drawn when they are not yet. */
  private verifierFenetre(): void {
    if (!this.fenetre || this.verificationFenetre) return;
    this.verificationFenetre = requestAnimationFrame(() => {
      this.verificationFenetre = 0;
      const d = this.fenetre;
      if (!d || this.etape !== 4 || this.mode !== 'grille' || !this.racine.isConnected || this.racine.closest('[hidden]')) return;
      const rangee = this.racine.querySelector<HTMLElement>('.grille-promo tr[data-eleve]');
      if (rangee) this.hauteurRangee = rangee.getBoundingClientRect().height;
      const voulue = this.fenetreVoulue(d.ids);
      if (couvre(d, voulue, d.ids.length) && (voulue.focus < 0 || (voulue.focus >= d.debut && voulue.focus < d.fin))) return;
      // Only the rows change: those kept are not drawn again.
      this.repeinteDUnEleve = true;
      try {
        this.peindre();
      } finally {
        this.repeinteDUnEleve = false;
      }
    });
  }

  get F(): Fiche {
    return ficheCourante(this.etat);
  }

  get moduleEleves(): boolean {
    return this.etat.MOD.eleves === true;
  }

  /** Bumped at each repaint that may change any student's row of the grid. */
  versionGrille = 0;
  /** Bumped for one student when only their results changed: the grid repaints that row alone. */
  private readonly versionsEleves = new Map<string, number>();
  private repeinteDUnEleve = false;

  /** Every edit of the draft: written at once through its accessor, then the wizard repainted. */
  modifier<R>(changer: (F: Fiche) => R): R {
    const resultat = this.etat.brouillon.modifier(() => changer(this.F));
    this.peindre();
    return resultat;
  }

  /** An edit of one student's results only: written like any other, the other students' rows are kept. */
  modifierEleve<R>(eleveId: string, changer: (F: Fiche) => R): R {
    this.versionsEleves.set(eleveId, this.versionEleve(eleveId) + 1);
    this.repeinteDUnEleve = true;
    this.fenetreGardee = this.fenetre;
    try {
      return this.modifier(changer);
    } finally {
      this.repeinteDUnEleve = false;
      this.fenetreGardee = null;
    }
  }

  versionEleve(eleveId: string): number {
    return this.versionsEleves.get(eleveId) ?? 0;
  }

  /** Each student's filled lines as last counted, until the grid's or that student's version moves. */
  private faitsMemo = { version: -1, parEleve: new Map<string, { version: number; faits: number }>() };

  /** A student's filled lines: a level set counts that student's again, not the class's. */
  faitsEleve(eleveId: string, compter: () => number): number {
    if (this.faitsMemo.version !== this.versionGrille) this.faitsMemo = { version: this.versionGrille, parEleve: new Map() };
    const version = this.versionEleve(eleveId);
    const memo = this.faitsMemo.parEleve.get(eleveId);
    if (memo?.version === version) return memo.faits;
    const faits = compter();
    this.faitsMemo.parEleve.set(eleveId, { version, faits });
    return faits;
  }

  /** An edit that may change nothing: written and repainted only when it did. */
  modifierSi(changer: (F: Fiche) => boolean): void {
    if (this.etat.brouillon.modifierSi(() => changer(this.F))) this.peindre();
  }

  goStep(n: number): void {
    const max = this.moduleEleves ? 4 : 3;
    this.etape = Math.min(Math.max(Math.trunc(n) || 1, 1), max);
    if (this.etape === 3) this.coches = [];
    this.peindre();
    window.scrollTo(0, 0);
  }

  /** Step 4 for one student sheet or the grid, no student chosen yet. */
  evaluer(): void {
    this.eleveChoisi = null;
    this.goStep(4);
  }

  peindre(): void {
    // Step 4 exists only with the grading of students; without it the wizard stands on step 3.
    if (this.etape === 4 && !this.moduleEleves) this.etape = 3;
    if (!this.repeinteDUnEleve) this.versionGrille++;
    this.etat.projectionAJour();
    // Bringing the form in line may change any row.
    if (preparerFormulaire(this)) this.versionGrille++;
    this.fenetre = null;
    render(this.vue(), this.racine);
    // A large grid just drawn: its rows are measured at the next frame, and the window filled.
    if (this.fenetre) this.verifierFenetre();
    if (this.focusGroupe) {
      const id = this.focusGroupe;
      [...this.racine.querySelectorAll<HTMLElement>('[data-formulation]')].find((t) => t.dataset.formulation === id)?.focus();
      this.focusGroupe = null;
    }
  }

  enregistrer(ou: 1 | 2 | 3 | 4): void {
    const maj = saveFiche(this.etat);
    const suite = ' — le Word et l\'Excel se génèrent d\'ici, quand tu veux.';
    if (ou === 3) {
      message((maj ? 'Évaluation mise à jour' : 'Évaluation enregistrée') + suite);
      this.nav.montrerListe();
      window.scrollTo(0, 0);
      return;
    }
    if (ou === 4) message(maj ? 'Évaluation et résultats mis à jour.' : 'Évaluation enregistrée.');
    else message(maj ? 'Évaluation mise à jour.' : 'Évaluation enregistrée dans « Mes évaluations ».');
    this.peindre();
  }

  private entete(): TemplateResult {
    const version = this.etat.versionDuBrouillon(this.etat.DATA);
    const suite = version && texte(version.date)
      ? ` · référentiel ${this.etat.REF.meta.diplome}, version du ${frDate(texte(version.date))}`
      : '';
    return html`<div class="assistant-entete">
      <button type="button" class="retour-liste" @click=${() => this.nav.montrerListe()}>← Mes évaluations</button>
      <span class="etat-fiche">${(estEnregistree(this.etat) ? ENREGISTRE : 'Nouvelle évaluation') + suite}</span>
    </div>`;
  }

  private barre(): TemplateResult {
    const resumes = resumeEtapes(this.F, this.etat.REF);
    return html`<ol class="barre-etapes">
      ${TITRES.map(
        (titre, i) => html`<li>
          <button type="button" class="etape ${this.etape === i + 1 ? 'active' : ''}" aria-current=${this.etape === i + 1 ? 'step' : nothing}
            @click=${() => this.goStep(i + 1)}>
            <span class="etape-num">${i + 1}</span> <span class="etape-titre">${titre}</span>
            <span class="etape-resume">${resumes[i]}</span>
          </button>
        </li>`,
      )}
    </ol>`;
  }

  private vue(): TemplateResult {
    const panneau =
      this.etape === 1 ? etapeEvaluation(this)
      : this.etape === 2 ? etapeCompetences(this)
      : this.etape === 3 ? etapeFormulation(this)
      : saisieEleves(this);
    return html`${this.entete()}${this.barre()}
      <div class="assistant-panneau">${panneau}</div>`;
  }
}
