// Received students and results: the sender's promotion and students are matched with the
// receiver's (created or completed when needed), the sender's student keys translated, and the
// results merged. Everything keyed by received data goes through Maps or null-prototype objects.
import { jsonCanonique } from '../commun/json-canonique';
import { estObjet, lireJson } from '../commun/json';
import { normaliserComparaison } from '../commun/texte';
import type { Entrees } from '../stockage/entrees';
import { cleFiches } from '../stockage/journal';

/** What this step needs of a received evaluation item. */
export interface ItemAvecEleves {
  modele: Record<string, unknown>;
  donneesEleves: { promotionId: string; champs: Record<string, unknown> } | null;
}

export interface PromotionRecue {
  id: string;
  nom: string;
  diplome: string;
  mention: string;
  debut: number | null;
  eleves: readonly { id: string; nom: string }[];
}

export interface PaquetAvecEleves {
  evaluations: readonly ItemAvecEleves[];
  promotions: readonly PromotionRecue[];
}

/** A catalogue entry, as far as placing a promotion goes. */
export interface DiplomeCatalogue {
  diplomeId: string;
  diplome: string;
  mention: string;
}

export interface Bilan {
  nouveaux: number;
  differents: number;
  identiques: number;
}

export interface LigneEleves {
  identifiant: string;
  possible: boolean;
  bilan: Bilan;
  elevesAjoutes: number;
  promotionCreee: boolean;
}

export type GenerateurEleve = () => string;

export const generateurEleveAleatoire: GenerateurEleve = () => 's' + crypto.randomUUID().slice(0, 8);

const clePromos = 'dnmade.promos';
type Objet = Record<string, unknown>;

interface Fusion {
  ligne: LigneEleves;
  /** Members to set on the local assessment. */
  champs: Map<string, unknown>;
  /** The promotions after this merge (the same array when unchanged). */
  promos: unknown[];
}

const own = (o: Objet, cle: string): unknown => (Object.hasOwn(o, cle) ? o[cle] : undefined);
const norm = (nom: string) => normaliserComparaison(nom);

function lignes(texte: unknown): string[] {
  if (typeof texte !== 'string') return [];
  return texte
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => l !== '');
}

function nomEleve(e: Objet): string {
  if (typeof e.nom === 'string') return e.nom;
  return [e.prenom, e.nomFam].filter((p): p is string => typeof p === 'string' && p.trim() !== '').join(' ');
}

// A copy keyed by data: "__proto__" stays an ordinary member.
function copieCles(o: unknown): Objet {
  const copie: Objet = Object.create(null) as Objet;
  if (estObjet(o)) for (const [k, v] of Object.entries(o)) copie[k] = v;
  return copie;
}

function listeLibre(local: Objet | undefined, champs: Objet, correspondance: Map<string, string>): { ajoutes: number; eleves?: string } {
  const locales = lignes(local ? own(local, 'eleves') : undefined);
  let ajoutes = 0;
  lignes(champs.eleves).forEach((ligne, t) => {
    let j = locales.findIndex((l) => norm(l) === norm(ligne));
    if (j < 0) {
      j = locales.push(ligne) - 1;
      ajoutes++;
    }
    correspondance.set('libre' + t, 'libre' + j);
  });
  // The teacher's text is rewritten only when someone joins it.
  return ajoutes > 0 ? { ajoutes, eleves: locales.join('\n') } : { ajoutes };
}

interface Placement {
  promos: unknown[];
  promotionId: string;
  ajoutes: number;
  creee: boolean;
}

