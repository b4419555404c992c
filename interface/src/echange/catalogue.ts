// The referentials the establishment holds, one entry per diploma and version, each with its
// readable content and fingerprint. Rebuilt at each use.
import { normaliserComparaison } from '../commun/texte';
import type { Entrees } from '../stockage/entrees';
import { cleFiches, lireFichesPartagees } from '../stockage/journal';
import { contenuVide, empreinte } from './empreinte';
import { cleDonnees, lireEtablissement } from './etablissement';

export interface EntreeCatalogue {
  diplomeId: string;
  diplome: string;
  mention: string;
  /** Empty for the working referential. */
  versionId: string;
  dateVersion: string;
  enVigueur: boolean;
  contenu: unknown;
  empreinte: string;
}

/** The header a package carries for a referential. */
export interface EnTeteReferentiel {
  diplome: string;
  mention: string;
  empreinte: string;
  dateVersion: string;
}

/** The screens' projection of a diploma's referential (version "" = working), or null. */
export type Projeter = (diplomeId: string, versionId: string) => unknown;

/** Each referential the screens project, working one first per diploma; a damaged one is skipped. */
function* referentiels(entrees: Entrees, projeter: Projeter | undefined) {
  if (!projeter) return;
  const etab = lireEtablissement(entrees[cleDonnees]);
  for (const d of etab.diplomes) {
    const enVigueur = etab.valide.get(d.id) ?? '';
    const sources = [{ id: '', date: '' }, ...(etab.versions.get(d.id) ?? [])];
    for (const v of sources) {
      let contenu: unknown;
      // A damaged referential must not stop the start-up or an exchange.
      try {
        contenu = projeter(d.id, v.id);
      } catch {
        continue;
      }
      if (contenu !== null && contenu !== undefined) yield { d, v, enVigueur: v.id !== '' && v.id === enVigueur, contenu };
    }
  }
}

export async function dresserCatalogue(entrees: Entrees, projeter: Projeter | undefined): Promise<EntreeCatalogue[]> {
  const catalogue: EntreeCatalogue[] = [];
  for (const { d, v, enVigueur, contenu } of referentiels(entrees, projeter)) {
    try {
      catalogue.push({
        diplomeId: d.id,
        diplome: d.nom,
        mention: d.mention,
        versionId: v.id,
        dateVersion: v.date,
        enVigueur,
        contenu,
        empreinte: await empreinte(contenu),
      });
    } catch {
      continue;
    }
  }
  return catalogue;
}

/** Whether a referential holds a competency; stops at the first, without fingerprints. */
export function unReferentielRempli(entrees: Entrees, projeter: Projeter | undefined): boolean {
  for (const { contenu } of referentiels(entrees, projeter)) if (!contenuVide(contenu)) return true;
  return false;
}

/** The entry a diploma sends and is compared by: the version in force, else its working referential. */
export function entreeDuDiplome(catalogue: readonly EntreeCatalogue[], diplomeId: string): EntreeCatalogue | undefined {
  return (
    catalogue.find((e) => e.diplomeId === diplomeId && e.enVigueur) ??
    catalogue.find((e) => e.diplomeId === diplomeId && e.versionId === '')
  );
}

export function enTete(e: EntreeCatalogue): EnTeteReferentiel {
  return { diplome: e.diplome, mention: e.mention, empreinte: e.empreinte, dateVersion: e.dateVersion };
}

/** Same diploma and mention once accents, case and spacing are set aside. */
export function memeDiplome(a: { diplome: string; mention: string }, b: { diplome: string; mention: string }): boolean {
  return (
    normaliserComparaison(a.diplome) === normaliserComparaison(b.diplome) &&
    normaliserComparaison(a.mention) === normaliserComparaison(b.mention)
  );
}

/** A fresh installation: no saved assessment, and no referential with a competency. */
export function installationVide(entrees: Entrees, catalogue: readonly EntreeCatalogue[]): boolean {
  return lireFichesPartagees(entrees[cleFiches]).length === 0 && catalogue.every((e) => contenuVide(e.contenu));
}
