import { dict, objets, tableau, texte } from '../commun/objets';
import { normMigration } from '../commun/texte';
import { newId } from '../etat/identifiants';
import { COULEUR_NEUTRE, KINDS, PREFIXE, SEMS, anneeOf, lireCodes, trierSems } from '../referentiel/codes';
import { emptyRef } from '../referentiel/modele';
import type { Dico, Diplome, EntreeComp, EntreeEc, Kind, Lien, Referentiel } from '../referentiel/types';

/**
 * Flat layout (top-level elements, each tagged with its diploma-mention) → one shared dictionary and
 * one referential per diploma-mention.
 */
export function migrateDico(rec: Record<string, unknown>): void {
  const diplomes = rec.diplomes as Diplome[];
  const actif = rec.activeDiplome as string;
  const connus = new Set(diplomes.map((d) => d.id));
  const proprietaire = (it: Record<string, unknown>) =>
    typeof it.diplomeId === 'string' && connus.has(it.diplomeId) ? it.diplomeId : actif;

  const refs = dict<Referentiel>();
  for (const d of diplomes) refs[d.id] = emptyRef();
  const dico: Dico = { ues: [], ecs: [], blocs: [], competences: [] };

  // Old ids are only unique within one diploma-mention: they are looked up per owner first.
  const parCle = new Map<string, Record<string, unknown>>();
  const pris = new Set<string>();
  const nouveauxIds = new Map<string, string>();
  const idDe = (k: Kind, owner: string, ancien: unknown): string | undefined => {
    if (typeof ancien !== 'string') return undefined;
    return nouveauxIds.get(`${k}\u0000${owner}\u0000${ancien}`) ?? nouveauxIds.get(`${k}\u0000\u0000${ancien}`);
  };
  const entrer = (k: Kind, cle: string, it: Record<string, unknown>, owner: string, champs: Record<string, string>) => {
    let d = parCle.get(k + '\u0000' + cle);
    if (!d) {
      let id = typeof it.id === 'string' && it.id !== '' ? it.id : newId(PREFIXE[k]);
      // An own id already taken by another element would make two dictionary items one.
      while (pris.has(k + '\u0000' + id)) id = newId(PREFIXE[k]);
      pris.add(k + '\u0000' + id);
      d = { id, ...champs };
      parCle.set(k + '\u0000' + cle, d);
      (dico[k] as unknown as Record<string, unknown>[]).push(d);
    } else {
      for (const [f, v] of Object.entries(champs)) if (!d[f] && v) d[f] = v;
    }
    if (typeof it.id === 'string') {
      nouveauxIds.set(`${k}\u0000${owner}\u0000${it.id}`, d.id as string);
      if (!nouveauxIds.has(`${k}\u0000\u0000${it.id}`)) nouveauxIds.set(`${k}\u0000\u0000${it.id}`, d.id as string);
    }
    return d.id as string;
  };

  const ues = objets(rec.ues);
  const proprietaireUe = new Map<string, string>();
  for (const u of ues) {
    const owner = proprietaire(u);
    if (typeof u.id === 'string' && !proprietaireUe.has(u.id)) proprietaireUe.set(u.id, owner);
    const id = entrer('ues', normMigration(u.nom) + '|' + normMigration(u.code), u, owner, {
      nom: texte(u.nom), code: texte(u.code), couleur: texte(u.couleur),
    });
    refs[owner]!.ues.push({ id, sems: Array.isArray(u.sems) ? trierSems(u.sems) : SEMS.slice() });
  }

  const matieres = new Map(objets(rec.matieres).map((m) => [m.id, m]));
  const semsDesCours = new Map<string, string[]>();
  for (const c of objets(rec.ecs)) {
    const matiere = c.matiereId !== undefined ? matieres.get(c.matiereId) : undefined;
    const nom = texte(c.nom).trim() || texte(matiere?.nom) || texte(c.code).trim();
    const couleur = texte(c.couleur) || texte(matiere?.couleur) || COULEUR_NEUTRE;
    const ancienneUe = texte(matiere ? matiere.ueId : c.ueId);
    const owner = proprietaireUe.get(ancienneUe) ?? actif;
    const id = entrer('ecs', normMigration(nom) + '|' + ancienneUe, c, owner, { nom, couleur });
    const R = refs[owner]!;
    let e = R.ecs.find((x) => x.id === id) as Required<EntreeEc> | undefined;
    if (!e) {
      e = { id, ueId: idDe('ues', owner, ancienneUe) ?? '', sems: [], ects: texte(c.ects), codes: dict<string>() };
      R.ecs.push(e);
    }
    if (!e.ueId) e.ueId = idDe('ues', owner, ancienneUe) ?? '';
    if (!e.ects) e.ects = texte(c.ects);
    const propres = lireCodes(c.codes);
    const codeUnique = texte(c.code);
    const sems = trierSems(c.sems);
    for (const s of sems) {
      if (!e.sems.includes(s)) e.sems.push(s);
      const a = String(anneeOf(s));
      const code = codeUnique || propres[a] || '';
      if (!e.codes[a] && code) e.codes[a] = code;
    }
    // Codes typed for a year whose semesters were never ticked are kept too.
    if (!codeUnique) for (const [a, code] of Object.entries(propres)) if (!e.codes[a] && code) e.codes[a] = code;
    e.sems = trierSems(e.sems);
    if (typeof c.id === 'string') semsDesCours.set(owner + '\u0000' + c.id, sems);
  }

  for (const b of objets(rec.blocs)) {
    const owner = proprietaire(b);
    const num = b.num === undefined || b.num === null ? '' : String(b.num);
    const id = entrer('blocs', normMigration(num) + '|' + normMigration(b.nom), b, owner, { num, nom: texte(b.nom) });
    refs[owner]!.blocs.push({ id });
  }

  for (const k of objets(rec.competences)) {
    const owner = proprietaire(k);
    const id = entrer('competences', normMigration(k.code) + '|' + normMigration(k.libelle), k, owner, {
      code: texte(k.code), libelle: texte(k.libelle),
    });
    const anciens: { id: unknown; sems: unknown }[] = Array.isArray(k.ecs)
      ? objets(k.ecs).map((l) => ({ id: l.id, sems: l.sems }))
      : tableau(k.ecIds).map((x) => ({ id: x, sems: [] }));
    const liens = new Map<string, Set<string>>();
    for (const l of anciens) {
      const ecId = idDe('ecs', owner, l.id);
      if (!ecId) continue;
      const propres = trierSems(l.sems);
      const sems = propres.length ? propres : (semsDesCours.get(owner + '\u0000' + l.id) ?? semsDesCours.get(actif + '\u0000' + l.id) ?? []);
      if (!liens.has(ecId)) liens.set(ecId, new Set());
      for (const s of sems) liens.get(ecId)!.add(s);
    }
    const entree: EntreeComp = {
      id,
      bloc: k.bloc === undefined || k.bloc === null ? '' : String(k.bloc),
      ecs: [...liens].map(([ecId, sems]): Lien => ({ id: ecId, sems: trierSems([...sems]) })),
    };
    refs[owner]!.competences.push(entree);
  }

  for (const R of Object.values(refs)) dedoublonner(R);
  rec.dico = dico;
  rec.refs = refs;
}

/** Entries repeating an id already present in the same kind are dropped, the first kept. */
export function dedoublonner(R: Referentiel): void {
  for (const k of KINDS) {
    const vus = new Set<string>();
    (R as unknown as Record<Kind, { id: string }[]>)[k] = (R[k] as { id: string }[]).filter((e) => {
      if (vus.has(e.id)) return false;
      vus.add(e.id);
      return true;
    });
  }
}

