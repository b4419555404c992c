// The save scheduler: each change pushes the save back by the delay; one save at a time, always
// of the latest snapshot; a failed snapshot stays pending for the next change or flush.
import type { Entrees } from './entrees';

export interface Minuterie {
  armer(action: () => void, delaiMs: number): unknown;
  desarmer(poignee: unknown): void;
}

export const minuterieNavigateur: Minuterie = {
  armer: (action, delaiMs) => setTimeout(action, delaiMs),
  desarmer: (poignee) => clearTimeout(poignee as ReturnType<typeof setTimeout>),
};

export type Issue = { ok: true } | { ok: false; erreur: unknown };

export type Rapport = (issue: Issue) => void;

export class PlanificateurEnregistrement {
  #enAttente: Entrees | null = null;
  #minuterie: unknown = null;
  #boucle: Promise<Issue> | null = null;
  #arrete = false;

  constructor(
    private readonly enregistrer: (entrees: Entrees) => Promise<void>,
    private readonly delaiMs: number,
    private readonly horloge: Minuterie,
    private readonly rapport: Rapport,
  ) {}

  planifier(instantane: Entrees): void {
    if (this.#arrete) return;
    this.#enAttente = instantane;
    this.#desarmer();
    this.#minuterie = this.horloge.armer(() => {
      this.#minuterie = null;
      void this.#lancer();
    }, this.delaiMs);
  }

  /** Saves what is pending now and waits; the outcome says whether everything reached the vault. */
  async vider(): Promise<Issue> {
    this.#desarmer();
    let issue = await this.#lancer();
    // A change may have arrived between the end of the loop and this point.
    while (issue.ok && this.#enAttente) issue = await this.#lancer();
    return issue;
  }

  /** Saves a map other than the pending one, after any save in flight, without touching the pending slot. */
  async enregistrerAutre(entrees: Entrees): Promise<Issue> {
    while (this.#boucle) await this.#boucle;
    const envoi = (async (): Promise<Issue> => {
      await null; // the slot must hold this save before it can end
      try {
        await this.enregistrer(entrees);
        return { ok: true };
      } catch (erreur) {
        return { ok: false, erreur };
      } finally {
        this.#boucle = null;
      }
    })();
    this.#boucle = envoi;
    return envoi;
  }

  /** No more saves: the page is about to be rebuilt from what the vault now holds. */
  arreter(): void {
    this.#arrete = true;
    this.#enAttente = null;
    this.#desarmer();
  }

  #desarmer(): void {
    if (this.#minuterie !== null) this.horloge.desarmer(this.#minuterie);
    this.#minuterie = null;
  }

  #lancer(): Promise<Issue> {
    this.#boucle ??= this.#tourner();
    return this.#boucle;
  }

  async #tourner(): Promise<Issue> {
    await null; // #lancer must record this loop before it can end
    try {
      while (this.#enAttente) {
        const instantane = this.#enAttente;
        this.#enAttente = null;
        try {
          await this.enregistrer(instantane);
        } catch (erreur) {
          this.#enAttente ??= instantane;
          this.rapport({ ok: false, erreur });
          return { ok: false, erreur };
        }
        this.rapport({ ok: true });
      }
      return { ok: true };
    } finally {
      this.#boucle = null;
    }
  }
}
