// Applying the teacher's choices: a pure function from a fresh entry map, the comparisons shown and
// the ticks to the new entry map handed to remplacerEntrees.
import { jsonCanonique } from '../commun/json-canonique';
import { estObjet, lireJson } from '../commun/json';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { cleFiches, cleJournal, lireJournal, ecrireJournal, membresLocaux } from '../stockage/journal';
import type { ComparaisonEvaluation, ComparaisonReferentiel, EtatReferentiel } from './comparaison';
import { identifiantReferentiel } from './comparaison';
import { cleBrouillon, cleDonnees, clePromos, lirePromos, membre } from './etablissement';
import { lireStructure, typesElements, type ItemReferentiel, type Structure, type TypeElement } from './paquet';

/** A fresh id: the prefix and the first 8 characters of a random UUID. */
export type NouvelId = (prefixe: string) => string;
export const nouvelIdAleatoire: NouvelId = (prefixe) => prefixe + crypto.randomUUID().slice(0, 8);

export const expediteurInconnu = 'un enseignant non identifié';
const couleurNeutre = '#9aa2ae';
const couleurValide = /^#[0-9a-fA-F]{6}$/;

// Members defined, never assigned: a key such as "__proto__" from data stays an ordinary member.
function definir(objet: Record<string, unknown>, cle: string, valeur: unknown): void {
  Object.defineProperty(objet, cle, { value: valeur, enumerable: true, writable: true, configurable: true });
}

function objetMembre(parent: Record<string, unknown>, cle: string): Record<string, unknown> {
  const v = membre(parent, cle);
  if (estObjet(v)) return v;
  const nouveau: Record<string, unknown> = {};
  definir(parent, cle, nouveau);
  return nouveau;
}

// ---------------------------------------------------------------------------------------------
// Dictionary

const membresIdentite: Record<TypeElement, string[]> = {
  ues: ['nom', 'code'],
  ecs: ['nom'],
  blocs: ['num', 'nom'],
  competences: ['code', 'libelle'],
};
const prefixes: Record<TypeElement, string> = { ues: 'u', ecs: 'e', blocs: 'b', competences: 'c' };

function identite(item: Record<string, unknown>, type: TypeElement): string {
  return jsonCanonique(membresIdentite[type].map((m) => (Object.hasOwn(item, m) && item[m] !== undefined ? item[m] : '')));
}

export interface DictionnaireFusionne {
  dictionnaire: Structure;
  structure: Structure;
}

/**
 * Merges a received dictionary into a copy of the local one and rewrites the received structure so
 * that every id names the local element of the same identity. Structure entries the received
 * dictionary does not describe are dropped: kept, they would bind to whatever local element
 * happens to share their id.
 */
export function fusionnerDictionnaire(local: Structure, recu: ItemReferentiel, nouvelId: NouvelId): DictionnaireFusionne {
  const dictionnaire = structuredClone(local);
  const correspondances = {} as Record<TypeElement, Map<string, string>>;
  const decrits = {} as Record<TypeElement, Set<string>>;
  for (const type of typesElements) {
    const liste = dictionnaire[type];
    const parId = new Map<string, Record<string, unknown>>();
    const parIdentite = new Map<string, string>();
    const indexer = (item: Record<string, unknown>) => {
      const id = item.id as string;
      if (!parId.has(id)) parId.set(id, item);
      const cle = identite(item, type);
      if (!parIdentite.has(cle)) parIdentite.set(cle, id);
    };
    liste.forEach(indexer);
    const ajouter = (item: Record<string, unknown>, id: string) => {
      const copie = structuredClone(item);
      definir(copie, 'id', id);
      if (Object.hasOwn(copie, 'couleur') && !(typeof copie.couleur === 'string' && couleurValide.test(copie.couleur))) copie.couleur = couleurNeutre;
      liste.push(copie);
      indexer(copie);
    };
    const carte = new Map<string, string>();
    decrits[type] = new Set();
    for (const item of recu.dictionnaire[type]) {
      const id = item.id as string;
      if (decrits[type].has(id)) continue;
      decrits[type].add(id);
      const localItem = parId.get(id);
      if (!localItem) ajouter(item, id);
      else if (identite(localItem, type) !== identite(item, type)) {
        const meme = parIdentite.get(identite(item, type));
        if (meme !== undefined) carte.set(id, meme);
        else {
          let neuf = nouvelId(prefixes[type]);
          while (parId.has(neuf)) neuf = nouvelId(prefixes[type]);
          ajouter(item, neuf);
          carte.set(id, neuf);
        }
      }
    }
    correspondances[type] = carte;
  }

  const via = (type: TypeElement, id: string) => correspondances[type].get(id) ?? id;
  const structure = {} as Structure;
  for (const type of typesElements)
    structure[type] = structuredClone(recu.structure[type].filter((e) => decrits[type].has(e.id as string)));
  for (const type of typesElements) for (const e of structure[type]) definir(e, 'id', via(type, e.id as string));
  for (const ec of structure.ecs)
    if (typeof ec.ueId === 'string' && ec.ueId !== '') ec.ueId = decrits.ues.has(ec.ueId) ? via('ues', ec.ueId) : '';
  for (const k of structure.competences)
    if (Array.isArray(k.ecs))
      k.ecs = k.ecs
        .filter((l) => !(estObjet(l) && typeof l.id === 'string' && !decrits.ecs.has(l.id)))
        .map((l) => (estObjet(l) && typeof l.id === 'string' ? { ...l, id: via('ecs', l.id) } : l));
  return { dictionnaire, structure };
}

