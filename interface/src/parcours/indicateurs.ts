// What the tours know of the teacher's progress, read from the entry map.
import { estObjet } from '../commun/json';
import { lirePartage } from '../commun/lecture-partagee';
import type { Entrees } from '../stockage/entrees';
import type { Indicateurs } from './types';

// The map is read every 400 ms while a tour runs: each text is parsed once, and shared with the other panels.
const lu = (entrees: Entrees, cle: string): unknown => lirePartage(cle, entrees[cle]);

const liste = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

// Some object at the first level holds an object that holds an object that holds a non-empty list.
function attribue(annees: unknown): boolean {
  if (!estObjet(annees)) return false;
  return Object.values(annees).some((promos) => estObjet(promos) && Object.values(promos).some((cours) =>
    estObjet(cours) && Object.values(cours).some((ids) => Array.isArray(ids) && ids.length > 0)));
}

export function indicateurs(entrees: Entrees): Indicateurs {
  const data = lu(entrees, 'dnmade.data');
  const d = estObjet(data) ? data : {};
  const dico = estObjet(d.dico) ? d.dico : {};
  const promos = liste(lu(entrees, 'dnmade.promos')).filter(estObjet);
  const modules = lu(entrees, 'dnmade.modules');
  const m = estObjet(modules) ? modules : {};
  return {
    referentiel: liste(dico.competences).length > 0,
    promotions: promos.length,
    elevesInscrits: promos.reduce((n, p) => n + (Array.isArray(p.liste)
      ? p.liste.length
      : (typeof p.eleves === 'string' ? p.eleves.split('\n').filter((l) => l.trim()).length : 0)), 0),
    enseignants: liste(d.enseignants).length,
    repartition: attribue(d.affectH) || (estObjet(d.affect) && attribue({ courante: d.affect })),
    // Asked for by the steps about assessments only: the other steps never wait for the largest record.
    get evaluations() {
      return liste(lu(entrees, 'dnmade.fiches')).filter((f) => estObjet(f) && typeof f.id === 'string').length;
    },
    moduleEleves: m.eleves === true,
    moduleNiveaux: m.dn === true,
  };
}
