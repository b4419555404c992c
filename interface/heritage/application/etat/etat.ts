import { texte } from '../commun/objets';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import type { Ecole, Promo } from '../etablissement/types';
import { absorb, materialize } from '../referentiel/modele';
import { computeREF, type ResolveurVersion } from '../referentiel/projection';
import type { Donnees, RefProjete } from '../referentiel/types';
import { versionPourF } from '../referentiel/versions';
import { CLES, accesseur, ecrire, type Stockage } from './stockage';

export type Enregistrement = Record<string, unknown>;
export interface Preferences extends Enregistrement { critLabel: string }

const CHAMPS_DE_VUE = ['ues', 'ecs', 'blocs', 'competences', '_viewOf'] as const;

/** What a repaint concerns; the screens subscribe to what they show. */
export type Repeinte = 'donnees';

/**
 * The one state container of the assessment screens: the records loaded at start, and the
 * operations that write them through to the entry store.
 */
export class Etat {
  REF!: RefProjete;
  /** The version of the referential that governs the draft, or none (the working referential). */
  versionDuBrouillon: ResolveurVersion = (data) => versionPourF(data, this.promos, this.F);
  /** Brings the draft in line with a new projection; set by the assessment record. Never drops lines. */
  alignerBrouillon: (F: Enregistrement, REF: RefProjete) => void = () => {};
  private readonly abonnes = new Set<(quoi: Repeinte) => void>();
  readonly LS: ReturnType<typeof accesseur>;

  constructor(
    readonly stockage: Stockage,
    public DATA: Donnees,
    public promos: Promo[],
    public fiches: Enregistrement[],
    public F: Enregistrement,
    public PREFS: Preferences,
    public ECH: Enregistrement,
    public MOD: Enregistrement,
    private readonly horloge: () => Date = () => new Date(),
  ) {
    this.LS = accesseur(stockage);
    this.computeREF();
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
    this.REF = computeREF(this.DATA, this.versionDuBrouillon);
    return this.REF;
  }

  /** Writes the school data record without its working view. */
  persistData(): void {
    const copie: Enregistrement = { ...this.DATA };
    for (const champ of CHAMPS_DE_VUE) delete copie[champ];
    ecrire(this.stockage, CLES.data, copie);
  }

  /** The one commit after a change to the referential or the school organisation. */
  saveData(repaint = true, fromDico = false): void {
    if (fromDico) materialize(this.DATA);
    else {
      absorb(this.DATA);
      if (this.DATA._viewOf !== this.DATA.activeDiplome) materialize(this.DATA);
    }
    this.persistData();
    this.computeREF();
    this.alignerBrouillon(this.F, this.REF);
    this.saveDraft();
    if (repaint) this.repeindre('donnees');
  }

  savePromos(): void {
    ecrire(this.stockage, CLES.promos, this.promos);
  }

  saveDraft(): void {
    ecrire(this.stockage, CLES.draft, this.F);
  }

  saveFiches(): void {
    ecrire(this.stockage, CLES.fiches, this.fiches);
  }

  savePrefs(): void {
    ecrire(this.stockage, CLES.prefs, this.PREFS);
  }

  saveEch(): void {
    ecrire(this.stockage, CLES.echelles, this.ECH);
  }

  saveMod(): void {
    ecrire(this.stockage, CLES.modules, this.MOD);
  }

  surRepeinte(rappel: (quoi: Repeinte) => void): () => void {
    this.abonnes.add(rappel);
    return () => this.abonnes.delete(rappel);
  }

  repeindre(quoi: Repeinte): void {
    for (const rappel of this.abonnes) rappel(quoi);
  }
}
