// How each received item compares with the local data, and what is proposed by default.
import { jsonCanonique } from '../commun/json-canonique';
import { estObjet } from '../commun/json';
import { normaliserComparaison } from '../commun/texte';
import type { Entrees } from '../stockage/entrees';
import { cleFiches, cleJournal, lireFichesPartagees, lireJournal, modeleDe } from '../stockage/journal';
import { entreeDuDiplome, memeDiplome, type EnTeteReferentiel, type EntreeCatalogue } from './catalogue';
import { depouiller } from './empreinte';
import type { ItemEvaluation, ItemReferentiel, Paquet } from './paquet';

export type EtatReferentiel =
  | { etat: 'inconnue' | 'diplome-absent' | 'different' }
  | { etat: 'identique'; versionId: string };

export interface ComparaisonEvaluation {
  identifiant: string;
  titre: string;
  action: 'creer' | 'modifier' | 'aucune';
  modifieIciLe: string;
  modifieIciPar: string;
  modifieDansFichierLe: string;
  modifieDansFichierPar: string;
  rubriquesModifiees: string[];
  referentiel: EtatReferentiel;
  versionLocalePlusRecente: boolean;
  proposee: boolean;
  recue: ItemEvaluation;
}

export const typesDifferences = ['blocs', 'ues', 'ecs', 'competences'] as const;
export type TypeDifference = (typeof typesDifferences)[number];

export interface DifferencesType {
  ajoutes: string[];
  retires: string[];
  modifies: string[];
}

export type Differences = Record<TypeDifference, DifferencesType>;

export interface ComparaisonReferentiel {
  identifiant: string;
  diplome: string;
  mention: string;
  dateVersion: string;
  action: 'aucune' | 'ajouter' | 'creer-diplome';
  /** For "ajouter": the local diploma the version goes to. */
  diplomeId: string;
  differences: Differences | null;
  recu: ItemReferentiel;
}

export const sansIntitule = '(sans intitulé)';

const libelles = new Map<string, string>([
  ['titre', 'Intitulé'],
  ['consignes', 'Consignes'],
  ['livrables', 'Livrables'],
  ['items', 'Compétences et critères'],
  ['semestre', 'Semestre'],
  ['classes', 'Promotions'],
  ['classe', 'Promotions'],
  ['prof', 'Enseignant·es'],
  ['profs', 'Enseignant·es'],
  ['ues', "Unités d'enseignement"],
  ['ecCodes', 'Enseignements constitutifs'],
  ['preset', 'Échelle'],
  ['niveaux', 'Échelle'],
  ['distribPrev', 'Date de distribution'],
  ['renduPrev', 'Date de rendu'],
  ['opts', 'Options d\'affichage'],
]);
const autresReglages = 'Autres réglages';

const collationFrancaise = new Intl.Collator('fr');

/** The key of a referential across installations: diploma, mention and fingerprint. */
export function identifiantReferentiel(h: EnTeteReferentiel): string {
  return normaliserComparaison(h.diplome) + '|' + normaliserComparaison(h.mention) + '|' + h.empreinte;
}

/** Labels of the sections two models differ in, each once, in French order. */
export function rubriquesModifiees(local: Record<string, unknown>, recu: Record<string, unknown>): string[] {
  const noms = new Set([...Object.keys(local), ...Object.keys(recu)]);
  const valeur = (m: Record<string, unknown>, cle: string) => (Object.hasOwn(m, cle) ? m[cle] : null);
  const trouvees = new Set<string>();
  for (const nom of noms)
    if (jsonCanonique(valeur(local, nom)) !== jsonCanonique(valeur(recu, nom))) trouvees.add(libelles.get(nom) ?? autresReglages);
  return [...trouvees].sort(collationFrancaise.compare);
}

export function etatReferentiel(base: EnTeteReferentiel | null, catalogue: readonly EntreeCatalogue[]): EtatReferentiel {
  if (!base) return { etat: 'inconnue' };
  const memes = catalogue.filter((e) => memeDiplome(e, base));
  if (memes.length === 0) return { etat: 'diplome-absent' };
  const identiques = memes.filter((e) => e.empreinte === base.empreinte);
  if (identiques.length === 0) return { etat: 'different' };
  // The working referential comes first in the catalogue; a validated version is preferred.
  return { etat: 'identique', versionId: identiques.find((e) => e.versionId !== '')?.versionId ?? '' };
}

