// Building a document from a saved assessment and handing it to the shell's save operation. The
// document is built from explicit inputs (a repaired copy of the record, its own projection and a
// view of the school in which its mention is the active one): the draft, the active mention and the
// screens' projection are never touched, whether the build succeeds or fails.
import { copieProfonde, texte } from '../commun/objets';
import { studentsOf } from '../evaluations/eleves';
import type { ReglagesEchelles } from '../evaluations/echelles';
import { reparerFiche, type Fiche } from '../evaluations/fiche';
import type { Etat } from '../etat/etat';
import { critLabel } from '../parametres/vocabulaire';
import { projectRef, projeterReferentiel } from '../referentiel/projection';
import type { RefProjete } from '../referentiel/types';
import { buildXlsx } from './classeur';
import { documentTexte } from './document';
import { ecrireDocx } from './docx';
import { diplomeDeFiche, fname, type ContexteExport } from './modele';
import { ecrireOds } from './ods';
import { ecrireOdt } from './odt';
import { ecrireXlsx } from './xlsx';

export type Format = 'docx' | 'xlsx' | 'odt' | 'ods';
export type Mode = 'eval' | 'rest';

export const NOM_FORMAT: Record<Format, string> = {
  docx: 'Word',
  xlsx: 'Excel',
  odt: 'OpenDocument texte',
  ods: 'OpenDocument tableur',
};
export const FORMATS: Format[] = ['docx', 'xlsx', 'odt', 'ods'];

export interface DocumentConstruit { nom: string; octets: Uint8Array; eleves: boolean }

/** The record as the export reads it: a repaired deep copy, its projection, the school seen from its mention. */
export function contexteDeFiche(etat: Etat, stocke: Record<string, unknown>): { f: Fiche; ctx: ContexteExport } {
  const f = reparerFiche(copieProfonde(stocke), etat.ECH as ReglagesEchelles);
  const ecoleActive = etat.ecole();
  const diplomeId = diplomeDeFiche(f, ecoleActive);
  // The working view of the active mention projects without copying the referential.
  const vueDeTravail = !f.refV && diplomeId === etat.DATA.activeDiplome && etat.DATA._viewOf === diplomeId;
  const REF: RefProjete = (vueDeTravail ? projectRef(etat.DATA) : projeterReferentiel(etat.DATA, diplomeId, texte(f.refV))) ?? etat.REF;
  // Reading the students brings a promotion's list up to date in place: the export reads copies.
  const ecole = { ...ecoleActive, promos: copieProfonde(ecoleActive.promos), data: { ...etat.DATA, activeDiplome: diplomeId } };
  return {
    f,
    ctx: { REF, ecole, critLabel: critLabel(etat.PREFS), moduleDn: etat.MOD.dn === true },
  };
}

/** Builds the document; throws when the build fails, having changed nothing. */
export function exportFiche(etat: Etat, stocke: Record<string, unknown>, format: Format, mode: Mode): DocumentConstruit {
  const { f, ctx } = contexteDeFiche(etat, stocke);
  const avecEleves = mode === 'rest' && etat.MOD.eleves === true;
  const eleves = avecEleves ? studentsOf(f, ctx.ecole.promos) : null;
  const nom = fname(f, ctx.ecole, format, avecEleves ? 'restitutions' : undefined);
  const ECH = etat.ECH as ReglagesEchelles;
  let octets: Uint8Array;
  if (format === 'xlsx' || format === 'ods') {
    const classeur = buildXlsx(f, ctx, ECH, eleves);
    octets = format === 'xlsx' ? ecrireXlsx(classeur) : ecrireOds(classeur);
  } else {
    const doc = documentTexte(f, ctx, ECH, eleves);
    octets = format === 'docx' ? ecrireDocx(doc) : ecrireOdt(doc);
  }
  return { nom, octets, eleves: avecEleves };
}

export interface Telechargements {
  save(demande: { filename: string; data: Uint8Array; eleves?: boolean }): Promise<void>;
}

/** Hands the file to the shell; returns the message to show (null when the user cancelled) and whether it was saved. */
export async function offer(
  telechargements: Telechargements | undefined, doc: DocumentConstruit,
): Promise<{ enregistre: boolean; message: string | null }> {
  if (!telechargements) return { enregistre: false, message: 'Téléchargement indisponible ici.' };
  try {
    await telechargements.save({ filename: doc.nom, data: doc.octets, eleves: doc.eleves });
    return { enregistre: true, message: `Fichier enregistré : ${doc.nom}` };
  } catch (e) {
    const code = (e as { code?: unknown } | null)?.code;
    if (code === 'declined') return { enregistre: false, message: null };
    if (code === 'rate_limited') return { enregistre: false, message: 'Une demande est déjà en cours, réessaie dans un instant.' };
    if (code === 'too_large') return { enregistre: false, message: 'Fichier trop volumineux pour cette destination.' };
    const texteErreur = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
    return { enregistre: false, message: "Échec de l'enregistrement" + (texteErreur ? ' : ' + texteErreur : '.') };
  }
}
