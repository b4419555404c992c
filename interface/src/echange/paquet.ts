// The exchange package: what one teacher sends another, built from the entry map, and read back
// leniently from untrusted text.
import { estObjet, lireJson } from '../commun/json';
import { normaliserNom } from '../identite/identite';
import type { Entrees } from '../stockage/entrees';
import { cleFiches, cleJournal, lireFichesPartagees, lireJournal, modeleDe } from '../stockage/journal';
import { enTete, entreeDuDiplome, type EnTeteReferentiel, type EntreeCatalogue } from './catalogue';
import { depouiller } from './empreinte';
import { cleDonnees, clePromos, lireEtablissement, lirePromos, membre, type EtablissementLu } from './etablissement';

export const formatPaquet = 'orvel-echange';
export const versionPaquet = 1;
export const nomFichierPaquet = 'evaluations.orvel';

export const typesElements = ['ues', 'ecs', 'blocs', 'competences'] as const;
export type TypeElement = (typeof typesElements)[number];

/** Four lists of objects, each with a non-empty string id. */
export type Structure = Record<TypeElement, Record<string, unknown>[]>;

/** The members of an assessment that hold its students and results. */
export const membresEleves = ['res', 'eleves', 'eleveIds', 'eleveId', 'restit'] as const;

export interface DonneesEleves {
  promotionId: string;
  champs: Record<string, unknown>;
}

export interface ItemEvaluation {
  donneesEleves: DonneesEleves | null;
  modele: Record<string, unknown>;
  modifieLe: string;
  modifiePar: string;
  base: EnTeteReferentiel | null;
}

export interface ItemReferentiel extends EnTeteReferentiel {
  structure: Structure;
  dictionnaire: Structure;
  contenuLisible: Record<string, unknown>;
}

export interface ElevePaquet {
  id: string;
  nom: string;
}

export interface PromotionPaquet {
  id: string;
  nom: string;
  diplome: string;
  mention: string;
  debut: number | null;
  eleves: ElevePaquet[];
}

export interface Paquet {
  format: typeof formatPaquet;
  version: typeof versionPaquet;
  creeLe: string;
  expediteur: string;
  evaluations: ItemEvaluation[];
  referentiels: ItemReferentiel[];
  promotions: PromotionPaquet[];
}

export type ErreurLecture = 'illisible' | 'format-inconnu' | 'version-trop-recente';

export const messagesLecture: Record<ErreurLecture, string> = {
  illisible: "Ce fichier n'est pas un fichier d'échange ORVEL, ou il est endommagé.",
  'format-inconnu': "Ce fichier n'est pas un fichier d'échange ORVEL.",
  'version-trop-recente':
    "Ce fichier a été créé par une version plus récente de ORVEL. Mettez l'application à jour pour l'ouvrir.",
};

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
const idValide = (v: unknown): v is string => typeof v === 'string' && v !== '';

// ---------------------------------------------------------------------------------------------
// Building

export interface DemandePaquet {
  entrees: Entrees;
  /** Ids of the ticked assessments. */
  evaluations: ReadonlySet<string>;
  /** Ids of the ticked diplomas, in the order they were ticked. */
  diplomes: readonly string[];
  instant: Date;
  expediteur: string;
  catalogue: readonly EntreeCatalogue[];
  eleves: boolean;
}

/** The assessment's promotion: by its promoId, else by the first of its promotion names. */
export function promotionDe(fiche: Record<string, unknown>, promos: readonly Record<string, unknown>[]): Record<string, unknown> | undefined {
  if (idValide(fiche.promoId)) {
    const p = promos.find((p) => idValide(p.id) && p.id === fiche.promoId);
    if (p) return p;
  }
  if (Array.isArray(fiche.classes))
    for (const nom of fiche.classes) {
      const p = promos.find((p) => idValide(p.nom) && p.nom === nom);
      if (p) return p;
    }
  return undefined;
}

function estVersionDe(etab: EtablissementLu, diplomeId: string, versionId: unknown): versionId is string {
  return idValide(versionId) && (etab.versions.get(diplomeId) ?? []).some((v) => v.id === versionId);
}