export function comparerEvaluations(entrees: Entrees, paquet: Paquet, catalogue: readonly EntreeCatalogue[]): ComparaisonEvaluation[] {
  const locales = new Map<string, Record<string, unknown>>();
  for (const { id, fiche } of lireFichesPartagees(entrees[cleFiches])) if (!locales.has(id)) locales.set(id, fiche);
  const journal = lireJournal(entrees[cleJournal]);
  return paquet.evaluations.map((recue) => {
    const id = recue.modele.id as string;
    const locale = locales.get(id);
    const modeleLocal = locale && modeleDe(locale);
    const action = !modeleLocal ? 'creer' : jsonCanonique(modeleLocal) === jsonCanonique(recue.modele) ? 'aucune' : 'modifier';
    const tampon = locale ? journal.get(id) : undefined;
    const ici = tampon?.le ?? '';
    const plusRecente = action === 'modifier' && ici !== '' && recue.modifieLe !== '' && ici > recue.modifieLe;
    const titre = recue.modele.titre;
    return {
      identifiant: id,
      titre: typeof titre === 'string' && titre.trim() !== '' ? titre : sansIntitule,
      action,
      modifieIciLe: ici,
      modifieIciPar: tampon?.par ?? '',
      modifieDansFichierLe: recue.modifieLe,
      modifieDansFichierPar: recue.modifiePar,
      rubriquesModifiees: action === 'modifier' && modeleLocal ? rubriquesModifiees(modeleLocal, recue.modele) : [],
      referentiel: etatReferentiel(recue.base, catalogue),
      versionLocalePlusRecente: plusRecente,
      proposee: action === 'creer' || (action === 'modifier' && !plusRecente),
      recue,
    };
  });
}

const membresCles: Record<TypeDifference, string> = { blocs: 'num', ues: 'nom', ecs: 'nom', competences: 'code' };

// Items of one kind by key; when two share a key the first is kept.
function indexer(contenu: unknown, type: TypeDifference): Map<string, string> {
  const index = new Map<string, string>();
  const liste = estObjet(contenu) && Array.isArray(contenu[type]) ? contenu[type] : [];
  for (const item of liste as unknown[]) {
    const propre = depouiller(item);
    const brute = estObjet(propre) && Object.hasOwn(propre, membresCles[type]) ? propre[membresCles[type]] : undefined;
    const cle = typeof brute === 'string' ? brute : jsonCanonique(brute);
    if (!index.has(cle)) index.set(cle, jsonCanonique(propre));
  }
  return index;
}

/** What a received readable content adds, removes and changes against the local one, per kind. */
export function differencesReferentiel(local: unknown, recu: unknown): Differences {
  const d = {} as Differences;
  for (const type of typesDifferences) {
    const l = indexer(local, type);
    const r = indexer(recu, type);
    d[type] = {
      ajoutes: [...r.keys()].filter((k) => !l.has(k)),
      retires: [...l.keys()].filter((k) => !r.has(k)),
      modifies: [...r.keys()].filter((k) => l.has(k) && l.get(k) !== r.get(k)),
    };
  }
  return d;
}

export function comparerReferentiels(paquet: Paquet, catalogue: readonly EntreeCatalogue[]): ComparaisonReferentiel[] {
  return paquet.referentiels.map((recu) => {
    const etat = etatReferentiel(recu, catalogue);
    const commun = { identifiant: identifiantReferentiel(recu), diplome: recu.diplome, mention: recu.mention, dateVersion: recu.dateVersion, recu };
    if (etat.etat === 'identique') return { ...commun, action: 'aucune', diplomeId: '', differences: null };
    if (etat.etat === 'diplome-absent') return { ...commun, action: 'creer-diplome', diplomeId: '', differences: null };
    const diplomeId = catalogue.find((e) => memeDiplome(e, recu))!.diplomeId;
    const localEntree = entreeDuDiplome(catalogue, diplomeId);
    return { ...commun, action: 'ajouter', diplomeId, differences: differencesReferentiel(localEntree?.contenu, recu.contenuLisible) };
  });
}