function placerPromotion(
  recue: PromotionRecue,
  promos: unknown[],
  catalogue: readonly DiplomeCatalogue[],
  correspondance: Map<string, string>,
  nouvelId: GenerateurEleve,
): Placement | null {
  const diplome = catalogue.find((e) => norm(e.diplome) === norm(recue.diplome) && norm(e.mention) === norm(recue.mention));
  const nomRecu = norm(recue.nom);
  let index = promos.findIndex((p) => estObjet(p) && own(p, 'id') === recue.id);
  if (index < 0 && diplome && nomRecu !== '')
    index = promos.findIndex(
      (p) => estObjet(p) && own(p, 'diplomeId') === diplome.diplomeId && typeof p.nom === 'string' && norm(p.nom) === nomRecu,
    );
  if (index < 0) {
    if (!diplome) return null;
    const promotion: Objet = { id: recue.id, nom: recue.nom, diplomeId: diplome.diplomeId };
    if (recue.debut !== null) promotion.debut = recue.debut;
    promotion.liste = recue.eleves.map((e) => ({ id: e.id, nom: e.nom }));
    promotion.eleves = recue.eleves.map((e) => e.nom).join('\n');
    for (const e of recue.eleves) correspondance.set(e.id, e.id);
    return { promos: [...promos, promotion], promotionId: recue.id, ajoutes: recue.eleves.length, creee: true };
  }

  const locale = promos[index] as Objet;
  // Existing students are kept whole (first and family names as typed); the reduced form only serves matching.
  const liste: Objet[] = Array.isArray(locale.liste) ? locale.liste.filter(estObjet) : [];
  const ajoutes: Objet[] = [];
  for (const e of recue.eleves) {
    const tous = [...liste, ...ajoutes];
    const nomE = norm(e.nom);
    const trouve =
      tous.find((l) => own(l, 'id') === e.id) ?? (nomE === '' ? undefined : tous.find((l) => norm(nomEleve(l)) === nomE));
    if (trouve && typeof trouve.id === 'string') {
      correspondance.set(e.id, trouve.id);
      continue;
    }
    const id = nouvelId();
    ajoutes.push({ id, nom: e.nom });
    correspondance.set(e.id, id);
  }
  const promotionId = typeof locale.id === 'string' ? locale.id : recue.id;
  if (ajoutes.length === 0) return { promos, promotionId, ajoutes: 0, creee: false };
  const nouvelleListe = [...(Array.isArray(locale.liste) ? locale.liste : []), ...ajoutes];
  const modifiee: Objet = { ...locale, liste: nouvelleListe, eleves: nouvelleListe.filter(estObjet).map(nomEleve).join('\n') };
  const suite = [...promos];
  suite[index] = modifiee;
  return { promos: suite, promotionId, ajoutes: ajoutes.length, creee: false };
}

/** One assessment's students' data merged into the local data; null when the item carries none. */
export function fusionnerEleves(
  local: Objet | undefined,
  item: ItemAvecEleves,
  promos: unknown[],
  paquet: PaquetAvecEleves,
  catalogue: readonly DiplomeCatalogue[],
  remplacer: boolean,
  nouvelId: GenerateurEleve,
): Fusion | null {
  const donnees = item.donneesEleves;
  if (!donnees) return null;
  const identifiant = String(item.modele.id);
  const impossible: Fusion = {
    ligne: { identifiant, possible: false, bilan: { nouveaux: 0, differents: 0, identiques: 0 }, elevesAjoutes: 0, promotionCreee: false },
    champs: new Map(),
    promos,
  };
  const champs = donnees.champs;
  const correspondance = new Map<string, string>();
  const aPoser = new Map<string, unknown>();
  let ajoutes = 0;
  let creee = false;
  let suitePromos = promos;

  if (donnees.promotionId === '') {
    const libre = listeLibre(local, champs, correspondance);
    ajoutes = libre.ajoutes;
    if (libre.eleves !== undefined) aPoser.set('eleves', libre.eleves);
  } else {
    const recue = paquet.promotions.find((p) => p.id === donnees.promotionId);
    if (!recue) return impossible;
    const place = placerPromotion(recue, promos, catalogue, correspondance, nouvelId);
    if (!place) return impossible;
    ({ ajoutes, creee } = place);
    suitePromos = place.promos;
    const promoLocale = local ? own(local, 'promoId') : undefined;
    if (typeof promoLocale !== 'string' || promoLocale === '') aPoser.set('promoId', place.promotionId);
    if (!local || !Object.hasOwn(local, 'eleveIds')) {
      const recus = Array.isArray(champs.eleveIds) ? champs.eleveIds : [];
      const traduits = recus.filter((k): k is string => typeof k === 'string' && correspondance.has(k)).map((k) => correspondance.get(k)!);
      if (Array.isArray(champs.eleveIds)) aPoser.set('eleveIds', traduits);
    }
  }

  const res = copieCles(local ? own(local, 'res') : undefined);
  const bilan: Bilan = { nouveaux: 0, differents: 0, identiques: 0 };
  for (const [cle, valeur] of Object.entries(estObjet(champs.res) ? champs.res : {})) {
    const cible = correspondance.get(cle);
    if (cible === undefined) continue;
    if (!Object.hasOwn(res, cible)) {
      res[cible] = valeur;
      bilan.nouveaux++;
    } else if (jsonCanonique(res[cible]) === jsonCanonique(valeur)) {
      bilan.identiques++;
    } else {
      bilan.differents++;
      if (remplacer) res[cible] = valeur;
    }
  }
  aPoser.set('res', res);

  const restitLocale = local ? own(local, 'restit') : undefined;
  const identite = [...correspondance].every(([de, vers]) => de === vers);
  if ((restitLocale === undefined || restitLocale === null) && estObjet(champs.restit) && identite) aPoser.set('restit', champs.restit);

  return {
    ligne: { identifiant, possible: true, bilan, elevesAjoutes: ajoutes, promotionCreee: creee },
    champs: aPoser,
    promos: suitePromos,
  };
}