function baseDe(
  fiche: Record<string, unknown>,
  promo: Record<string, unknown> | undefined,
  etab: EtablissementLu,
  catalogue: readonly EntreeCatalogue[],
): EnTeteReferentiel | null {
  if (!promo) return null;
  const diplomeId = promo.diplomeId;
  if (typeof diplomeId !== 'string' || !etab.diplomes.some((d) => d.id === diplomeId)) return null;
  const candidats = [fiche.refV, promo.refV, etab.valide.get(diplomeId)];
  const versionId = candidats.find((v) => estVersionDe(etab, diplomeId, v)) ?? '';
  const entree = catalogue.find((e) => e.diplomeId === diplomeId && e.versionId === versionId);
  return entree ? enTete(entree) : null;
}

function elevesDe(liste: unknown): ElevePaquet[] {
  if (!Array.isArray(liste)) return [];
  return liste.filter((e): e is Record<string, unknown> => estObjet(e) && idValide(e.id) && typeof e.nom === 'string').map((e) => ({ id: e.id as string, nom: e.nom as string }));
}

/** Four lists of objects with non-empty string ids, copied; anything else is null. */
export function lireStructure(valeur: unknown): Structure | null {
  if (!estObjet(valeur)) return null;
  const s = {} as Structure;
  for (const type of typesElements) {
    const liste = membre(valeur, type);
    if (!Array.isArray(liste) || !liste.every((e) => estObjet(e) && idValide(e.id))) return null;
    s[type] = structuredClone(liste as Record<string, unknown>[]);
  }
  return s;
}

function dictionnaireFiltre(dico: Structure, structure: Structure): Structure {
  const filtre = {} as Structure;
  for (const type of typesElements) {
    const ids = new Set(structure[type].map((e) => e.id));
    filtre[type] = dico[type].filter((e) => ids.has(e.id));
  }
  return filtre;
}

function itemReferentiel(diplomeId: string, donnees: unknown, catalogue: readonly EntreeCatalogue[]): ItemReferentiel | null {
  const entree = entreeDuDiplome(catalogue, diplomeId);
  if (!entree) return null;
  let source: unknown;
  if (entree.versionId === '') source = membre(membre(donnees, 'refs'), diplomeId);
  else {
    const versions = membre(membre(donnees, 'versions'), diplomeId);
    source = Array.isArray(versions) ? versions.find((v) => estObjet(v) && v.id === entree.versionId)?.snap : undefined;
  }
  const structure = lireStructure(source);
  const dico = lireStructure(membre(donnees, 'dico'));
  if (!structure || !dico) return null;
  return {
    ...enTete(entree),
    structure,
    dictionnaire: dictionnaireFiltre(dico, structure),
    contenuLisible: contenuDepouille(entree.contenu),
  };
}

function contenuDepouille(contenu: unknown): Record<string, unknown> {
  const d = depouiller(contenu);
  return estObjet(d) ? d : {};
}

export function construirePaquet(demande: DemandePaquet): Paquet {
  const { entrees, catalogue } = demande;
  const donnees = lireJson(entrees[cleDonnees]);
  const etab = lireEtablissement(entrees[cleDonnees]);
  const promos = lirePromos(entrees[clePromos]);
  const journal = lireJournal(entrees[cleJournal]);
  const promotions = new Map<string, PromotionPaquet>();
  const evaluations: ItemEvaluation[] = [];

  for (const { id, fiche } of lireFichesPartagees(entrees[cleFiches])) {
    if (!demande.evaluations.has(id)) continue;
    const promo = promotionDe(fiche, promos);
    let donneesEleves: DonneesEleves | null = null;
    if (demande.eleves) {
      const diplome = promo ? etab.diplomes.find((d) => d.id === promo.diplomeId) : undefined;
      let promotionId = '';
      if (promo && diplome && idValide(promo.id)) {
        promotionId = promo.id;
        if (!promotions.has(promo.id))
          promotions.set(promo.id, {
            id: promo.id,
            nom: texte(promo.nom),
            diplome: diplome.nom,
            mention: diplome.mention,
            debut: typeof promo.debut === 'number' && Number.isFinite(promo.debut) ? promo.debut : null,
            eleves: elevesDe(promo.liste),
          });
      }
      const champs = Object.fromEntries(membresEleves.filter((m) => Object.hasOwn(fiche, m)).map((m) => [m, fiche[m]]));
      donneesEleves = { promotionId, champs };
    }
    const tampon = journal.get(id);
    evaluations.push({
      donneesEleves,
      modele: modeleDe(fiche),
      modifieLe: tampon?.le ?? '',
      modifiePar: tampon?.par ?? '',
      base: baseDe(fiche, promo, etab, catalogue),
    });
  }

  const referentiels: ItemReferentiel[] = [];
  for (const diplomeId of demande.diplomes) {
    const item = itemReferentiel(diplomeId, donnees, catalogue);
    if (item) referentiels.push(item);
  }

  return {
    format: formatPaquet,
    version: versionPaquet,
    creeLe: demande.instant.toISOString(),
    expediteur: demande.expediteur,
    evaluations,
    referentiels,
    promotions: [...promotions.values()],
  };
}

