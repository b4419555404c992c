import { copieProfonde, propre } from '../commun/objets';
import { COULEUR_NEUTRE, SEMS, anneeOf, ecCodeAt, ecCodeLbl, ecCodesList } from './codes';
import { materialize } from './modele';
import { anneeCode, diplomeDe, dipLabel } from './nommage';
import type { Donnees, EntreeProjetee, Referentiel, RefProjete, Version, VueEc } from './types';

const UE_NON_PRECISEE = 'UE non précisée';

/** The projection of the record's working view, for its active diploma-mention. */
export function projectRef(data: Donnees): RefProjete {
  const A = data.activeDiplome;
  const dip = diplomeDe(data, A);
  const ues = (data.ues ?? []).filter((u) => !u.diplomeId || u.diplomeId === A);
  const uesParId = new Map(ues.map((u) => [u.id, u]));
  const ecs = (data.ecs ?? []).filter((c) => uesParId.has(c.ueId));
  const ecsParId = new Map(ecs.map((c) => [c.id, c]));
  const nomEc = (c: VueEc) => c.nom.trim() || ecCodeLbl(c);
  const nomUe = (id: string) => uesParId.get(id)?.nom || UE_NON_PRECISEE;
  const dnParAnnee = new Map<number, string>();
  const dn = (sem: string) => {
    const a = anneeOf(sem);
    if (!dnParAnnee.has(a)) dnParAnnee.set(a, anneeCode(data, a, A));
    return dnParAnnee.get(a) as string;
  };

  return {
    meta: {
      diplome: dipLabel(dip),
      diplomeNom: dip?.nom ?? '',
      mention: dip?.mention ?? '',
      blocTint: data.blocTint,
      niveaux: copieProfonde(data.niveaux),
    },
    blocs: (data.blocs ?? []).filter((b) => !b.diplomeId || b.diplomeId === A).map((b) => ({ num: b.num, nom: b.nom })),
    ues: ues.map((u) => ({ nom: u.nom, couleur: u.couleur, code: u.code, sems: u.sems.slice() })),
    ecs: ecs.map((c) => ({
      id: c.id, nom: nomEc(c), couleur: c.couleur || COULEUR_NEUTRE, codes: { ...c.codes }, ue: nomUe(c.ueId), sems: c.sems.slice(),
    })),
    competences: (data.competences ?? [])
      .filter((k) => !k.diplomeId || k.diplomeId === A)
      .map((k) => {
        const entrees: EntreeProjetee[] = [];
        for (const lien of k.ecs) {
          const c = ecsParId.get(lien.id);
          if (!c) continue;
          const ue = uesParId.get(c.ueId);
          // A unit holds the semesters it runs; one with no list at all runs all six.
          const semsUe = new Set(ue && Array.isArray(ue.sems) ? ue.sems : SEMS);
          const semsEc = new Set(c.sems);
          const sems = (lien.sems.length ? lien.sems : c.sems).filter((s) => semsEc.has(s) && semsUe.has(s));
          for (const sem of sems) {
            entrees.push({
              ec: ecCodeAt(c, sem) || ecCodesList(c)[0] || nomEc(c),
              id: c.id, nom: nomEc(c), couleur: c.couleur || COULEUR_NEUTRE, ue: nomUe(c.ueId), sem, dn: dn(sem),
            });
          }
        }
        return { code: k.code, libelle: k.libelle, bloc: k.bloc, ecs: entrees };
      }),
  };
}

/**
 * The projection of any referential as if it were diplomaId's, without touching the record: the copy
 * gets its own map of referentials and its own view.
 */
export function projectSnap(data: Donnees, diplomaId: string, R: Referentiel): RefProjete {
  const copie: Donnees = {
    ...data,
    refs: Object.assign(Object.create(null), data.refs, { [diplomaId]: R }),
    activeDiplome: diplomaId,
  };
  delete copie.ues; delete copie.ecs; delete copie.blocs; delete copie.competences; delete copie._viewOf;
  return projectRef(materialize(copie));
}

/** The version that governs the draft, when one does. */
export type ResolveurVersion = (data: Donnees) => Version | null;
export const aucuneVersion: ResolveurVersion = () => null;

/** The projection the screens read: the draft's version when one applies, else the working view. */
export function computeREF(data: Donnees, versionDuBrouillon: ResolveurVersion = aucuneVersion): RefProjete {
  const v = versionDuBrouillon(data);
  if (v) {
    try {
      return projectSnap(data, data.activeDiplome, copieProfonde(v.snap));
    } catch {
      // A damaged snapshot falls back to the working referential.
    }
  }
  return projectRef(data);
}

/**
 * The readable content of a diploma-mention's referential: of its version `versionId`, else of its
 * working referential; null for an unknown diploma-mention. The result is the caller's to keep.
 */
export function projeterReferentiel(data: Donnees, diplomaId: string, versionId: string): RefProjete | null {
  if (typeof diplomaId !== 'string' || !diplomeDe(data, diplomaId)) return null;
  const version = versionId
    ? (propre(data.versions, diplomaId) ?? []).find((v) => v && v.id === versionId)
    : undefined;
  const source = version ? version.snap : propre(data.refs, diplomaId);
  const R = copieProfonde(source ?? { ues: [], ecs: [], blocs: [], competences: [] });
  return copieProfonde(projectSnap(data, diplomaId, R));
}
