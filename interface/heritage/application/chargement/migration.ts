import { estObjet, objets, tableau, texte, versDict, type Dict } from '../commun/objets';
import { KINDS, SEMS } from '../referentiel/codes';
import { materialize } from '../referentiel/modele';
import type { Donnees, Referentiel } from '../referentiel/types';
import { dedoublonner, migrateDico } from './migration-dico';
import { migrateCodesAnnee, migrateNiveaux, migrateSansMatieres } from './migration-niveaux';

type Enregistrement = Record<string, unknown>;

/** "DN MADE mention Objet" → name "DN MADE", mention "Objet". */
export function diplomeHerite(diplome: unknown): { id: string; nom: string; mention: string } {
  const t = texte(diplome);
  const m = /\s*\bmention\b(.*)$/i.exec(t);
  const mention = m ? (m[1] ?? '').trim() : '';
  const nom = (m ? t.slice(0, m.index) : t).trim();
  return { id: 'd0', nom: nom || 'Diplôme', mention };
}

const versListe = <T>(x: unknown): T[] | undefined => (Array.isArray(x) ? (x as T[]) : undefined);
const versTexte = (x: unknown): string | undefined => (typeof x === 'string' ? x : undefined);

/**
 * Brings any stored or built school record up to the current layout and builds its working view.
 * Every step is idempotent; wrong-typed members are read leniently, never fatally.
 */
export function migrateData(source: Enregistrement): Donnees {
  const rec = source;

  // 1–2. Diplomas and the active one.
  rec.diplomes = objets(rec.diplomes)
    .filter((d) => typeof d.id === 'string' && d.id !== '')
    .map((d) => Object.assign(d, { nom: texte(d.nom), mention: texte(d.mention) }));
  if ((rec.diplomes as unknown[]).length === 0) rec.diplomes = [diplomeHerite(rec.diplome)];
  const diplomes = rec.diplomes as { id: string }[];
  if (!diplomes.some((d) => d.id === rec.activeDiplome)) rec.activeDiplome = diplomes[0]!.id;

  // 3. Flat layout.
  if (!estObjet(rec.dico) || !estObjet(rec.refs)) {
    for (const k of KINDS) rec[k] = objets(rec[k]);
    for (const u of rec.ues as Enregistrement[]) {
      if (u.diplomeId === undefined) u.diplomeId = rec.activeDiplome;
      if (!Array.isArray(u.sems)) u.sems = SEMS.slice();
      if (u.code === undefined) u.code = '';
      if (u.ects === undefined) u.ects = '';
    }
    for (const c of rec.ecs as Enregistrement[]) {
      c.nom = texte(c.nom);
      if (c.ects === undefined) c.ects = '';
      if (!Array.isArray(c.sems)) c.sems = [];
    }
    for (const k of ['blocs', 'competences'])
      for (const it of rec[k] as Enregistrement[]) if (it.diplomeId === undefined) it.diplomeId = rec.activeDiplome;
    migrateDico(rec);
    rec.ecv2 = true;
  }
  rec.refs = versDict(rec.refs, (r) => (estObjet(r) ? r : undefined));

  // 4–6.
  migrateSansMatieres(rec);
  for (const R of Object.values(rec.refs as Dict<Enregistrement>)) for (const k of KINDS) R[k] = objets(R[k]);
  migrateCodesAnnee(rec);
  rec.niveaux = objets(rec.niveaux);
  migrateNiveaux(rec);

  // 7–8. The dictionary, and a referential for every diploma-mention.
  const dico = rec.dico as Enregistrement;
  for (const k of KINDS) dico[k] = objets(dico[k]).filter((it) => typeof it.id === 'string' && it.id !== '');
  const refs = rec.refs as Dict<Referentiel>;
  for (const d of diplomes) if (!refs[d.id]) refs[d.id] = { ues: [], ecs: [], blocs: [], competences: [] };
  for (const R of Object.values(refs)) {
    for (const k of KINDS) (R as unknown as Enregistrement)[k] = objets(R[k]).filter((e) => typeof e.id === 'string');
    dedoublonner(R);
  }

  // 9–11.
  rec.livrables = tableau(rec.livrables)
    .map((l) => (typeof l === 'string' ? { nom: l, type: '' } : l))
    .filter(estObjet);
  if (!Array.isArray(rec.enseignants)) rec.enseignants = [];
  delete rec.diplome;
  delete rec.source;

  // Maps keyed by ids from data carry no prototype.
  if (rec.versions !== undefined) rec.versions = versDict(rec.versions, versListe);
  if (rec.valide !== undefined) rec.valide = versDict(rec.valide, versTexte);
  if (rec.affectH !== undefined)
    rec.affectH = versDict(rec.affectH, (an) =>
      versDict(an, (promo) => (estObjet(promo) ? versDict(promo, versListe<string>) : undefined)),
    );
  if (rec.affect !== undefined) rec.affect = versDict(rec.affect, (promo) => versDict(promo, versListe<string>));
  if (typeof rec.blocTint !== 'string' || !rec.blocTint) rec.blocTint = '#D1F1DA';

  // 12.
  return materialize(rec as unknown as Donnees);
}

