import { longueurPoints, replierEspaces, sansAccents } from '../../../src/commun/texte';

// What the school and settings panes accept from the keyboard or a paste. A refused text is never
// stored; the pane keeps it in its field and says why.

/** Longest accepted text per field, in characters (code points). */
export const LIMITES = {
  /** First or family name, as for the user's own identity. */
  nomPersonne: 80,
  nomEtablissement: 150,
  uai: 8,
  ville: 80,
  academie: 80,
  nomDiplome: 80,
  mention: 80,
  /** The code heads every promotion name and year identifier. */
  codeDiplome: 10,
  codeAnnee: 12,
  libelleNiveau: 60,
  livrable: 80,
  nature: 40,
  vocabulaire: 60,
  niveauLibre: 40,
} as const;

export const NIVEAUX_LIBRES_MAX = 10;
export const ANNEE_DEBUT_MIN = 2000;
export const ANNEE_DEBUT_MAX = 2100;

// White space, format characters (zero-width spaces and joiners, direction marks), controls, lone
// combining marks and the blank letters some fonts draw as nothing.
const INVISIBLES = /[\s\p{Cc}\p{Cf}\p{Mn}\p{Me}\u115F\u1160\u3164\uFFA0\u2800]/gu;
const FORMATS = /\p{Cf}/gu;

/** A non-empty text in which nothing would be seen. */
export function estInvisible(texte: string): boolean {
  return texte !== '' && texte.replace(INVISIBLES, '') === '';
}

/** The form under which two names are the same: composed, format characters gone, blanks folded, lower case. */
export function cleNom(nom: string): string {
  return replierEspaces(String(nom ?? '').normalize('NFC').replace(FORMATS, '')).toLowerCase();
}

export interface RegleTexte {
  max: number;
  /** A name: made only of invisible characters, it is refused. */
  nom?: boolean;
}

/** Null when the text may be stored, else the reason shown beside the field. */
export function verifierTexte(texte: string, regle: RegleTexte): string | null {
  const n = longueurPoints(texte);
  if (n > regle.max) return `${regle.max} caractères au plus (ici ${n}) : le texte n'est pas enregistré tant qu'il dépasse.`;
  if (regle.nom && estInvisible(texte)) return "Ce nom n'a que des espaces ou des caractères invisibles : il n'est pas enregistré.";
  return null;
}

/** The start year typed for a promotion, or the reason it is refused. */
export function lireAnneeDebut(saisie: string): { annee: number } | { erreur: string } {
  const t = String(saisie ?? '').trim();
  const n = /^\d{1,4}$/.test(t) ? Number(t) : NaN;
  if (n >= ANNEE_DEBUT_MIN && n <= ANNEE_DEBUT_MAX) return { annee: n };
  return { erreur: `L'année de début est une année entre ${ANNEE_DEBUT_MIN} et ${ANNEE_DEBUT_MAX}.` };
}

const TITRES = new Set([
  'prenom', 'prenoms', 'nom', 'noms', 'famille', 'de', 'des', 'du', 'eleve', 'eleves', 'etudiant', 'etudiante', 'etudiants', 'apprenant',
  'civilite', 'name', 'first', 'last', 'firstname', 'lastname', 'surname', 'given',
]);
const TITRES_DE_NOM = new Set(['prenom', 'prenoms', 'nom', 'noms', 'name', 'firstname', 'lastname', 'surname']);

/** "Prénom Nom", "NOM;Prénom", "Nom de famille\tPrénom": column titles copied with the names. */
export function estLigneTitres(ligne: string): boolean {
  const mots = sansAccents(ligne).split(/[\s;,|/·:_.-]+/u).filter(Boolean);
  return mots.length > 0 && mots.every((m) => TITRES.has(m)) && mots.some((m) => TITRES_DE_NOM.has(m));
}

export interface Collage {
  /** The lines to add, in order. */
  lignes: string[];
  /** The first line, left out as column titles. */
  titres: string | null;
  /** How many lines had nothing visible. */
  invisibles: number;
  /** Lines whose name is already in the promotion, or earlier in the paste. */
  doublons: string[];
  /** Lines with a first or family name longer than a name may be. */
  tropLongues: string[];
}

/**
 * Sorts pasted lines. `partiesDe` splits a line into first and family name, `existants` are the
 * names already there. With `forcer`, duplicates are added like the other lines.
 */
export function analyserCollage(
  lignes: readonly string[],
  partiesDe: (ligne: string) => { prenom: string; nomFam: string },
  existants: readonly string[],
  forcer = false,
): Collage {
  const r: Collage = { lignes: [], titres: null, invisibles: 0, doublons: [], tropLongues: [] };
  const vus = new Set(existants.map(cleNom).filter(Boolean));
  lignes.forEach((ligne, i) => {
    const { prenom, nomFam } = partiesDe(ligne);
    if (estInvisible(ligne)) r.invisibles++;
    else if (i === 0 && estLigneTitres(ligne)) r.titres = ligne;
    else if (longueurPoints(prenom) > LIMITES.nomPersonne || longueurPoints(nomFam) > LIMITES.nomPersonne) r.tropLongues.push(ligne);
    else {
      const cle = cleNom(prenom + ' ' + nomFam);
      if (!forcer && vus.has(cle)) r.doublons.push(ligne);
      else r.lignes.push(ligne);
      vus.add(cle);
    }
  });
  return r;
}

/** The ids of records whose name another record of the list also bears (empty names excepted). */
export function idsEnDouble<T extends { id: string }>(liste: readonly T[], nomDe: (x: T) => string): Set<string> {
  const parCle = new Map<string, string[]>();
  for (const x of liste) {
    const cle = cleNom(nomDe(x));
    if (cle) parCle.set(cle, [...(parCle.get(cle) ?? []), x.id]);
  }
  return new Set([...parCle.values()].filter((ids) => ids.length > 1).flat());
}

/** Labels made distinct for a list: a label borne more than once gets " (1)", " (2)"… in order. */
export function libellesDistincts(libelles: readonly string[]): string[] {
  const total = new Map<string, number>();
  for (const l of libelles) total.set(l, (total.get(l) ?? 0) + 1);
  const rang = new Map<string, number>();
  return libelles.map((l) => {
    if (total.get(l)! < 2) return l;
    const n = (rang.get(l) ?? 0) + 1;
    rang.set(l, n);
    return `${l} (${n})`;
  });
}

/**
 * A start year giving a name no other promotion bears: the preferred one, else the years before it
 * (the cohorts already under way), else those after it; null when every year is taken.
 */
export function anneeDebutLibre(prefere: number, nomPour: (debut: number) => string, pris: ReadonlySet<string>): number | null {
  const depart = Math.min(Math.max(prefere, ANNEE_DEBUT_MIN), ANNEE_DEBUT_MAX);
  for (let a = depart; a >= ANNEE_DEBUT_MIN; a--) if (!pris.has(nomPour(a))) return a;
  for (let a = depart + 1; a <= ANNEE_DEBUT_MAX; a++) if (!pris.has(nomPour(a))) return a;
  return null;
}
