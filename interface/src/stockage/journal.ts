// The change journal: per saved assessment, when its shared content last changed and by whom.
import { jsonCanonique } from '../commun/json-canonique';
import { estObjet, lireJson } from '../commun/json';
import { lirePartage } from '../commun/lecture-partagee';

export const cleFiches = 'dnmade.fiches';
export const cleJournal = 'orvel.modifications';

export interface Tampon {
  le: string;
  par: string;
}

/** Keyed by assessment id; a Map, since ids come from data. */
export type Journal = Map<string, Tampon>;

export function lireJournal(texte: string | null | undefined): Journal {
  const journal: Journal = new Map();
  const valeur = lireJson(texte);
  if (!estObjet(valeur)) return journal;
  for (const [id, membre] of Object.entries(valeur)) {
    if (typeof membre === 'string') journal.set(id, { le: membre, par: '' });
    else if (estObjet(membre) && typeof membre.le === 'string')
      journal.set(id, { le: membre.le, par: typeof membre.par === 'string' ? membre.par : '' });
  }
  return journal;
}

export function ecrireJournal(journal: Journal): string {
  return JSON.stringify(Object.fromEntries([...journal].map(([id, t]) => [id, { le: t.le, par: t.par }])));
}

// Members that belong to one teacher's own copy of an assessment: they never make it "changed".
export const membresLocaux: readonly string[] = ['res', 'eleves', 'eleveIds', 'eleveId', 'restit', 'suivi', 'date', 'promoId', 'refV'];

/** The assessment without its local members (what two teachers share), `id` kept. */
export function modeleDe(fiche: Record<string, unknown>): Record<string, unknown> {
  // fromEntries defines members, so a "__proto__" key stays an ordinary member.
  return Object.fromEntries(Object.entries(fiche).filter(([cle]) => !membresLocaux.includes(cle)));
}

/** The saved assessments with a usable id; anything malformed is skipped. */
export function lireFiches(texte: string | null | undefined): { id: string; fiche: Record<string, unknown> }[] {
  return fichesDe(lireJson(texte));
}

/** `lireFiches` through the shared reader, the text parsed once for every reader: never change the result. */
export const lireFichesPartagees = (texte: string | null | undefined) => fichesDe(lirePartage(cleFiches, texte));

/** `lireFiches` of a value already parsed. */
export function fichesDe(valeur: unknown): { id: string; fiche: Record<string, unknown> }[] {
  if (!Array.isArray(valeur)) return [];
  return valeur
    .filter((f): f is Record<string, unknown> => estObjet(f) && typeof f.id === 'string' && f.id !== '')
    .map((fiche) => ({ id: fiche.id as string, fiche }));
}

/**
 * The saved assessments of one text, read once: each with its shared members as the engine writes
 * them and, once asked, as canonical text. Kept from one change to the next, so that a change of one
 * assessment among thousands canonicalises that one only.
 */
export class VersionFiches {
  private readonly liste: { id: string; partage: Record<string, unknown>; brut: string; modele?: string }[];
  private readonly premiers = new Map<string, VersionFiches['liste'][number]>();

  constructor(readonly texte: string | null) {
    // The engine's text of the shared members only: the results, the bulk of a record, never count.
    this.liste = lireFiches(texte).map(({ id, fiche }) => {
      const partage = modeleDe(fiche);
      return { id, partage, brut: JSON.stringify(partage) };
    });
    for (const f of this.liste) if (!this.premiers.has(f.id)) this.premiers.set(f.id, f);
  }

  /** Every record in order, duplicates included; `ancienne` answers whether its model is the same there. */
  *changes(ancienne: VersionFiches): Generator<{ id: string; change: boolean }> {
    for (const f of this.liste) {
      const a = ancienne.premiers.get(f.id);
      // The same engine text means the same record; otherwise the shared models decide.
      const change = !a || (a.brut !== f.brut && (a.modele ??= jsonCanonique(a.partage)) !== (f.modele ??= jsonCanonique(f.partage)));
      yield { id: f.id, change };
    }
  }
}

export interface ChangementFiches {
  precedentes: string | null | VersionFiches;
  nouvelles: string | null | VersionFiches;
  journal: Journal;
  maintenant: string;
  par: string;
}

const version = (v: string | null | VersionFiches) => (v instanceof VersionFiches ? v : new VersionFiches(v));
const texteDe = (v: string | null | VersionFiches) => (v instanceof VersionFiches ? v.texte : v);

/** The new journal, or 'inchange' when it stays as it is. */
export function calculerJournal(c: ChangementFiches): Journal | 'inchange' {
  if (texteDe(c.precedentes) === texteDe(c.nouvelles)) return 'inchange';
  const nouveau: Journal = new Map();
  let tamponne = false;
  for (const { id, change } of version(c.nouvelles).changes(version(c.precedentes))) {
    if (!change) {
      const tampon = c.journal.get(id);
      if (tampon) nouveau.set(id, tampon);
    } else {
      nouveau.set(id, { le: c.maintenant, par: c.par });
      tamponne = true;
    }
  }
  const manquant = [...c.journal.keys()].some((id) => !nouveau.has(id));
  return tamponne || manquant ? nouveau : 'inchange';
}
