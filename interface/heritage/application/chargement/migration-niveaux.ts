import { dict, estObjet, objets, texte } from '../commun/objets';
import { normMigration } from '../commun/texte';
import { COULEUR_NEUTRE, anneeOf, lireCodes, trierSems } from '../referentiel/codes';
import type { Lien, Referentiel } from '../referentiel/types';

type Enregistrement = Record<string, unknown>;

/** Removal of the "matière" level between units and courses. */
export function migrateSansMatieres(rec: Enregistrement): void {
  const dico = rec.dico as Enregistrement;
  if (!estObjet(dico) || !('matieres' in dico)) return;
  const matieresDico = new Map(objets(dico.matieres).map((m) => [m.id, m]));
  const coursDico = new Map(objets(dico.ecs).map((c) => [c.id, c]));
  for (const R of Object.values(rec.refs as Record<string, Enregistrement>)) {
    if (!estObjet(R)) continue;
    const matieresRef = new Map(objets(R.matieres).map((m) => [m.id, m]));
    for (const e of objets(R.ecs)) {
      if (!('matiereId' in e)) continue;
      const mDico = matieresDico.get(e.matiereId);
      e.ueId = texte(matieresRef.get(e.matiereId)?.ueId);
      delete e.matiereId;
      const c = coursDico.get(e.id);
      if (c && mDico) {
        if (!texte(c.nom).trim()) c.nom = texte(mDico.nom);
        if (!texte(c.couleur).trim()) c.couleur = texte(mDico.couleur) || COULEUR_NEUTRE;
      }
    }
    delete R.matieres;
  }
  for (const c of coursDico.values()) if (!texte(c.couleur).trim()) c.couleur = COULEUR_NEUTRE;
  delete dico.matieres;
  delete rec.matieres;
}

/**
 * One course per teaching, with a code per year: the courses that stood for one year each ("EC 1.1"
 * in year 1, "EC 9.1" in year 2) are merged by name and unit.
 */
export function migrateCodesAnnee(rec: Enregistrement): void {
  if (rec.ecv2) return;
  const dico = rec.dico as Enregistrement;
  const refs = rec.refs as Record<string, Referentiel>;
  const coursDico = new Map(objets(dico.ecs).map((c) => [c.id, c]));

  interface Groupe { id: string; nom: string; couleur: string }
  const groupes = new Map<string, Groupe>();
  const garde = new Map<string, string>();
  const referentiels = Object.values(refs).filter(estObjet) as unknown as Record<string, unknown>[];
  for (const R of referentiels)
    for (const e of objets(R.ecs)) {
      if (typeof e.id !== 'string') continue;
      const d = coursDico.get(e.id);
      const cle = normMigration(texte(d?.nom) || texte(d?.code) || e.id) + '|' + normMigration(e.ueId);
      let g = groupes.get(cle);
      if (!g) {
        g = { id: e.id, nom: texte(d?.nom).trim() || texte(d?.code).trim(), couleur: texte(d?.couleur) || COULEUR_NEUTRE };
        groupes.set(cle, g);
      }
      if (!garde.has(e.id)) garde.set(e.id, g.id);
    }
  if (groupes.size === 0) {
    rec.ecv2 = true;
    return;
  }

  for (const R of referentiels) {
    const anciens = objets(R.ecs).filter((e) => typeof e.id === 'string');
    const semsAnciens = new Map(anciens.map((e) => [e.id as string, trierSems(e.sems)]));
    const fusionnes = new Map<string, { id: string; ueId: string; sems: string[]; ects: string; codes: Record<string, string> }>();
    for (const e of anciens) {
      const id = garde.get(e.id as string)!;
      let f = fusionnes.get(id);
      if (!f) {
        f = { id, ueId: '', sems: [], ects: '', codes: {} };
        fusionnes.set(id, f);
      }
      if (!f.ueId) f.ueId = texte(e.ueId);
      if (!f.ects) f.ects = texte(e.ects);
      const code = texte(coursDico.get(e.id)?.code);
      for (const s of semsAnciens.get(e.id as string)!) {
        const a = String(anneeOf(s));
        if (!f.codes[a] && code) f.codes[a] = code;
      }
      for (const [a, c] of Object.entries(lireCodes(e.codes))) if (!f.codes[a] && c) f.codes[a] = c;
      f.sems = trierSems([...f.sems, ...semsAnciens.get(e.id as string)!]);
    }
    R.ecs = [...fusionnes.values()].map((f) => ({ ...f, codes: Object.assign(dict<string>(), f.codes) }));

    for (const k of objets(R.competences)) {
      const anciensLiens: { id: unknown; sems: string[] }[] = Array.isArray(k.ecIds)
        ? (k.ecIds as unknown[]).map((id) => ({ id, sems: [] }))
        : objets(k.ecs).map((l) => ({ id: l.id, sems: trierSems(l.sems) }));
      // Two old courses merged into one give one link, with the semesters of both.
      const liens = new Map<string, Set<string>>();
      for (const l of anciensLiens) {
        const id = typeof l.id === 'string' ? garde.get(l.id) : undefined;
        if (!id) continue;
        const propres = l.sems.length ? l.sems : semsAnciens.get(l.id as string) ?? [];
        const sems = propres.length ? propres : fusionnes.get(id)?.sems ?? [];
        if (!liens.has(id)) liens.set(id, new Set());
        for (const s of sems) liens.get(id)!.add(s);
      }
      k.ecs = [...liens].map(([id, sems]): Lien => ({ id, sems: trierSems([...sems]) }));
      delete k.ecIds;
    }
  }

  // Courses that no referential uses are kept as they are.
  const utilises = new Set(garde.keys());
  const inutilises = objets(dico.ecs)
    .filter((c) => typeof c.id === 'string' && !utilises.has(c.id))
    .map((c) => ({ id: c.id as string, nom: texte(c.nom).trim() || texte(c.code).trim(), couleur: texte(c.couleur) || COULEUR_NEUTRE }));
  dico.ecs = [...groupes.values()].map((g) => ({ id: g.id, nom: g.nom, couleur: g.couleur })).concat(inutilises);
  rec.ecv2 = true;
}

/** Year codes inherited as "DN1", "DN 2"… are emptied so that years follow the diploma code. */
export function migrateNiveaux(rec: Enregistrement): void {
  if (rec.nvv2) return;
  for (const n of objets(rec.niveaux)) if (/^DN\s*\d$/i.test(texte(n.code).trim())) n.code = '';
  rec.nvv2 = true;
}

