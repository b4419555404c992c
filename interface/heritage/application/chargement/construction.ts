import { estObjet, objets, tableau, texte } from '../commun/objets';
import { tidy } from '../commun/texte';
import { COULEUR_NEUTRE, anneeOf, trierSems } from '../referentiel/codes';

/** A referential in the legacy flat shape: what "dnmade.ref" and the built-in table hold. */
export interface RefPlat {
  meta: { source?: string; diplome: string; niveaux: unknown[]; blocTint: string };
  blocs: { num: string | number; nom: string }[];
  ues: { nom: string; couleur?: string }[];
  familles: { nom: string; ue: string; couleur?: string }[];
  competences: { code: string; libelle: string; bloc: string | number; ecs: { ec: string; famille: string; sem: string; dn?: string }[] }[];
}

export function REF_VIDE(): RefPlat {
  return { meta: { diplome: '', niveaux: [], blocTint: '#D1F1DA' }, blocs: [], ues: [], familles: [], competences: [] };
}

export const SUPPORTS_DEF: readonly string[] = [
  'Carnet de projet',
  "Catalogue d'expérimentation",
  'Planches de projet',
  'Maquettes de recherches',
  'Frise chronologique',
  'Fiche de lecture',
  'Devoir réflexif',
  "Carnet d'exposition",
  'Diaporama',
  'Oral de présentation de projet',
];

interface CoursPlat { id: string; nom: string; couleur: string; ueId: string; sems: string[]; ects: string; codes: Record<string, string> }

const nomFamille = (nom: unknown) => tidy(texte(nom).replace(/^EC /, '')).trim();

/** A legacy flat referential and deliverable names → a legacy flat school record. */
export function buildData(ref: unknown, supports: unknown): Record<string, unknown> {
  const r = estObjet(ref) ? ref : {};
  const meta = estObjet(r.meta) ? r.meta : {};
  const ues = objets(r.ues).map((u, i) => ({
    id: 'u' + i, nom: tidy(texte(u.nom)), couleur: texte(u.couleur) || COULEUR_NEUTRE,
  }));
  const ecs: CoursPlat[] = [];
  const parNom = new Map<string, CoursPlat>();
  const unite = (nom: string) => {
    const propre = tidy(nom);
    let u = ues.find((x) => x.nom === propre);
    if (!u) {
      u = { id: 'u' + ues.length, nom: propre || 'UE', couleur: COULEUR_NEUTRE };
      ues.push(u);
    }
    return u;
  };
  const ajouterCours = (nom: string, couleur: string, ueId: string) => {
    const c: CoursPlat = { id: 'e' + ecs.length, nom, couleur, ueId, sems: [], ects: '', codes: {} };
    ecs.push(c);
    parNom.set(nom, c);
    return c;
  };

  for (const f of objets(r.familles)) {
    const nom = nomFamille(f.nom);
    const u = unite(texte(f.ue));
    if (parNom.has(nom)) continue;
    ajouterCours(nom, texte(f.couleur) || COULEUR_NEUTRE, u.id);
  }

  const competences = objets(r.competences).map((k, i) => {
    const liens = new Map<string, Set<string>>();
    for (const l of objets(k.ecs)) {
      const nom = nomFamille(l.famille);
      const c = parNom.get(nom) ?? ajouterCours(nom, COULEUR_NEUTRE, ues[0]?.id ?? '');
      const sem = texte(l.sem);
      if (!c.sems.includes(sem)) c.sems.push(sem);
      const annee = String(anneeOf(sem));
      if (!c.codes[annee] && texte(l.ec)) c.codes[annee] = texte(l.ec);
      if (!liens.has(c.id)) liens.set(c.id, new Set());
      liens.get(c.id)!.add(sem);
    }
    return {
      id: 'c' + i,
      code: texte(k.code),
      bloc: k.bloc === undefined || k.bloc === null ? '' : String(k.bloc),
      libelle: texte(k.libelle),
      ecs: [...liens].map(([id, sems]) => ({ id, sems: trierSems([...sems]) })),
    };
  });
  for (const c of ecs) c.sems = trierSems(c.sems);

  return {
    diplome: texte(meta.diplome),
    blocTint: texte(meta.blocTint) || '#D1F1DA',
    niveaux: Array.isArray(meta.niveaux) ? meta.niveaux : [],
    blocs: objets(r.blocs).map((b) => ({ num: b.num === undefined || b.num === null ? '' : String(b.num), nom: texte(b.nom) })),
    ues,
    ecs,
    competences,
    livrables: tableau(supports).slice(),
  };
}

