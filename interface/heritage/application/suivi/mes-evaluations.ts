import { html, nothing, render, type TemplateResult } from 'lit-html';
import { guard } from 'lit-html/directives/guard.js';
import { live } from 'lit-html/directives/live.js';
import { apresImage } from '../../../src/commun/apres-image';
import { ouvrirDialogue, type Dialogue } from '../../../src/commun/dialogue';
import { Armement } from '../commun/armement';
import { aujourdhuiISO } from '../commun/dates';
import { message } from '../commun/message';
import { texte } from '../commun/objets';
import { former } from '../commun/pluriel';
import { eleveDone, estOf, lireRes, studentsOf } from '../evaluations/eleves';
import type { ReglagesEchelles } from '../evaluations/echelles';
import { reparerFiche } from '../evaluations/fiche';
import { ouvrirFiche, rendreCourante } from '../evaluations/enregistrement';
import { classesDisp, promoDisp } from '../etablissement/cohortes';
import type { Etat } from '../etat/etat';
import { uid } from '../etat/identifiants';
import { exportFiche, NOM_FORMAT, offer, type Format, type Mode, type Telechargements } from '../exports/exporter';
import { SEMS } from '../referentiel/codes';
import {
  annuler, basculerRestitution, CHAMPS_SUIVI, dupliquer, fixerDatePrevue, fixerDateSuivi, marquerExporte, reporterDansBrouillon,
  retablir, rouvrir, terminer, type DatePrevue, type DateSuivi, type Stocke,
} from './actions';
import { contenuActions } from './dialogue-actions';
import { lue, titreOuSansTitre, type Fiche } from './fiche-lue';
import {
  correspond, criteres, EN_COURS, filtresActifs, filtresParDefaut, libellePromoMenu, nettoyerPer, promosDuMenu, reperer, resumePromotions,
  resumeSemestres, resumeSuivi, type Criteres, type Filtres, type Repere,
} from './filtres';
import { celluleSuivi, textesSuivi, type TextesSuivi } from './frise-suivi';
import { AIDE_SUIVI, memoEleves, nbIndiv, ORDRE_STATUTS, STATUTS, statutOf, type ContexteSuivi, type Statut } from './statut';
import './mes-evaluations.css';
import { departager } from '../evaluations/libelles-promos';

// "Mes évaluations": the table of saved assessments with their follow-up, the filters, and the
// actions dialog of each assessment.

/** What the list asks of the rest of the assessment screens. */
export interface LiensListe {
  /** Opens a saved assessment in the wizard, at the step last shown. */
  ouvrir(id: string): void;
  /** The draft was replaced (opened, duplicated): the wizard, at step 4 with no student chosen when asked. */
  afficherAssistant(etape?: 4): void;
  nouvelle(): void;
  /** Runs `suite`, which replaces the draft, once its unsaved input is saved or dropped by the teacher. */
  avantRemplacement(suite: () => void): void;
  chargerExemple(): void;
  telechargements?: Telechargements;
}

type Menu = 'per' | 'sem' | 'st';
/** What a row shows beyond the record's own fields: its promotions and the follow-up cell's texts. */
interface TextesRangee extends TextesSuivi { promos: string }
interface Rangee { brut: Stocke; position: number; criteres: Criteres; statut: () => Statut; textes: () => TextesRangee }

const PREMIERES_RANGEES = 150;
/** Small parts, so that a part never holds up the next keystroke for long. */
const PAR_PARTIE = 100;
/**
 * About one window of rows: the list's very first paint, so that the first frame comes soon, and the
 * paint after a change of the filters, so that a keystroke in the search stays within a frame. A row
 * is well over 40 px high (its follow-up cell holds three lines); the rest follows after the frame.
 */
const rangeesDUneFenetre = () => Math.max(16, Math.ceil(window.innerHeight / 40));

