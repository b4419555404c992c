import type { Parcours } from '../parcours/types';
import { ongletParametres } from './recurrentes';

export const moduleNiveaux: Parcours = {
  id: 'niveaux',
  titre: 'Module Niveaux DN MADE',
  chapitres: [],
  etapes: [
    {
      titre: 'Le module Niveaux DN MADE',
      texte: "Il attribue à chaque élève le niveau atteint sur chaque compétence : Initié en année 1, Guidé en année 2, Autonome en année 3, dès qu'il y est évalué avec une maîtrise suffisante. Il s'appuie sur le module Élèves.",
    },
    ongletParametres((i) => i.moduleNiveaux),
    {
      titre: 'Activer le module Élèves',
      texte: "Le module Niveaux DN MADE a besoin du module Élèves : activez d'abord celui-ci.",
      texteFait: 'Le module Élèves est actif.',
      cibles: ['#v-set [data-module="eleves"]'], pointeur: '#v-set [data-module="eleves"] .interrupteur', geste: 'cliquer', but: (i) => i.moduleEleves,
    },
    {
      titre: 'Activer les niveaux',
      texte: 'Activez maintenant l\'interrupteur « Niveaux DN MADE ».',
      texteFait: 'Le module Niveaux DN MADE est actif.',
      cibles: ['#v-set [data-module="dn"]'], pointeur: '#v-set [data-module="dn"] .interrupteur', geste: 'cliquer', but: (i) => i.moduleNiveaux,
    },
    {
      titre: 'Où voir les niveaux',
      texte: 'Les niveaux s\'affichent dans « Progression », vue « Élève », dans les intitulés d\'année et dans les exports. Ils se mettent à jour à chaque résultat saisi.',
      cibles: ['#t-prog'], geste: 'regarder',
    },
  ],
};
