// Invented names and texts of the example school.

export const PRENOMS = [
  'Alix', 'Anaïs', 'Basile', 'Bérénice', 'Capucine', 'Céleste', 'Côme', 'Daphné', 'Élio', 'Elsa',
  'Ernest', 'Faustine', 'Félix', 'Gaspard', 'Gisèle', 'Hector', 'Héloïse', 'Inès', 'Isaure', 'Jasmin',
  'Joséphine', 'Jules', 'Kenza', 'Léandre', 'Lila', 'Lucien', 'Maëlle', 'Marius', 'Mila', 'Naël',
  'Noémie', 'Octave', 'Ombeline', 'Pablo', 'Pauline', 'Quentin', 'Rosalie', 'Ruben', 'Salomé', 'Sacha',
  'Solal', 'Suzanne', 'Théo', 'Timothée', 'Ulysse', 'Valentine', 'Victor', 'Yanis', 'Yaëlle', 'Zélie',
  'Zoé', 'Aurèle',
] as const;

export const NOMS_FAMILLE = [
  'Aubrac', 'Barbotte', 'Bellerive', 'Castagne', 'Chardonnet', 'Combaret', 'Delorme', 'Dufayel', 'Escoffier',
  'Faverolles', 'Fontanel', 'Gaillac', 'Girodet', 'Hautbois', 'Jallabert', 'Lafargue', 'Lambesc', 'Lauzière',
  'Marcillac', 'Mauriac', 'Montbrun', 'Noirclerc', 'Orsini', 'Pagnac', 'Peyrolle', 'Quintal', 'Ravenel',
  'Rochefeuille', 'Saint-Amand', 'Salvetat', 'Sauveterre', 'Tavernier', 'Thibaudier', 'Valbonne', 'Vasseur',
  'Verdaguer', 'Villemur', 'Volnay', 'Yvorel', 'Zamora',
] as const;

/** The three teachers of the hand-made assessments: first name, family name, discipline. */
export const ENSEIGNANTS_MAIN: readonly (readonly [string, string, string])[] = [
  ['Hélène', 'Marchetti', 'Atelier de création'],
  ['Thomas', 'Delaunay', 'Technologies et matériaux'],
  ['Sophie', 'Berthelot', 'Humanités'],
];

/** The six teachers of the generated set; the first also teaches the hand-made assessments. */
export const ENSEIGNANTS_MASSE: readonly (readonly [string, string, string])[] = [
  ['Hélène', 'Marchetti', 'Atelier de création'],
  ['Julien', 'Roussel', 'Outils d\'expression'],
  ['Claire', 'Fabre', 'Technologies et matériaux'],
  ['Nicolas', 'Perrin', 'Humanités'],
  ['Amélie', 'Garnier', 'Culture des arts et du design'],
  ['Marc', 'Lemoine', 'Professionnalisation'],
];

export const OBSERVATIONS = [
  'Bonne prise de risque.',
  'Manque de lisibilité.',
  'À approfondir.',
  'Démarche claire.',
] as const;

export const APPRECIATIONS = [
  'Travail sérieux et régulier.',
  'Des progrès nets depuis le début du semestre.',
  'Une démarche intéressante, à mieux documenter.',
  'Ensemble solide, présentation à soigner.',
  'Investissement inégal : restez attentif aux échéances.',
] as const;

export const APPRECIATIONS_COURTES = [
  'Bon travail.',
  'Ensemble satisfaisant.',
  'Peut mieux faire.',
  'Très investi.',
  'Rendu fragile.',
] as const;

/** Assessment types of the generated set, each with its deliverable. */
export const TYPES: readonly (readonly [string, string])[] = [
  ['Rendu de projet', 'Carnet de projet'],
  ['Workshop', 'Planches de projet'],
  ['Fiche de lecture', 'Fiche de lecture'],
  ['Oral de présentation', 'Oral de présentation de projet'],
  ["Carnet d'expérimentation", "Catalogue d'expérimentation"],
  ['Revue de projet', 'Maquettes de recherches'],
  ['Dossier de recherche', 'Devoir réflexif'],
  ['Exposition de fin de semestre', "Carnet d'exposition"],
];

/** The other mentions of the generated set: mention, code, theme. */
export const MENTIONS: readonly (readonly [string, string, string])[] = [
  ['Espace', 'DNE', "l'aménagement d'espace"],
  ['Graphisme', 'DNG', "l'identité visuelle"],
  ['Matériaux', 'DNM', 'la matière textile'],
];

export const THEME_ACTIF = 'le mobilier';