export class MesEvaluations {
  filtres: Filtres = filtresParDefaut();
  private menu: Menu | null = null;
  private editeur: { id: string; etape: number } | null = null;
  private dialogue: { id: string; position: number; modale: Dialogue } | null = null;
  /** After the dialog closes, the focus goes back to this assessment's "Actions…" button. */
  private focusActions: string | null = null;
  private readonly armement = new Armement(() => this.peindre());
  /** Rows painted so far; the rest follow in parts. */
  private limite = PREMIERES_RANGEES;
  private premiereImage = true;
  private lectureDemandee = false;
  private suite: ReturnType<typeof setTimeout> | undefined;
  /** Bumped at each paint: a part queued for after the frame by an older paint is dropped. */
  private paintures = 0;
  private preparation: ReturnType<typeof setTimeout> | undefined;
  private readonly vues = new WeakMap<Stocke, Fiche>();
  private index: { cle: string; rangees: Rangee[]; ctx: ContexteSuivi; repere: Repere } | null = null;
  private ecoleLue: { cle: string; ctx: ContexteSuivi; repere: Repere } | null = null;
  private parFiche = new WeakMap<Stocke, { criteres: Criteres; statut?: Statut; textes?: TextesRangee }>();
  private fermerAuClic = (e: Event) => {
    const cible = e.target as Element | null;
    let change = false;
    if (this.menu && !cible?.closest('.menu-filtre')) {
      this.menu = null;
      change = true;
    }
    if (this.editeur && !cible?.closest('.editeur-etape, .frise-point')) {
      this.editeur = null;
      change = true;
    }
    if (change) this.peindre();
  };

  constructor(
    readonly etat: Etat,
    readonly racine: HTMLElement,
    readonly liens: LiensListe,
  ) {
    document.addEventListener('pointerdown', this.fermerAuClic);
  }

  contexte(): ContexteSuivi {
    return { aujourdhui: aujourdhuiISO(this.etat.aujourdhui()), eleves: this.etat.MOD.eleves === true, ecole: this.etat.ecole() };
  }

  private boutonActions(id: string): HTMLElement | undefined {
    return [...this.racine.querySelectorAll<HTMLElement>('.bouton-actions')].find((b) => b.dataset.id === id);
  }

  /**
   * The lenient view of a stored record, kept while the record is the same object: saving from the
   * wizard replaces the record by a copy, and the list's own changes drop the view (`modifier`).
   */
  private vue(brut: Stocke): Fiche {
    let f = this.vues.get(brut);
    if (!f) {
      f = lue(brut);
      this.vues.set(brut, f);
    }
    return f;
  }

  private stocke(id: string): Stocke | undefined {
    return this.etat.fiches.find((f) => f.id === id);
  }

  /**
   * The rows of the whole list with what the filters read of them. The school as the rows read it
   * is derived once per change of the school, the settings or the day; each record's criteria and
   * status once per record, until the list changes that record: a keystroke in the search only
   * filters, and a change to one assessment derives that one again.
   */
  private indexListe(): { rangees: Rangee[]; ctx: ContexteSuivi; repere: Repere } {
    const e = this.etat;
    const aujourdhui = aujourdhuiISO(e.aujourdhui());
    const cleEcole = [e.promotions, e.donnees, e.modules].map((x) => x.revision).join('/') + '/' + aujourdhui;
    if (this.ecoleLue?.cle !== cleEcole) {
      const ctx = { ...this.contexte(), memo: memoEleves() };
      this.ecoleLue = { cle: cleEcole, ctx, repere: reperer(ctx) };
      this.parFiche = new WeakMap();
    }
    const { ctx, repere } = this.ecoleLue;
    const cle = `${cleEcole}/${e.evaluations.revision}`;
    if (this.index?.cle === cle) return this.index;
    // The filters read the stored records as they are; only the rows shown need their full view.
    const rangees: Rangee[] = e.fiches.map((brut, position) => {
      let lu = this.parFiche.get(brut);
      if (!lu) this.parFiche.set(brut, (lu = { criteres: criteres(brut, repere) }));
      const l = lu;
      const statut = () => (l.statut ??= statutOf(this.vue(brut), ctx));
      const textes = () => (l.textes ??= textesRangee(this.vue(brut), statut(), ctx, repere));
      return { brut, position, criteres: l.criteres, statut, textes };
    });
    this.index = { cle, rangees, ctx, repere };
    this.preparer(rangees);
    return this.index;
  }