function fichesLocales(entrees: Entrees): unknown[] {
  const v = lireJson(entrees[cleFiches]);
  return Array.isArray(v) ? v : [];
}

function promosLocales(entrees: Entrees): unknown[] | null {
  if (entrees[clePromos] === undefined) return [];
  const v = lireJson(entrees[clePromos]);
  return Array.isArray(v) ? v : null;
}

/** The students' rows of the receive dialog, each merged against the promotions as stored. */
export function apercuEleves(entrees: Entrees, paquet: PaquetAvecEleves, catalogue: readonly DiplomeCatalogue[]): Map<string, LigneEleves> {
  const parId = new Map<string, Objet>();
  for (const f of fichesLocales(entrees)) if (estObjet(f) && typeof f.id === 'string' && !parId.has(f.id)) parId.set(f.id, f);
  const promos = promosLocales(entrees) ?? [];
  let compteur = 0;
  const temporaire = () => 'apercu-' + ++compteur;
  const lignesEleves = new Map<string, LigneEleves>();
  for (const item of paquet.evaluations) {
    const id = String(item.modele.id);
    if (lignesEleves.has(id)) continue;
    const fusion = fusionnerEleves(parId.get(id), item, promos, paquet, catalogue, false, temporaire);
    if (fusion) lignesEleves.set(id, fusion.ligne);
  }
  return lignesEleves;
}

/** The rows accepted by default: possible, and bringing at least one result the receiver lacks. */
export function acceptesParDefaut(lignesEleves: ReadonlyMap<string, LigneEleves>): Set<string> {
  return new Set([...lignesEleves.values()].filter((l) => l.possible && l.bilan.nouveaux > 0).map((l) => l.identifiant));
}

export interface ChoixEleves {
  acceptes: ReadonlySet<string>;
  aRemplacer: ReadonlySet<string>;
}

/**
 * The accepted rows applied to the map as the assessments left it, in the stored order of the
 * local assessments, each against the promotions as the earlier ones changed them.
 */
export function appliquerEleves(
  entrees: Entrees,
  paquet: PaquetAvecEleves,
  catalogue: readonly DiplomeCatalogue[],
  choix: ChoixEleves,
  nouvelId: GenerateurEleve = generateurEleveAleatoire,
): Entrees {
  const stockees = lireJson(entrees[cleFiches]);
  let promos = promosLocales(entrees);
  // Unreadable lists are never written over.
  if (!Array.isArray(stockees) || promos === null) return entrees;
  const recus = new Map<string, ItemAvecEleves>();
  for (const item of paquet.evaluations) {
    const id = String(item.modele.id);
    if (item.donneesEleves && !recus.has(id)) recus.set(id, item);
  }
  let change = false;
  const faites = new Set<string>();
  const fiches = stockees.map((f) => {
    if (!estObjet(f) || typeof f.id !== 'string' || faites.has(f.id) || !choix.acceptes.has(f.id)) return f;
    const item = recus.get(f.id);
    if (!item) return f;
    faites.add(f.id);
    const fusion = fusionnerEleves(f, item, promos!, paquet, catalogue, choix.aRemplacer.has(f.id), nouvelId);
    if (!fusion || !fusion.ligne.possible) return f;
    promos = fusion.promos;
    change = true;
    const nouvelle: Objet = { ...f };
    for (const [cle, valeur] of fusion.champs) nouvelle[cle] = valeur;
    return nouvelle;
  });
  if (!change) return entrees;
  return { ...entrees, [cleFiches]: JSON.stringify(fiches), [clePromos]: JSON.stringify(promos) };
}