// ---------------------------------------------------------------------------------------------
// Referentials

interface EnTeteVersion {
  id: string;
  date: string;
  note: string;
}

function listeVide(v: unknown): boolean {
  return v === undefined || (Array.isArray(v) && v.length === 0);
}

function diplomeReutilisable(donnees: Record<string, unknown>, promos: Record<string, unknown>[]): string | null {
  const diplomes = donnees.diplomes;
  if (!Array.isArray(diplomes) || diplomes.length !== 1 || !estObjet(diplomes[0])) return null;
  const id = diplomes[0].id;
  if (typeof id !== 'string') return null;
  if (promos.some((p) => p.diplomeId === id)) return null;
  const ref = membre(donnees.refs, id);
  if (ref !== undefined && !(estObjet(ref) && typesElements.every((t) => listeVide(membre(ref, t))))) return null;
  const versions = membre(donnees.versions, id);
  if (Array.isArray(versions) && versions.length > 0) return null;
  return id;
}

/** Adds the received referential as a validated version of a known diploma, not in force. */
function ajouterVersion(donnees: Record<string, unknown>, diplomeId: string, recu: ItemReferentiel, tete: EnTeteVersion, nouvelId: NouvelId): boolean {
  const dico = lireStructure(donnees.dico);
  const diplomes = Array.isArray(donnees.diplomes) ? donnees.diplomes : [];
  if (!dico || !diplomes.some((d) => estObjet(d) && d.id === diplomeId)) return false;
  const { dictionnaire, structure } = fusionnerDictionnaire(dico, recu, nouvelId);
  donnees.dico = dictionnaire;
  const versions = objetMembre(donnees, 'versions');
  const liste = membre(versions, diplomeId);
  definir(versions, diplomeId, [...(Array.isArray(liste) ? liste : []), { ...tete, snap: structure }]);
  return true;
}