  /**
   * Each row's status and texts, derived in short parts once the frame is out, so that a keystroke
   * in the search only filters and writes rows. Records the list did not change keep theirs.
   */
  private preparer(rangees: Rangee[]): void {
    clearTimeout(this.preparation);
    this.aPreparer = rangees.length;
    const partie = () => {
      if (this.index?.rangees !== rangees) return;
      const fin = performance.now() + 6;
      while (this.aPreparer > 0 && performance.now() < fin) rangees[rangees.length - this.aPreparer--]!.textes();
      if (this.aPreparer > 0) this.preparation = setTimeout(partie, 0);
    };
    apresImage(partie);
  }

  private aPreparer = 0;

  /** Rows of the list whose status and texts are still to derive. */
  get rangeesAPreparer(): number {
    return this.aPreparer;
  }

  /** paintSaved: the table and the filters, from the saved list as it is now. */
  peindre(): void {
    clearTimeout(this.suite);
    const peinture = ++this.paintures;
    if (!this.etat.evaluations.lu) return this.peindreAvantLecture();
    const { rangees: lignes, ctx, repere } = this.indexListe();
    nettoyerPer(this.filtres, ctx.ecole);
    const recherche = this.filtres.q.toLowerCase();
    const visibles = lignes.filter((l) => correspond(l.criteres, this.filtres, repere, l.statut, recherche));
    const limite = this.premiereImage ? Math.min(this.limite, rangeesDUneFenetre()) : this.limite;
    render(this.gabarit(lignes.length, visibles.slice(0, limite), visibles.length, ctx, repere), this.racine);
    this.apresPeinture(lignes);
    if (this.premiereImage) {
      this.premiereImage = false;
      // The rest of the first part once the first frame is out.
      if (visibles.length > limite) {
        apresImage(() => this.peindre());
        return;
      }
    }
    // A long list arrives in parts, so that the first rows show at once; the next part after the
    // frame, so that a keystroke's frame holds one window of rows.
    if (visibles.length > this.limite) {
      apresImage(() => {
        if (peinture === this.paintures) this.prolonger();
      });
    }
  }

  /** The saved assessments not read yet: the list's head at once, its rows once they are read after the frame. */
  private peindreAvantLecture(): void {
    render(html`<div class="liste-evaluations" aria-busy="true">
      <div class="liste-tete">
        <h2>Évaluations enregistrées</h2>
        <button type="button" class="principal" id="bNew" @click=${() => this.liens.nouvelle()}>+ Nouvelle évaluation</button>
      </div>
      <p class="liste-vide">Chargement des évaluations…</p>
    </div>`, this.racine);
    if (this.lectureDemandee) return;
    this.lectureDemandee = true;
    apresImage(() => {
      this.etat.evaluations.lire();
      this.peindre();
    });
  }

  /**
   * The next part, once the end of the rows painted comes near the window: thousands of rows the
   * teacher does not scroll to would weigh on every later frame (and on leaving the list).
   */
  private prolonger(): void {
    window.removeEventListener('scroll', this.surDefilement);
    const table = this.racine.querySelector('.table-evaluations');
    const loin = !this.racine.isConnected || this.racine.closest('[hidden]') !== null
      || (table !== null && table.getBoundingClientRect().bottom > 3 * window.innerHeight);
    if (loin) {
      window.addEventListener('scroll', this.surDefilement, { passive: true });
      return;
    }
    this.limite += PAR_PARTIE;
    this.peindre();
  }

  private readonly surDefilement = () => {
    clearTimeout(this.suite);
    this.suite = setTimeout(() => this.prolonger(), 50);
  };

  /** The filters changed: the table starts again from its first rows. */
  private refiltrer(): void {
    this.limite = rangeesDUneFenetre();
    this.peindre();
  }

  private apresPeinture(lignes: Rangee[]): void {
    const d = this.dialogue;
    if (d) {
      if (lignes[d.position]?.brut.id === d.id) d.modale.rafraichir();
      else d.modale.fermer();
    }
    if (this.focusActions && !this.dialogue) {
      this.boutonActions(this.focusActions)?.focus();
      this.focusActions = null;
    }
  }

