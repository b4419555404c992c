// What every export of an assessment shares: its rows ordered for print, its columns, its file
// name and its context lines. Pure: everything is read from the record and its own projection.
import { tableau, texte } from '../commun/objets';
import { classesDisp } from '../etablissement/cohortes';
import type { Ecole } from '../etablissement/types';
import { anneeOf, ecNum } from '../referentiel/codes';
import { CRIT_DEFAUT } from '../parametres/vocabulaire';
import { dnOf } from '../referentiel/nommage';
import type { RefProjete } from '../referentiel/types';
import { ligKey, lignesOf } from '../evaluations/lignes';
import type { Fiche } from '../suivi/fiche-lue';

export const LIB_OP_VIDE = '(compétence opérationnelle à formuler)';

export interface LigneExport {
  op: boolean;
  bloc: string;
  code: string;
  lib: string;
  comp: string;
  ec: string;
  ecn: string;
  livr: string;
  key: string;
  coef: number;
}

export type CleColonne = 'ecn' | 'comp' | 'livr' | 'lib' | 'coef' | 'niv' | 'obs';
export interface Colonne { cle: CleColonne; titre: string; largeur: number }

/** What an export reads besides the record: the record's own projection and the school. */
export interface ContexteExport {
  REF: RefProjete;
  ecole: Ecole;
  /** The name of the evaluation field of a line (settings). */
  critLabel: string;
  /** The module "Niveaux DN MADE". */
  moduleDn: boolean;
}

const chaines = (v: unknown): string[] => tableau(v).filter((x): x is string => typeof x === 'string');
const distincts = (l: string[]) => [...new Set(l)];
const coefDe = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 1);
const numBloc = (b: string): number => (/^\s*\d+\s*$/.test(b) ? Number(b) : NaN);

/** The names of the courses of these codes, distinct, in order. */
export function ecNoms(codes: string[], REF: RefProjete): string {
  const noms = codes.map((code) => {
    for (const k of REF.competences) {
      const lien = k.ecs.find((e) => e.ec === code && e.nom);
      if (lien) return lien.nom;
    }
    const cours = REF.ecs.find((c) => Object.values(c.codes).includes(code));
    if (cours) return cours.nom || code;
    return code;
  });
  return distincts(noms.filter(Boolean)).join(', ');
}

/** One row per line, groups first in their numbering, then single lines by bloc and code. */
export function rows(f: Fiche, REF: RefProjete): LigneExport[] {
  const comp = (code: string) => REF.competences.find((k) => k.code === code);
  const avecOrdre = lignesOf(f).map((ligne, rang) => {
    const ecCodes = distincts(ligne.items.flatMap((i) => chaines(i.ecs)));
    if (ligne.op) {
      const g = ligne.op;
      const trouvees = ligne.items.map((i) => comp(i.code)).filter((k) => k !== undefined);
      const blocs = distincts(trouvees.map((k) => k.bloc).filter(Boolean)).sort((a, b) => (numBloc(a) - numBloc(b)) || a.localeCompare(b));
      const row: LigneExport = {
        op: true,
        bloc: blocs.join(', '),
        code: ligne.items.map((i) => i.code).join(' + '),
        lib: texte(g.libelle) || LIB_OP_VIDE,
        comp: trouvees.map((k) => `${k.code} — ${k.libelle}`).join('\n'),
        ec: ecCodes.join(', '),
        ecn: ecNoms(ecCodes, REF),
        livr: chaines(g.livrables).join(' ; '),
        key: ligKey(ligne),
        coef: coefDe(g.coef),
      };
      return { row, ordre: [0, f.ops.indexOf(g) + 1, 0], rang };
    }
    const item = ligne.items[0]!;
    const k = comp(item.code);
    const libelleRef = k?.libelle ?? '';
    const formulation = texte(item.libelle);
    const bloc = k?.bloc ?? '';
    const row: LigneExport = {
      op: false,
      bloc,
      code: item.code,
      lib: formulation && formulation !== libelleRef ? formulation : '',
      comp: libelleRef ? `${item.code} — ${libelleRef}` : item.code,
      ec: ecCodes.join(', '),
      ecn: ecNoms(ecCodes, REF),
      livr: chaines(item.livrables).join(' ; '),
      key: ligKey(ligne),
      coef: coefDe(item.coef),
    };
    const nb = numBloc(bloc);
    return { row, ordre: [1, Number.isNaN(nb) ? 99 : nb, ecNum(item.code)], rang };
  });
  avecOrdre.sort((a, b) => a.ordre[0]! - b.ordre[0]! || a.ordre[1]! - b.ordre[1]! || a.ordre[2]! - b.ordre[2]! || a.rang - b.rang);
  return avecOrdre.map((x) => x.row);
}

