import { propre } from '../commun/objets';
import { SUPPORTS_DEF, buildData } from '../chargement/construction';
import { migrateData } from '../chargement/migration';
import { newId } from '../etat/identifiants';
import { KINDS, PREFIXE } from '../referentiel/codes';
import { absorb, refOf } from '../referentiel/modele';
import { REF_DEFAULT } from '../referentiel/ref-default';
import type { Donnees, Kind, Referentiel } from '../referentiel/types';

/** True when the diploma-mention retains no competency. */
export function sansCompetence(data: Donnees, diplomeId: string): boolean {
  return refOf(data, diplomeId).competences.length === 0;
}

/**
 * Installs the built-in referential into the active diploma-mention, which has none: its items join
 * the dictionary under ids not already taken, and missing default deliverables are added. The
 * caller rebuilds the working view from the dictionary. A nameless mention takes the referential's
 * name only when no promotion's name derives from it yet.
 */
export function installerReferentielIntegre(data: Donnees, renommer: boolean): void {
  absorb(data);
  const integre = migrateData(buildData(REF_DEFAULT(), SUPPORTS_DEF));
  const source = propre(integre.refs, integre.activeDiplome)!;
  const ids = new Map<string, string>();
  for (const k of KINDS) {
    const pris = new Set(data.dico[k].map((x) => x.id));
    for (const item of integre.dico[k]) {
      let id = item.id;
      while (pris.has(id)) id = newId(PREFIXE[k]);
      pris.add(id);
      ids.set(k + '\u0000' + item.id, id);
      (data.dico[k] as unknown[]).push({ ...item, id });
    }
  }
  const vers = (k: Kind, id: string | undefined) => (id === undefined ? id : (ids.get(k + '\u0000' + id) ?? id));
  const R: Referentiel = {
    ues: source.ues.map((u) => ({ ...u, id: vers('ues', u.id)! })),
    ecs: source.ecs.map((e) => ({ ...e, id: vers('ecs', e.id)!, ueId: vers('ues', e.ueId) })),
    blocs: source.blocs.map((b) => ({ ...b, id: vers('blocs', b.id)! })),
    competences: source.competences.map((c) => ({
      ...c,
      id: vers('competences', c.id)!,
      bloc: vers('blocs', c.bloc),
      ecs: (c.ecs ?? []).map((l) => ({ ...l, id: vers('ecs', l.id)! })),
    })),
  };
  data.refs[data.activeDiplome] = R;
  const actif = data.diplomes.find((d) => d.id === data.activeDiplome);
  if (renommer && actif && !actif.mention.trim() && (actif.nom === 'Diplôme' || !actif.nom.trim())) {
    const nomme = integre.diplomes[0]!;
    actif.nom = nomme.nom;
    actif.mention = nomme.mention;
  }
  if (!data.niveaux.length) data.niveaux = integre.niveaux;
  const noms = new Set(data.livrables.map((l) => l.nom));
  for (const l of integre.livrables) if (!noms.has(l.nom)) data.livrables.push(l);
}