  private gabarit(total: number, rangees: Rangee[], nbVisibles: number, ctx: ContexteSuivi, r: Repere): TemplateResult {
    const compteur = nbVisibles < total ? `${nbVisibles} / ${total}` : String(total);
    if (!total) {
      return html`<div class="liste-evaluations">
        <div class="liste-tete"><h2>Évaluations enregistrées <span class="compteur">0</span></h2></div>
        <p class="liste-vide">Aucune évaluation enregistrée.
          <button type="button" class="principal" id="bNew" @click=${() => this.liens.nouvelle()}>+ Nouvelle évaluation</button> ou
          <button type="button" class="lien" id="bDemo2" @click=${() => this.liens.chargerExemple()}>charge un exemple</button></p>
      </div>`;
    }
    return html`<div class="liste-evaluations">
      <div class="liste-tete">
        <h2>Évaluations enregistrées <span class="compteur">${compteur}</span></h2>
        <button type="button" class="principal" id="bNew" @click=${() => this.liens.nouvelle()}>+ Nouvelle évaluation</button>
      </div>
      ${this.barreFiltres(r)}
      <table class="table-evaluations">
        <thead><tr>
          <th>Promotion</th><th>Sem.</th><th>Intitulé</th><th>Livrables</th><th>Comp.</th>
          <th title=${AIDE_SUIVI}>Suivi <span class="icone-aide" aria-label=${AIDE_SUIVI}>?</span></th><th><span class="invisible">Actions</span></th>
        </tr></thead>
        <tbody>
          ${rangees.length
            ? rangees.map((l) => {
              // A row is built again only when what it shows changed; a row that shows another
              // assessment after a keystroke is updated in place, cheaper than building one.
              const f = this.vue(l.brut);
              const st = l.statut();
              const etape = this.editeur?.id === f.id ? this.editeur.etape : null;
              return guard([f, st, l.position, r, etape, this.armement.estArme('f:' + f.id)], () => this.rangee(f, st, l.textes(), l.position, ctx));
            })
            : html`<tr class="aucune"><td colspan="7">Aucune évaluation ne correspond aux filtres.
                <button type="button" @click=${() => this.changerFiltres(filtresParDefaut())}>Revenir aux filtres par défaut</button>
                <button type="button" @click=${() => this.changerFiltres({ per: [], sem: [], st: [], q: '' })}>Tout afficher</button></td></tr>`}
        </tbody>
      </table>
    </div>`;
  }

  private changerFiltres(f: Filtres): void {
    this.filtres = f;
    this.menu = null;
    this.refiltrer();
  }

  private barreFiltres(r: Repere): TemplateResult {
    const ecole = r.ctx.ecole;
    const { enCours, autres } = promosDuMenu(r);
    const coche = (menu: Menu, valeur: string, label: string) => {
      const liste = this.filtres[menu] as string[];
      return html`<label class="choix"><input type="checkbox" .checked=${live(liste.includes(valeur))}
        @change=${(e: Event) => {
          const oui = (e.target as HTMLInputElement).checked;
          const l = liste.filter((v) => v !== valeur);
          if (oui) l.push(valeur);
          (this.filtres[menu] as string[]) = l;
          this.refiltrer();
        }} /> ${label}</label>`;
    };
    const menu = (cle: Menu, nom: string, resume: string, choix: TemplateResult) => html`<div class="menu-filtre ${this.filtres[cle].length ? 'actif' : ''}">
      <button type="button" class="menu-bouton" aria-expanded=${this.menu === cle ? 'true' : 'false'}
        @click=${() => {
          this.menu = this.menu === cle ? null : cle;
          this.peindre();
        }}>${nom} : ${resume} ▾</button>
      ${this.menu === cle
        ? html`<div class="menu-choix" role="group" aria-label=${nom}>${choix}
            <button type="button" class="lien" @click=${() => {
              (this.filtres[cle] as string[]) = [];
              this.refiltrer();
            }}>Tout afficher</button></div>`
        : nothing}
    </div>`;
    return html`<div class="barre-filtres">
      <span>Filtrer</span>
      ${menu('per', 'Promotions', resumePromotions(this.filtres, ecole), html`
        ${coche('per', EN_COURS, `Promotions en cours (${enCours.length})`)}
        ${enCours.length ? html`<div class="menu-groupe">En cours</div>${departager(enCours, (p) => libellePromoMenu(ecole, p), (p) => p.nom).map((l, i) => coche('per', enCours[i]!.id, l))}` : nothing}
        ${autres.length ? html`<div class="menu-groupe">Terminées ou à venir</div>${departager(autres, (p) => p.nom, (p) => p.nom).map((l, i) => coche('per', autres[i]!.id, l))}` : nothing}`)}
      ${menu('sem', 'Semestres', resumeSemestres(this.filtres), html`${SEMS.map((s) => coche('sem', s, s))}`)}
      ${menu('st', 'Suivi', resumeSuivi(this.filtres), html`${ORDRE_STATUTS.map((s) => coche('st', s, STATUTS[s].label))}`)}
      <input type="search" class="recherche" placeholder="Rechercher un intitulé" aria-label="Rechercher un intitulé" .value=${live(this.filtres.q)}
        @input=${(e: Event) => {
          this.filtres.q = (e.target as HTMLInputElement).value;
          this.refiltrer();
        }} />
      ${filtresActifs(this.filtres)
        ? html`<button type="button" class="lien" @click=${() => this.changerFiltres({ ...filtresParDefaut(), q: '' })}>Filtres par défaut</button>`
        : nothing}
    </div>`;
  }

