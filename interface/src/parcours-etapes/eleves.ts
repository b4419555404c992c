import type { Parcours } from '../parcours/types';
import { DIALOGUE, VOLET_ORG, ongletEtablissement, ongletEvaluations, ongletParametres, volet } from './recurrentes';

export const moduleEleves: Parcours = {
  id: 'eleves',
  titre: 'Module Élèves',
  chapitres: [],
  etapes: [
    {
      titre: 'Le module Élèves',
      texte: "Il sert à évaluer chaque élève dans l'application : grille de saisie de la promotion, observations, non-rendus, un document par élève, et la progression de chacun. Les noms et résultats restent sur cet ordinateur.",
    },
    ongletParametres((i) => i.moduleEleves),
    {
      titre: 'Activer le module',
      texte: 'Activez l\'interrupteur du module « Élèves ».',
      texteFait: 'Le module Élèves est actif.',
      cibles: ['#v-set [data-module="eleves"]'], pointeur: '#v-set [data-module="eleves"] .interrupteur', geste: 'cliquer', but: (i) => i.moduleEleves,
    },
    ongletEtablissement((i) => i.elevesInscrits > 0),
    volet('promos', 'Promotions', (i) => i.elevesInscrits > 0),
    {
      titre: 'Inscrire les élèves',
      texte: 'Dans chaque promotion, collez la liste des élèves : un élève par ligne, prénom puis nom. Vous pourrez corriger chaque nom ensuite.',
      texteFait: 'Des élèves sont inscrits.',
      cibles: [VOLET_ORG], geste: 'remplir', but: (i) => i.elevesInscrits > 0,
    },
    ongletEvaluations(),
    {
      titre: 'Évaluer les élèves',
      texte: "Ouvrez les actions d'une évaluation…",
      cibles: ['#v-saved .bouton-actions'], geste: 'cliquer', avancerAuClic: true,
    },
    {
      titre: 'Évaluer les élèves',
      texte: "…puis « Évaluer les élèves » : la grille de la promotion s'ouvre, une ligne par élève, avec observations et appréciation.",
      cibles: ['[data-sai]', DIALOGUE], geste: 'cliquer',
    },
    {
      titre: 'Suivre chaque élève',
      texte: 'Dans « Progression », la vue « Élève » montre où en est chacun dans le semestre, comparé au reste de la promotion.',
      cibles: ['#t-prog'], geste: 'cliquer',
    },
    {
      titre: 'Données des élèves',
      texte: 'Dans « Paramètres », le panneau « Données des élèves » répond aux demandes d\'accès ou d\'effacement et propose d\'anonymiser les promotions sorties depuis plus d\'un an.',
    },
  ],
};