/** Fills the empty default diploma, or adds one, with the received referential in force. */
function creerDiplome(
  donnees: Record<string, unknown>,
  promos: Record<string, unknown>[],
  recu: ItemReferentiel,
  tete: EnTeteVersion,
  nouvelId: NouvelId,
): boolean {
  const dico = lireStructure(donnees.dico);
  if (!dico) return false;
  const reutilise = diplomeReutilisable(donnees, promos);
  const { dictionnaire, structure } = fusionnerDictionnaire(dico, recu, nouvelId);
  donnees.dico = dictionnaire;
  let id: string;
  if (reutilise !== null) {
    id = reutilise;
    const d = (donnees.diplomes as Record<string, unknown>[])[0]!;
    d.nom = recu.diplome;
    d.mention = recu.mention;
    donnees.activeDiplome = id;
  } else {
    id = nouvelId('d');
    const diplomes = Array.isArray(donnees.diplomes) ? donnees.diplomes : (donnees.diplomes = []);
    diplomes.push({ id, nom: recu.diplome, mention: recu.mention, code: '', duree: 3 });
  }
  definir(objetMembre(donnees, 'refs'), id, structure);
  definir(objetMembre(donnees, 'versions'), id, [{ ...tete, snap: structuredClone(structure) }]);
  definir(objetMembre(donnees, 'valide'), id, tete.id);
  const niveaux = estObjet(recu.contenuLisible.meta) ? recu.contenuLisible.meta.niveaux : undefined;
  if (listeVide(donnees.niveaux) && Array.isArray(niveaux)) donnees.niveaux = structuredClone(niveaux);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The whole application

export interface ChoixReception {
  /** `identifiant`s of the ticked assessment rows. */
  evaluations: ReadonlySet<string>;
  /** `identifiant`s of the ticked referential rows. */
  referentiels: ReadonlySet<string>;
}

export interface ContexteApplication {
  instant: Date;
  /** The package's `expediteur`, possibly empty. */
  expediteur: string;
  nouvelId?: NouvelId;
  /** Students and results (run on the map once the assessments are in place). */
  etapeEleves?: (entrees: Entrees) => Entrees;
}

export interface ResultatApplication {
  entrees: Entrees;
  /** Referential identifiant → id of the version it became. */
  versionsCreees: Map<string, string>;
  /** The assessment comparisons, relinked to the versions just created. */
  evaluations: ComparaisonEvaluation[];
}

const formatCourt = new Intl.DateTimeFormat('fr-FR', { dateStyle: 'short', timeStyle: 'short' });

function appliquerReferentiels(
  entrees: Entrees,
  referentiels: readonly ComparaisonReferentiel[],
  choix: ChoixReception,
  c: ContexteApplication,
  nouvelId: NouvelId,
): Map<string, string> {
  const appliques = new Map<string, string>();
  const aAppliquer = referentiels.filter((r) => r.action !== 'aucune' && choix.referentiels.has(r.identifiant));
  if (aAppliquer.length === 0) return appliques;
  const donnees = lireJson(entrees[cleDonnees]);
  if (!estObjet(donnees)) return appliques;
  const promos = lirePromos(entrees[clePromos]);
  const note = 'Reçu de ' + (c.expediteur || expediteurInconnu) + ' le ' + formatCourt.format(c.instant);
  for (const r of aAppliquer) {
    if (appliques.has(r.identifiant)) continue;
    const tete = { id: nouvelId('v'), date: r.dateVersion || c.instant.toISOString().slice(0, 10), note };
    const fait = r.action === 'ajouter' ? ajouterVersion(donnees, r.diplomeId, r.recu, tete, nouvelId) : creerDiplome(donnees, promos, r.recu, tete, nouvelId);
    if (fait) appliques.set(r.identifiant, tete.id);
  }
  if (appliques.size > 0) entrees[cleDonnees] = JSON.stringify(donnees);
  return appliques;
}

function relier(evaluations: readonly ComparaisonEvaluation[], versions: Map<string, string>): ComparaisonEvaluation[] {
  return evaluations.map((e) => {
    const versionId = e.recue.base ? versions.get(identifiantReferentiel(e.recue.base)) : undefined;
    if (versionId === undefined) return e;
    const referentiel: EtatReferentiel = { etat: 'identique', versionId };
    return { ...e, referentiel };
  });
}

function appliquerEvaluations(entrees: Entrees, evaluations: readonly ComparaisonEvaluation[], choix: ChoixReception, c: ContexteApplication): void {
  const retenues = evaluations.filter((e) => e.action !== 'aucune' && choix.evaluations.has(e.identifiant));
  if (retenues.length === 0) return;
  const stockees = lireJson(entrees[cleFiches]);
  // A stored list that cannot be read is never written over.
  if (entrees[cleFiches] !== undefined && !Array.isArray(stockees)) return;
  const fiches: unknown[] = Array.isArray(stockees) ? stockees : [];
  const journal = lireJournal(entrees[cleJournal]);
  const parId = new Map(retenues.map((e) => [e.identifiant, e]));
  const appliquees = new Set<string>();
  // Looked up again in this map, not in the one the comparisons were made on.
  const remplacees = fiches.map((f) => {
    if (!estObjet(f) || typeof f.id !== 'string' || appliquees.has(f.id)) return f;
    const e = parId.get(f.id);
    if (!e) return f;
    appliquees.add(f.id);
    const nouvelle = structuredClone(e.recue.modele);
    for (const m of membresLocaux) if (Object.hasOwn(f, m)) definir(nouvelle, m, f[m]);
    definir(nouvelle, 'id', f.id);
    return nouvelle;
  });
  const nouvelles: Record<string, unknown>[] = [];
  for (const e of retenues) {
    if (appliquees.has(e.identifiant)) continue;
    appliquees.add(e.identifiant);
    const nouvelle = structuredClone(e.recue.modele);
    if (e.referentiel.etat === 'identique' && e.referentiel.versionId !== '') nouvelle.refV = e.referentiel.versionId;
    nouvelles.push(nouvelle);
  }
  for (const e of retenues)
    journal.set(e.identifiant, { le: e.modifieDansFichierLe || c.instant.toISOString(), par: e.modifieDansFichierPar });
  entrees[cleFiches] = JSON.stringify([...nouvelles, ...remplacees]);
  entrees[cleJournal] = ecrireJournal(journal);
}

/**
 * The new entry map for the ticked rows. `frais` must be read from the store at the moment of
 * applying, so that nothing written since the comparisons were shown is lost.
 */
export function appliquerReception(
  frais: Entrees,
  evaluations: readonly ComparaisonEvaluation[],
  referentiels: readonly ComparaisonReferentiel[],
  choix: ChoixReception,
  c: ContexteApplication,
): ResultatApplication {
  const nouvelId = c.nouvelId ?? nouvelIdAleatoire;
  let entrees = entreesDe(Object.entries(frais));
  const versionsCreees = appliquerReferentiels(entrees, referentiels, choix, c, nouvelId);
  const reliees = relier(evaluations, versionsCreees);
  appliquerEvaluations(entrees, reliees, choix, c);
  if (c.etapeEleves) entrees = c.etapeEleves(entrees);
  return { entrees: suivreBrouillon(frais, entrees), versionsCreees, evaluations: reliees };
}

// ---------------------------------------------------------------------------------------------
// The draft

function ficheDe(entrees: Entrees, id: string): Record<string, unknown> | undefined {
  const fiches = lireJson(entrees[cleFiches]);
  if (!Array.isArray(fiches)) return undefined;
  return fiches.find((f): f is Record<string, unknown> => estObjet(f) && f.id === id);
}

const egal = (a: unknown, b: unknown) => jsonCanonique(a) === jsonCanonique(b);

// Three-way merge of one level: what the merge changed wins, unless the teacher changed it too
// without saving; then `brouillonGagne` decides.
function fusion3(
  base: Record<string, unknown>,
  brouillon: Record<string, unknown>,
  fusionne: Record<string, unknown>,
  brouillonGagne: (cle: string) => boolean,
  conflit?: (cle: string, b: unknown, f: unknown, o: unknown) => unknown,
): Record<string, unknown> {
  const resultat: Record<string, unknown> = {};
  const cles = new Set([...Object.keys(brouillon), ...Object.keys(fusionne), ...Object.keys(base)]);
  const lire = (o: Record<string, unknown>, k: string) => (Object.hasOwn(o, k) ? o[k] : undefined);
  for (const k of cles) {
    const o = lire(base, k);
    const b = lire(brouillon, k);
    const f = lire(fusionne, k);
    let v: unknown;
    if (egal(o, f)) v = b;
    else if (egal(o, b)) v = f;
    else v = conflit ? conflit(k, b, f, o) : brouillonGagne(k) ? b : f;
    if (v !== undefined) definir(resultat, k, v);
  }
  return resultat;
}

/**
 * The draft "dnmade.draft" is a separate copy of the assessment being composed: when the merge
 * changed its saved record, the draft follows, or its next save would undo the merge. Changes the
 * teacher has not saved yet are kept: results typed in the draft win over received ones for the
 * same student; content the teacher chose to receive wins over unsaved content edits.
 */
export function suivreBrouillon(avant: Entrees, apres: Entrees): Entrees {
  const brouillon = lireJson(apres[cleBrouillon]);
  if (!estObjet(brouillon) || typeof brouillon.id !== 'string' || brouillon.id === '') return apres;
  if (apres[cleBrouillon] !== avant[cleBrouillon]) return apres;
  const ficheAvant = ficheDe(avant, brouillon.id);
  const ficheApres = ficheDe(apres, brouillon.id);
  if (!ficheAvant || !ficheApres || egal(ficheAvant, ficheApres)) return apres;
  const local = new Set(membresLocaux);
  const suivi = fusion3(ficheAvant, brouillon, ficheApres, (k) => local.has(k), (k, b, f, o) =>
    k === 'res' && estObjet(b) && estObjet(f) ? fusion3(estObjet(o) ? o : {}, b, f, () => true) : local.has(k) ? b : f,
  );
  const resultat = entreesDe(Object.entries(apres));
  resultat[cleBrouillon] = JSON.stringify(suivi);
  return resultat;
}