  private rangee(f: Fiche, st: Statut, textes: TextesRangee, position: number, ctx: ContexteSuivi): TemplateResult {
    const annulee = st === 'annulee';
    const promos = textes.promos;
    const livr = f.livrables.length ? f.livrables[0] + (f.livrables.length > 1 ? `+${f.livrables.length - 1}` : '') : '—';
    const indiv = annulee ? nbIndiv(f) : 0;
    const arme = this.armement.estArme('f:' + f.id);
    const ouvrir = () => this.liens.ouvrir(f.id);
    return html`<tr class="rangee ${annulee ? 'annulee' : ''}" tabindex="0" title="Ouvrir l'évaluation" data-id=${f.id}
        @click=${(e: Event) => {
          // The follow-up cell opens the row too, except on its dots and their editor.
          if (!(e.target as Element).closest('.frise-point, .editeur-etape, .cellule-actions')) ouvrir();
        }}
        @keydown=${(e: KeyboardEvent) => {
          if (e.target === e.currentTarget && (e.key === 'Enter' || e.key === ' ')) {
            e.preventDefault();
            ouvrir();
          }
        }}>
      <td title=${f.classe}>${promos}</td>
      <td>${f.semestre}</td>
      <td>${titreOuSansTitre(f)}</td>
      <td>${livr}</td>
      <td>${f.items.length}</td>
      <td class="cellule-suivi">${celluleSuivi(f, st, ctx, textes, this.editeur?.id === f.id ? this.editeur.etape : null, {
        basculerEditeur: (id, etape) => {
          this.editeur = this.editeur?.id === id && this.editeur.etape === etape ? null : { id, etape };
          this.peindre();
        },
        dateSuivi: (id, cle, valeur) => this.modifier(id, (s) => fixerDateSuivi(s, cle as DateSuivi, valeur, this.contexte())),
        datePrevue: (id, cle, valeur) => this.modifier(id, (s) => fixerDatePrevue(s, cle as DatePrevue, valeur), [cle, 'suivi']),
      })}</td>
      <td class="cellule-actions">
        <button type="button" class="bouton-actions" data-id=${f.id}
          title=${annulee ? 'Rétablir, supprimer les évaluations individuelles…' : 'Évaluer, exporter, dupliquer…'}
          @click=${() => this.ouvrirActions(position)}>Actions…</button>
        ${annulee
          ? html`<button type="button" class="danger bouton-supprimer ${arme ? 'arme' : ''}" data-id=${f.id}
              title=${indiv ? 'Supprimez d\'abord les évaluations individuelles (bouton « Actions… »)' : 'Suppression définitive'}
              @click=${() => this.supprimer(f.id)}>${arme ? 'Confirmer la suppression' : 'Supprimer'}</button>`
          : nothing}
      </td>
    </tr>`;
  }

