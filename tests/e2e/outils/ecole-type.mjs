// The small school most end-to-end tests start from: this school year, named students, and a
// referential of a few competencies taught in one course.
const maintenant = new Date();

/** The start year of the current school year (it starts in September). */
export const debutAnnee = maintenant.getMonth() >= 8 ? maintenant.getFullYear() : maintenant.getFullYear() - 1;

/** Students s0, s1… from "Prénom Nom". */
export const elevesNommes = (noms) =>
  noms.map((nom, i) => ({ id: 's' + i, prenom: nom.split(' ')[0], nomFam: nom.split(' ').slice(1).join(' '), nom }));

/** A referential whose competencies ([code, libellé, bloc]) are all taught in EC 11.2 in `semestres`. */
export const referentielObjet = (competences, semestres = ['S3', 'S4']) => ({
  meta: { diplome: 'DN MADE mention Objet', niveaux: [], blocTint: '#D1F1DA' },
  blocs: [{ num: 1, nom: 'Outils' }, { num: 2, nom: 'Projet' }],
  ues: [{ nom: 'UE Ateliers', couleur: '#79A9D3' }],
  familles: [{ nom: 'EC Pratiques du projet', ue: 'UE Ateliers', couleur: '#79A9D3' }],
  competences: competences.map(([code, libelle, bloc]) => ({
    code, libelle, bloc, ecs: semestres.map((sem) => ({ ec: 'EC 11.2', famille: 'EC Pratiques du projet', sem })),
  })),
});