/** Compact JSON with every member in its fixed order, whatever order the objects were built in. */
export function ecrirePaquet(p: Paquet): string {
  const enTeteOrdonne = (h: EnTeteReferentiel) => ({ diplome: h.diplome, mention: h.mention, empreinte: h.empreinte, dateVersion: h.dateVersion });
  return JSON.stringify({
    format: p.format,
    version: p.version,
    creeLe: p.creeLe,
    expediteur: p.expediteur,
    evaluations: p.evaluations.map((e) => ({
      donneesEleves: e.donneesEleves && { promotionId: e.donneesEleves.promotionId, champs: e.donneesEleves.champs },
      modele: e.modele,
      modifieLe: e.modifieLe,
      modifiePar: e.modifiePar,
      base: e.base && enTeteOrdonne(e.base),
    })),
    referentiels: p.referentiels.map((r) => ({
      ...enTeteOrdonne(r),
      structure: r.structure,
      dictionnaire: r.dictionnaire,
      contenuLisible: r.contenuLisible,
    })),
    promotions: p.promotions.map((q) => ({ id: q.id, nom: q.nom, diplome: q.diplome, mention: q.mention, debut: q.debut, eleves: q.eleves.map((e) => ({ id: e.id, nom: e.nom })) })),
  });
}

// ---------------------------------------------------------------------------------------------
// Sizes: what the sender makes must fit what the receiver accepts.

/** Largest exchange file the receiver opens, in bytes; also the largest direct text, in code units. */
export const tailleMaximaleEchange = 20_971_520;

export type FormeEnvoi = 'fichier' | 'protege' | 'direct' | 'direct-protege';

// A protected text is the vault format around {"contenu": text}: Base64 of the sealed JSON plus a
// header of a few hundred characters. The bound is taken generously.
const enTeteProtegeMaximal = 1024;
const etiquetteScellement = 16;

/** The size, in the receiver's unit, of what will actually travel for this form of sending. */
export function tailleEnvoyee(texteP: string, forme: FormeEnvoi): number {
  if (forme === 'direct') return texteP.length;
  if (forme === 'fichier') return new TextEncoder().encode(texteP).length;
  const scelle = new TextEncoder().encode(JSON.stringify({ contenu: texteP })).length + etiquetteScellement;
  return enTeteProtegeMaximal + 4 * Math.ceil(scelle / 3);
}

/** Shown on the send dialog's error line instead of creating what could not be received. */
export const messageEnvoiTropVolumineux =
  "Cet envoi serait trop volumineux pour être reçu (20 Mo au plus) : envoyez moins d'évaluations à la fois, ou sans les élèves.";

export function envoiTropVolumineux(texteP: string, forme: FormeEnvoi): boolean {
  return tailleEnvoyee(texteP, forme) > tailleMaximaleEchange;
}

// ---------------------------------------------------------------------------------------------
// Reading

/** A protected file or text: a JSON object whose format is the vault's. */
export function estEnveloppeProtegee(texteRecu: string): boolean {
  const v = lireJson(texteRecu);
  return estObjet(v) && v.format === 'orvel-coffre';
}

// Received data deeper than this is not a package: refusing it keeps every later recursive walk
// (canonical text, stripping, saving) safe from stack exhaustion.
const profondeurMaximale = 200;