  /**
   * Applies a change to a saved assessment, copies the touched fields into the draft of the same
   * assessment, writes both and repaints; a change that returns false changed nothing.
   */
  private modifier(id: string, changement: (s: Stocke) => boolean | void, champs: readonly string[] = CHAMPS_SUIVI): boolean {
    const s = this.stocke(id);
    if (!s || !this.etat.evaluations.modifierSi(() => changement(s) !== false)) return false;
    this.vues.delete(s);
    this.parFiche.delete(s);
    this.etat.brouillon.modifierSi((F) => reporterDansBrouillon(s, F, champs));
    this.peindre();
    return true;
  }

  private supprimer(id: string): void {
    const s = this.stocke(id);
    if (!s) return;
    const n = nbIndiv(lue(s));
    if (n > 0) {
      message(former('Suppression impossible : supprimez d\'abord les {n} évaluation{s} individuelle{s} (bouton « Actions… »).', n, { n }));
      return;
    }
    if (!this.armement.estArme('f:' + id)) {
      message('Suppression définitive : cliquez sur « Confirmer la suppression ».');
      this.armement.cliquer('f:' + id);
      return;
    }
    if (!this.armement.cliquer('f:' + id)) return;
    this.etat.evaluations.modifier((fiches) => fiches.splice(fiches.indexOf(s), 1));
    this.peindre();
    message('Évaluation supprimée.');
  }

  /** ouvrirActions: the modal dialog of the assessment at this position. */
  ouvrirActions(position: number): void {
    const brut = this.etat.fiches[position];
    if (!brut) return;
    const id = texte(brut.id);
    this.dialogue?.modale.fermer();
    let quitteLaListe = false;
    const fermer = (quitte = false) => {
      quitteLaListe = quitte;
      this.dialogue?.modale.fermer();
    };
    const courante = () => lue(this.etat.fiches[position]!);
    const modale = ouvrirDialogue({
      titre: titreOuSansTitre(brut),
      classe: 'dialogue-suivi',
      focus: 'button:not([disabled])',
      sousTitre: () => {
        const f = courante();
        const r = reperer(this.contexte());
        return [classesDisp(r.ctx.ecole, f) || f.classe, f.semestre].filter(Boolean).join(' · ') + (f.annulee ? ' · annulée' : '');
      },
      contenu: () => {
        const ctx = this.contexte();
        const f = courante();
        return contenuActions(f, ctx, {
          indivArme: this.armement.estArme('r:' + id),
          promoAffichee: (nom) => promoDisp(ctx.ecole, nom),
          evaluer: () => {
            fermer(true);
            this.evaluer(id);
          },
          exporter: (format, mode) => {
            fermer();
            void this.exporter(id, format, mode);
          },
          dupliquer: () => {
            fermer(true);
            this.dupliquer(id);
          },
          terminer: () => {
            fermer();
            if (this.stocke(id) && !this.modifier(id, (s) => terminer(s, lue(s), this.contexte()))) {
              message("Renseigne d'abord le rendu de chaque élève.");
            }
          },
          rouvrir: () => {
            fermer();
            this.modifier(id, (s) => rouvrir(s, ctx.aujourdhui));
          },
          restitution: (promo) => {
            fermer();
            this.modifier(id, (s) => basculerRestitution(s, promo, ctx.aujourdhui));
          },
          annuler: () => {
            fermer();
            this.modifier(id, (s) => annuler(s, ctx.aujourdhui));
            message('Évaluation annulée. Elle peut être rétablie depuis le bouton « Actions… ».');
          },
          retablir: () => {
            fermer();
            this.armement.desarmer();
            this.modifier(id, retablir);
          },
          supprimerIndividuelles: () => {
            if (!this.armement.estArme('r:' + id)) {
              message('Action irréversible : cliquez à nouveau pour confirmer.');
              this.armement.cliquer('r:' + id);
              return;
            }
            if (!this.armement.cliquer('r:' + id)) return;
            fermer();
            const s = this.stocke(id);
            if (!s) return;
            const n = nbIndiv(lue(s));
            this.modifier(id, (x) => { x.res = {}; }, ['res']);
            message(former('{n} évaluation{s} individuelle{s} supprimée{s}.', n, { n }));
          },
        });
      },
      surFermeture: () => {
        this.dialogue = null;
        if (!quitteLaListe) {
          this.focusActions = id;
          this.boutonActions(id)?.focus();
        }
      },
    });
    this.dialogue = { id, position, modale };
  }

