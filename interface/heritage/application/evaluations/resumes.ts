import { former } from '../commun/pluriel';
import { compsFor } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import type { Fiche } from './fiche';
import { estFormulee, lignesOf } from './lignes';

// The summaries under the steps of the wizard.

export function resumeEtapes(F: Fiche, REF: RefProjete): [string, string, string] {
  const nl = F.livrables.length;
  const un = nl ? former('{n} livrable{s} attendu{s}', nl, { n: nl }) : 'aucun livrable attendu';
  const ni = F.items.length;
  const d = compsFor(REF, F.semestre).length;
  const deux = ni ? former('{n} retenue{s} sur {d} au {S}', ni, { n: ni, d, S: F.semestre }) : 'aucune compétence cochée';
  const lignes = lignesOf(F);
  let trois = 'rien à formuler';
  if (lignes.length) {
    const g = lignes.filter((l) => l.op).length;
    const f = lignes.filter(estFormulee).length;
    trois = former('{n} ligne{s}', lignes.length, { n: lignes.length });
    if (g) trois += former(' · {g} regroupement{s}', g, { g });
    if (f) trois += former(' · {f} formulée{s}', f, { f });
  }
  return [un, deux, trois];
}