function tropProfond(racine: unknown): boolean {
  const pile: [unknown, number][] = [[racine, 0]];
  while (pile.length) {
    const [v, p] = pile.pop()!;
    if (typeof v !== 'object' || v === null) continue;
    if (p >= profondeurMaximale) return true;
    for (const enfant of Object.values(v)) if (typeof enfant === 'object' && enfant !== null) pile.push([enfant, p + 1]);
  }
  return false;
}

function lireEnTete(v: unknown): EnTeteReferentiel | null {
  if (!estObjet(v)) return null;
  const { diplome, mention, empreinte, dateVersion } = v;
  if (typeof diplome !== 'string' || typeof mention !== 'string' || typeof empreinte !== 'string' || typeof dateVersion !== 'string') return null;
  return { diplome, mention, empreinte, dateVersion };
}

function lireEvaluations(liste: unknown, protege: boolean): ItemEvaluation[] {
  if (!Array.isArray(liste)) return [];
  const vus = new Set<string>();
  const items: ItemEvaluation[] = [];
  for (const item of liste) {
    if (!estObjet(item) || !estObjet(item.modele) || !idValide(item.modele.id)) continue;
    if (vus.has(item.modele.id)) continue;
    vus.add(item.modele.id);
    let donneesEleves: DonneesEleves | null = null;
    const d = item.donneesEleves;
    if (protege && estObjet(d) && typeof d.promotionId === 'string' && estObjet(d.champs)) {
      const champs = d.champs;
      donneesEleves = {
        promotionId: d.promotionId,
        champs: Object.fromEntries(membresEleves.filter((m) => Object.hasOwn(champs, m)).map((m) => [m, champs[m]])),
      };
    }
    items.push({
      donneesEleves,
      modele: modeleDe(item.modele),
      modifieLe: texte(item.modifieLe),
      modifiePar: normaliserNom(texte(item.modifiePar)),
      base: lireEnTete(item.base),
    });
  }
  return items;
}

function lireReferentiels(liste: unknown): ItemReferentiel[] {
  if (!Array.isArray(liste)) return [];
  const items: ItemReferentiel[] = [];
  for (const item of liste) {
    const tete = lireEnTete(item);
    if (!tete || !estObjet(item)) continue;
    const structure = lireStructure(item.structure);
    const dictionnaire = lireStructure(item.dictionnaire);
    if (!structure || !dictionnaire) continue;
    items.push({ ...tete, structure, dictionnaire, contenuLisible: contenuDepouille(item.contenuLisible) });
  }
  return items;
}

function lirePromotions(liste: unknown): PromotionPaquet[] {
  if (!Array.isArray(liste)) return [];
  const promotions: PromotionPaquet[] = [];
  for (const p of liste) {
    if (!estObjet(p) || !idValide(p.id) || typeof p.nom !== 'string' || typeof p.diplome !== 'string' || typeof p.mention !== 'string') continue;
    promotions.push({
      id: p.id,
      nom: p.nom,
      diplome: p.diplome,
      mention: p.mention,
      debut: typeof p.debut === 'number' ? p.debut : null,
      eleves: elevesDe(p.eleves),
    });
  }
  return promotions;
}

/** The cleaned package, or why the text cannot be one. Never throws. */
export function lirePaquet(texteRecu: string, protege: boolean): Paquet | { erreur: ErreurLecture } {
  try {
    const v = lireJson(texteRecu);
    if (!estObjet(v)) return { erreur: 'illisible' };
    if (v.format !== formatPaquet || typeof v.version !== 'number') return { erreur: 'format-inconnu' };
    if (v.version > versionPaquet) return { erreur: 'version-trop-recente' };
    if (!Array.isArray(v.evaluations) && !Array.isArray(v.referentiels)) return { erreur: 'illisible' };
    if (tropProfond(v)) return { erreur: 'illisible' };
    return {
      format: formatPaquet,
      version: versionPaquet,
      creeLe: texte(v.creeLe),
      expediteur: normaliserNom(texte(v.expediteur)),
      evaluations: lireEvaluations(v.evaluations, protege),
      referentiels: lireReferentiels(v.referentiels),
      promotions: protege ? lirePromotions(v.promotions) : [],
    };
  } catch {
    return { erreur: 'illisible' };
  }
}