  /** "Évaluer les élèves": the saved record becomes the draft, the wizard opens at step 4. */
  private evaluer(id: string): void {
    if (id === this.etat.F.id) return this.liens.afficherAssistant(4);
    this.liens.avantRemplacement(() => {
      if (ouvrirFiche(this.etat, id)) this.liens.afficherAssistant(4);
    });
  }

  private dupliquer(id: string): void {
    this.liens.avantRemplacement(() => this.dupliquerMaintenant(id));
  }

  private dupliquerMaintenant(id: string): void {
    const s = this.stocke(id);
    if (!s) return;
    const etat = this.etat;
    const enUsage = (x: string) => x === texte(etat.F.id) || etat.fiches.some((f) => f.id === x);
    const F = reparerFiche(dupliquer(s, uid(enUsage), aujourdhuiISO(etat.aujourdhui())), etat.ECH as ReglagesEchelles);
    const p = etat.promos.find((x) => F.classes.includes(x.nom)) ?? etat.promos.find((x) => x.id === F.promoId);
    rendreCourante(etat, F, p?.diplomeId);
    this.liens.afficherAssistant();
  }

  /** Exports a saved assessment, after a confirmation when restitutions would be incomplete. */
  async exporter(id: string, format: Format, mode: Mode): Promise<void> {
    const s = this.stocke(id);
    if (!s) return;
    const ctx = this.contexte();
    if (mode === 'rest' && ctx.eleves) {
      const f = lue(s);
      const inacheves = studentsOf(f, ctx.ecole.promos).filter((e) => {
        const etat = estOf(lireRes(f, e.id));
        if (etat === 'nr' || etat === 'disp') return false;
        const { faits, lignes } = eleveDone(f, e.id);
        return lignes > 0 && faits < lignes;
      });
      if (inacheves.length && !(await confirmerExport(inacheves.map((e) => e.nom)))) return;
    }
    let doc;
    try {
      doc = exportFiche(this.etat, s, format, mode);
    } catch (e) {
      message(`${NOM_FORMAT[format]} : ${e instanceof Error ? e.message : String(e)}`);
      return;
    }
    const { enregistre, message: texteMessage } = await offer(this.liens.telechargements, doc);
    if (texteMessage) message(texteMessage);
    // Only a grid actually saved counts as exported: a cancelled dialog exported nothing.
    if (enregistre && mode === 'eval') {
      this.modifier(id, (s) => marquerExporte(s, ctx.aujourdhui));
    }
  }
}

function textesRangee(f: Fiche, st: Statut, ctx: ContexteSuivi, r: Repere): TextesRangee {
  return { ...textesSuivi(f, st, ctx), promos: classesDisp(r.ctx.ecole, f) || f.classe || '—' };
}

/** The question asked before exporting restitutions of students not entirely assessed. */
function confirmerExport(noms: string[]): Promise<boolean> {
  const n = noms.length;
  const liste = noms.slice(0, 8).join(', ') + (n > 8 ? '…' : '');
  return new Promise((fini) => {
    let reponse = false;
    const m = ouvrirDialogue({
      titre: 'Exporter les restitutions',
      focus: '.bouton-exporter-quand-meme',
      contenu: () => html`<p><strong>Évaluation pas terminée</strong>${former(' — {n} {élèves ne sont|élève n\'est} pas entièrement évalué{s} :', n, { n })} ${liste}.</p>
        <p class="indice">Les non rendus et les dispensés comptent comme terminés. Les restitutions de ces élèves seront incomplètes.</p>
        <div class="boutons-dialogue">
          <button type="button" @click=${() => m.fermer()}>Annuler</button>
          <button type="button" class="principal bouton-exporter-quand-meme" @click=${() => {
            reponse = true;
            m.fermer();
          }}>Exporter quand même</button>
        </div>`,
      surFermeture: () => fini(reponse),
    });
  });
}