export function columns(f: Fiche, lignes: LigneExport[], critLabel: string): Colonne[] {
  const livrDiffere = chaines(f.livrables).length > 1 && new Set(lignes.map((r) => r.livr)).size > 1;
  const cols: (Colonne | false)[] = [
    { cle: 'ecn', titre: 'Enseignement', largeur: 17 },
    { cle: 'comp', titre: 'Compétence', largeur: 24 },
    livrDiffere && { cle: 'livr', titre: 'Livrable', largeur: 12 },
    { cle: 'lib', titre: critLabel.trim() || CRIT_DEFAUT, largeur: 24 },
    f.preset === 'note' && { cle: 'coef', titre: 'Coef.', largeur: 5 },
    { cle: 'niv', titre: "Niveau d'acquisition", largeur: 30 },
    { cle: 'obs', titre: 'Observations', largeur: 17 },
  ];
  return cols.filter((c): c is Colonne => c !== false);
}

/** At most `n` UTF-16 units, never ending on half of a character. */
export function couper(s: string, n: number): string {
  if (s.length <= n) return s;
  const fin = s.charCodeAt(n - 1);
  return s.slice(0, fin >= 0xd800 && fin <= 0xdbff ? n - 1 : n);
}

const graphemes = typeof Intl !== 'undefined' && 'Segmenter' in Intl ? new Intl.Segmenter('fr', { granularity: 'grapheme' }) : null;

/** At most `n` UTF-16 units, never inside what a reader sees as one character (accents, emoji sequences). */
export function couperGraphemes(s: string, n: number): string {
  if (s.length <= n) return s;
  if (!graphemes) return couper(s, n);
  let fin = 0;
  for (const { index, segment } of graphemes.segment(s)) {
    if (index + segment.length > n) break;
    fin = index + segment.length;
  }
  return s.slice(0, fin);
}

/** A text shortened to at most `n` units on a word boundary, ended with "…" when shortened. */
export function abreger(s: string, n: number): string {
  if (s.length <= n) return s;
  const debut = couperGraphemes(s, n - 1);
  // Cut on a word end: the partial last word goes, unless the cut falls just before a space.
  const espace = /\s/.test(s.charAt(debut.length)) ? debut.length : debut.search(/\s\S*$/);
  const mot = espace > 0 ? debut.slice(0, espace) : debut;
  return mot.replace(/[\s,;:·—–-]+$/, '') + '…';
}

const LONGUEUR_NOM = 120;
const nettoyerNom = (s: string) => s.replace(/[\\/:*?"<>|]+/g, ' ').replace(/\s+/g, ' ').trim();

/**
 * "S3 - DNO2 - Projet final - restitutions.xlsx": characters that file systems refuse become spaces.
 * A long title is shortened rather than the parts after it, so that the restitutions keep their name.
 */
export function fname(f: Fiche, ecole: Ecole, ext: string, personne?: string): string {
  const avant = [nettoyerNom(texte(f.semestre)), nettoyerNom(classesDisp(ecole, f))].filter(Boolean);
  const apres = [nettoyerNom(personne ?? '')].filter(Boolean);
  let titre = nettoyerNom(texte(f.titre)) || 'évaluation';
  const assembler = () => [...avant, titre, ...apres].join(' - ');
  const exces = assembler().length - LONGUEUR_NOM;
  if (exces > 0 && titre.length > exces) titre = couperGraphemes(titre, titre.length - exces).trimEnd();
  return couperGraphemes(assembler(), LONGUEUR_NOM).trimEnd() + '.' + ext;
}

/** The diploma-mention of the assessment's first promotion that exists, else the active one. */
export function diplomeDeFiche(f: Fiche, ecole: Ecole): string {
  const noms = chaines(f.classes);
  const p = ecole.promos.find((x) => noms.includes(x.nom)) ?? ecole.promos.find((x) => x.id === f.promoId);
  return p?.diplomeId ?? ecole.data.activeDiplome;
}

export function ligneContexte(f: Fiche, ctx: ContexteExport): string {
  const sem = texte(f.semestre);
  let semestre = sem;
  if (ctx.moduleDn && sem) {
    const id = dnOf(ctx.ecole.data, sem, diplomeDeFiche(f, ctx.ecole));
    const label = ctx.REF.meta.niveaux.find((n) => n.annee === anneeOf(sem))?.label ?? '';
    if (id) semestre += ' · ' + id + (label ? ' · ' + label : '');
  }
  return [classesDisp(ctx.ecole, f), chaines(f.livrables).join(' · '), semestre].filter(Boolean).join(' — ');
}

export function ligneEnseignant(f: Fiche, eleve?: string): string {
  const parties: string[] = [];
  if (texte(f.prof)) parties.push('Enseignant·e : ' + texte(f.prof));
  if (eleve) parties.push('Élève : ' + eleve);
  return parties.join(' · ');
}
