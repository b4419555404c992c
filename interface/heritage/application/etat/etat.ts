import { texte } from '../commun/objets';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import type { Ecole, Promo } from '../etablissement/types';
import { absorb, materialize } from '../referentiel/modele';
import { computeREF, type ResolveurVersion } from '../referentiel/projection';
import type { Donnees, RefProjete } from '../referentiel/types';
import { versionPourF } from '../referentiel/versions';
import { Enregistre, enregistreSous } from './enregistre';
import { CLES, ecrire, type Stockage } from './stockage';

/*
 * Every stored record has one accessor on `Etat`, an `Enregistre`: `donnees` ("dnmade.data"),
 * `promotions`, `evaluations` ("dnmade.fiches"), `brouillon` ("dnmade.draft"), `preferences`,
 * `echelles`, `modules`.
 *   etat.promotions.valeur                       read it (or `etat.promos`, `DATA`, `fiches`, `F`, …)
 *   etat.promotions.modifier((p) => p.push(x))   change it in place; written through at once
 *   etat.modules.modifierSi((m) => changed)      written only when the change says it changed it
 *   etat.brouillon.remplacer(F)                  another value in its place, written through
 * A screen changes a record only inside `modifier` (or with `remplacer`) and never saves it itself.
 * Writing the school data also brings the model in line: the working view is written back to the
 * dictionary (or, `depuisDico`, rebuilt from it), the record stored without its view, the
 * referential projected again, the draft aligned and stored, the screens repainted (unless
 * `repeindre: false`). `projection: false` only stores it, for what the projection does not read
 * (the school's identity, the user's own mark, the service allocations).
 */

export type Enregistrement = Record<string, unknown>;
export interface Preferences extends Enregistrement { critLabel: string }

export interface SuiteDonnees {
  repeindre?: boolean;
  depuisDico?: boolean;
  projection?: boolean;
}

const CHAMPS_DE_VUE = ['ues', 'ecs', 'blocs', 'competences', '_viewOf'] as const;

/** What a repaint concerns; the screens subscribe to what they show. */
export type Repeinte = 'donnees';

/** The one state container of the assessment screens: the records loaded at start, and their accessors. */
export class Etat {
  private projete!: RefProjete;
  /** What the projection was made from. */
  private projeteDe: { revision: number; version: unknown } | null = null;
  /** The version of the referential that governs the draft, or none (the working referential). */
  versionDuBrouillon: ResolveurVersion = (data) => versionPourF(data, this.promos, this.F);
  /** Brings the draft in line with a new projection; set by the assessment record. Never drops lines. */
  alignerBrouillon: (F: Enregistrement, REF: RefProjete) => void = () => {};
  private readonly abonnes = new Set<(quoi: Repeinte) => void>();
  /** Unreadable entries kept aside at load, for the notice that tells the teacher. */
  misesDeCote: readonly { cle: string; copie: string }[] = [];

  readonly donnees: Enregistre<Donnees, SuiteDonnees>;
  readonly promotions: Enregistre<Promo[]>;
  readonly evaluations: Enregistre<Enregistrement[]>;
  readonly brouillon: Enregistre<Enregistrement>;
  readonly preferences: Enregistre<Preferences>;
  readonly echelles: Enregistre<Enregistrement>;
  readonly modules: Enregistre<Enregistrement>;

  constructor(
    private readonly stockage: Stockage,
    DATA: Donnees,
    promos: Promo[],
    fiches: Enregistrement[] | Enregistre<Enregistrement[]>,
    F: Enregistrement,
    PREFS: Preferences,
    ECH: Enregistrement,
    MOD: Enregistrement,
    private readonly horloge: () => Date = () => new Date(),
  ) {
    this.donnees = new Enregistre<Donnees, SuiteDonnees>(DATA, (_, suite) => this.apresDonnees(suite));
    this.promotions = enregistreSous(stockage, CLES.promos, promos);
    this.evaluations = fiches instanceof Enregistre ? fiches : enregistreSous(stockage, CLES.fiches, fiches);
    this.brouillon = enregistreSous(stockage, CLES.draft, F);
    this.preferences = enregistreSous(stockage, CLES.prefs, PREFS);
    this.echelles = enregistreSous(stockage, CLES.echelles, ECH);
    this.modules = enregistreSous(stockage, CLES.modules, MOD);
    this.computeREF();
  }

  get DATA(): Donnees {
    return this.donnees.valeur;
  }
  get promos(): Promo[] {
    return this.promotions.valeur;
  }
  get fiches(): Enregistrement[] {
    return this.evaluations.valeur;
  }
  get F(): Enregistrement {
    return this.brouillon.valeur;
  }
  get PREFS(): Preferences {
    return this.preferences.valeur;
  }
  get ECH(): Enregistrement {
    return this.echelles.valeur;
  }
  get MOD(): Enregistrement {
    return this.modules.valeur;
  }
  /** The referential projected for the draft; derived, never stored. */
  get REF(): RefProjete {
    return this.projete;
  }

  aujourdhui(): Date {
    return this.horloge();
  }

  /** The school year the screens work in: that of the draft's planned distribution, else of its date, else today's. */
  anneeCourante(): string {
    return anneeScolaire(texte(this.F.distribPrev) || texte(this.F.date) || null, this.aujourdhui());
  }

  ecole(): Ecole {
    return { data: this.DATA, promos: this.promos, aujourdhui: this.aujourdhui(), anneeCourante: this.anneeCourante() };
  }

  computeREF(): RefProjete {
    this.projete = computeREF(this.DATA, this.versionDuBrouillon);
    this.projeteDe = { revision: this.donnees.revision, version: this.versionDuBrouillon(this.DATA) };
    return this.projete;
  }

  /**
   * The projection for a repaint: projected again only when the school data changed through its
   * accessor or the draft is governed by another version since the last projection.
   */
  projectionAJour(): RefProjete {
    const avant = this.projeteDe;
    if (avant && avant.revision === this.donnees.revision && avant.version === this.versionDuBrouillon(this.DATA)) return this.projete;
    return this.computeREF();
  }

  /** Writes the school data record without its working view. */
  private persistData(): void {
    const copie: Enregistrement = { ...this.DATA };
    for (const champ of CHAMPS_DE_VUE) delete copie[champ];
    ecrire(this.stockage, CLES.data, copie);
  }

  /** The one commit after a change to the referential or the school organisation. */
  private apresDonnees({ repeindre = true, depuisDico = false, projection = true }: SuiteDonnees = {}): void {
    if (!projection) {
      this.persistData();
      return;
    }
    if (depuisDico) materialize(this.DATA);
    else {
      absorb(this.DATA);
      if (this.DATA._viewOf !== this.DATA.activeDiplome) materialize(this.DATA);
    }
    this.persistData();
    this.computeREF();
    this.brouillon.modifier((F) => this.alignerBrouillon(F, this.REF));
    if (repeindre) this.repeindre('donnees');
  }

  surRepeinte(rappel: (quoi: Repeinte) => void): () => void {
    this.abonnes.add(rappel);
    return () => this.abonnes.delete(rappel);
  }

  repeindre(quoi: Repeinte): void {
    for (const rappel of this.abonnes) rappel(quoi);
  }
}
