import type { Parcours } from '../parcours/types';
import { DIALOGUE, VOLET_ORG, ongletEtablissement, ongletEvaluations, visible, volet } from './recurrentes';

const etapeAssistant = (n: number) => `#v-saved [aria-labelledby="titre-etape-${n}"]`;

export const priseEnMain: Parcours = {
  id: 'prise-en-main',
  titre: 'Prise en main',
  chapitres: ['Référentiel', 'Promotions', 'Collègues', 'Répartition', 'Évaluation', 'Export'],
  etapes: [
    {
      titre: 'Bienvenue dans ORVEL',
      texte: "En quelques minutes, vous allez installer votre référentiel, déclarer vos promotions, vos collègues et votre répartition de service, puis créer et exporter votre première évaluation. Vous pouvez passer cette visite à tout moment et la relancer depuis « Mon compte ».",
    },
    {
      titre: '1. Télécharger le référentiel',
      texte: 'Téléchargez le référentiel de votre mention, Objet ou Espace. Votre navigateur enregistre le fichier, puis revenez ici.',
      cibles: ['#accueil-telecharger', '#bouton-echange'], geste: 'cliquer', groupeFait: (i) => i.referentiel,
    },
    {
      titre: '1. Installer le référentiel',
      texte: "Cliquez « Recevoir le fichier… » (ou « Échanger… » puis « Recevoir ») et choisissez le fichier téléchargé. ORVEL vous montre ce qu'il contient : acceptez pour l'installer.",
      texteFait: "Votre référentiel est installé. Vous le retrouvez dans l'onglet « Référentiel ».",
      cibles: ['#accueil-recevoir', '#bouton-echange', '#t-ref'], geste: 'cliquer', but: (i) => i.referentiel,
    },
    ongletEtablissement((i) => i.promotions > 0),
    volet('promos', 'Promotions', (i) => i.promotions > 0),
    {
      titre: '2. Déclarer vos promotions',
      texte: "Cliquez « + Promotion », choisissez le diplôme et la mention, puis l'année d'entrée : ORVEL suit ensuite la promotion d'année en année. Déclarez-en au moins une.",
      texteFait: 'Vos promotions sont déclarées. Vous pourrez en ajouter d\'autres ici.',
      cibles: [VOLET_ORG], pointeur: `${VOLET_ORG} .ajouter`, geste: 'cliquer', but: (i) => i.promotions > 0,
    },
    ongletEtablissement((i) => i.enseignants > 0),
    volet('enseignants', 'Enseignants', (i) => i.enseignants > 0),
    {
      titre: '3. Déclarer vos collègues',
      texte: 'Ajoutez-vous, puis vos collègues, avec « + Ajouter » : prénom, nom et discipline. Cochez la case « moi » sur votre ligne : la progression montrera alors vos promotions.',
      texteFait: "L'équipe est déclarée. Pensez à cocher « moi » sur votre ligne.",
      cibles: [VOLET_ORG], pointeur: `${VOLET_ORG} .ajouter`, geste: 'cliquer', but: (i) => i.enseignants > 0,
    },
    ongletEtablissement((i) => i.repartition),
    volet('affect', 'Répartition de service', (i) => i.repartition),
    {
      titre: '4. Répartir les enseignements',
      texte: "Pour chaque promotion en cours, indiquez qui assure chaque enseignement constitutif (EC) avec « + enseignant ». Une attribution suffit pour continuer ; vous compléterez plus tard.",
      texteFait: 'La répartition de service est commencée.',
      cibles: [VOLET_ORG], pointeur: `${VOLET_ORG} select.ajouter-enseignant`, geste: 'cliquer', but: (i) => i.repartition,
    },
    ongletEvaluations((i) => i.evaluations > 0),
    {
      titre: '5. Créer une évaluation',
      texte: 'Cliquez « + Nouvelle évaluation ».',
      cibles: ['#bNew'], geste: 'cliquer', avancerAuClic: true,
      atteinte: (d) => visible(d, '#v-saved .assistant'), groupeFait: (i) => i.evaluations > 0,
    },
    {
      titre: "5. L'évaluation",
      texte: "Donnez un intitulé, cochez la ou les promotions concernées et les livrables attendus. Passez ensuite à l'étape 2, « Compétences ».",
      cibles: [etapeAssistant(1)], pointeur: `${etapeAssistant(1)} .titre-fiche`, geste: 'remplir',
      atteinte: (d) => visible(d, etapeAssistant(2)) || visible(d, etapeAssistant(3)), groupeFait: (i) => i.evaluations > 0,
    },
    {
      titre: '5. Les compétences',
      texte: "Cochez les compétences évaluées, choisies dans votre référentiel, puis passez à l'étape 3, « Formulation ».",
      cibles: [etapeAssistant(2)], geste: 'remplir',
      atteinte: (d) => visible(d, etapeAssistant(3)), groupeFait: (i) => i.evaluations > 0,
    },
    {
      titre: '5. Formuler et enregistrer',
      texte: "Pour chaque compétence, rédigez ce que vous attendez (la compétence opérationnelle). Cliquez enfin « Enregistrer l'évaluation » : elle rejoint « Mes évaluations ».",
      texteFait: 'Votre évaluation est enregistrée.',
      cibles: [etapeAssistant(3), '#t-saved'], pointeur: `${etapeAssistant(3)} .enregistrer`, geste: 'cliquer', but: (i) => i.evaluations > 0,
    },
    ongletEvaluations(),
    {
      titre: '6. Exporter',
      texte: 'Ouvrez les actions de votre évaluation.',
      cibles: ['#v-saved .bouton-actions'], geste: 'cliquer', avancerAuClic: true,
    },
    {
      titre: '6. Choisir le format',
      texte: 'Choisissez Word, Excel ou OpenDocument. Le document reprend les compétences avec leur code, ce que vous attendez et votre nom en en-tête.',
      cibles: [DIALOGUE], pointeur: `${DIALOGUE} [data-format]`, geste: 'cliquer',
    },
    {
      titre: "C'est prêt",
      texte: "Vous savez l'essentiel. Pour saisir les résultats élève par élève, activez le module Élèves dans « Paramètres » : il a sa propre visite, comme le module Niveaux DN MADE. Cette visite se relance depuis « Mon compte ».",
    },
  ],
};
