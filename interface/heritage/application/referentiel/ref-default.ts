import type { RefPlat } from '../chargement/construction';

// EXAMPLE CONTENT, installed only by the example data. The wordings and the course links below were
// written for this application as plausible sample material: they keep the structure of the 2023
// competency table of the diploma's "Objet" mention (its codes, blocks, units, course families,
// per-year course codes and link counts), not its text.

const UE_HUM = 'UE HUMANITES et CULTURE';
const UE_MET = 'UE METHODOLOGIES, TECHNIQUES ET LANGUES';
const UE_ATE = 'UE ATELIERS DE CREATION';
const UE_PRO = 'UE PROFESSIONNALISA-TION';

/** Course families: name, unit, colour, and the code of each year ("" where the family has none). */
const FAMILLES: Record<string, { nom: string; ue: string; couleur: string; codes: [string, string, string] }> = {
  HUM: { nom: 'EC Humanités', ue: UE_HUM, couleur: '#91CC78', codes: ['EC 1.1', 'EC 9.1', 'EC 17.1'] },
  CUL: { nom: 'EC Culture des arts, du design et des techniques', ue: UE_HUM, couleur: '#B8E778', codes: ['EC 1.2', 'EC 9.2', 'EC 17.2'] },
  OEE: { nom: "EC Outils d'expression et d'exploration créative", ue: UE_MET, couleur: '#E4E432', codes: ['EC 2.1', 'EC 10.1', 'EC 18.1'] },
  TEM: { nom: 'EC Technologies et matériaux', ue: UE_MET, couleur: '#D1D174', codes: ['EC 2.2', 'EC 10.2', 'EC 18.2'] },
  NUM: { nom: 'EC Outils et langages numériques', ue: UE_MET, couleur: '#F0BB39', codes: ['EC 2.3', 'EC 10.3', 'EC 18.3'] },
  LAN: { nom: 'EC Langues vivantes', ue: UE_MET, couleur: '#F5AB66', codes: ['EC 2.4', 'EC 10.4', 'EC 18.4'] },
  ECO: { nom: 'EC Contextes économiques et juridiques', ue: UE_MET, couleur: '#F09569', codes: ['EC 2.5', 'EC 10.5', 'EC 18.5'] },
  TSF: { nom: 'EC Techniques et savoir-faire', ue: UE_ATE, couleur: '#8DABC7', codes: ['EC 3.1', 'EC 11.1', 'EC 19.1'] },
  PMO: { nom: 'EC Pratiques et mises en œuvre du projet', ue: UE_ATE, couleur: '#79A9D3', codes: ['EC 3.2', 'EC 11.2', 'EC 19.2'] },
  CMP: { nom: 'EC Communication et médiation du projet', ue: UE_ATE, couleur: '#9FDBE8', codes: ['EC 3.3', 'EC 11.3', 'EC 19.3'] },
  DRP: { nom: 'EC Démarche de recherche en lien avec la pratique de projet', ue: UE_ATE, couleur: '#96C8D1', codes: ['', 'EC 11.4', 'EC 19.4'] },
  PPE: { nom: "EC Parcours de professionnalisation et poursuite d'étude", ue: UE_PRO, couleur: '#E260A4', codes: ['EC 4', 'EC 12', 'EC 20.1'] },
  STA: { nom: 'EC Stage', ue: UE_PRO, couleur: '#D394B5', codes: ['', 'NE', 'EC 20.2'] },
};

/** Code, block, wording, and for each family the semesters (1 to 6) in which it develops the competency. */
const COMPETENCES: [string, number, string, string][] = [
  ['C1.1', 1, "Utiliser les outils numériques pour concevoir, représenter et partager un projet d'objet", 'NUM:123456 OEE:123 TEM:234 PMO:3456 CMP:3456 DRP:456 LAN:12'],
  ['C2.1', 2, "Analyser, synthétiser et restituer par écrit une recherche ou une démarche de projet", 'HUM:123456 CUL:123456 CMP:123456 PMO:2345 DRP:3456'],
  ['C2.2', 2, "Présenter et argumenter oralement un projet, y compris dans une langue étrangère", 'LAN:123456 CMP:1234 PPE:456 HUM:23'],
  ['C3.1', 3, "Identifier les acteurs, les métiers et les structures du champ professionnel de l'objet", 'PPE:123456 ECO:1234 STA:45 CUL:234'],
  ['C3.2', 3, "Situer sa pratique au regard des enjeux contemporains du design et des métiers d'art", 'PPE:123456 HUM:456 DRP:56 CUL:56'],
  ['C3.3', 3, "Construire un réseau professionnel et s'y inscrire de façon responsable", 'PPE:23456 STA:45 ECO:456 PMO:56'],
  ['C4.1', 4, "Collecter, sélectionner et hiérarchiser des sources documentaires fiables", 'HUM:123456 CUL:123456 DRP:3456 PMO:23'],
  ['C4.2', 4, "Analyser un objet, un usage ou un corpus à l'aide d'outils méthodologiques", 'HUM:1234 CUL:12 NUM:123 DRP:4'],
  ['C4.3', 4, "Mobiliser des références historiques, artistiques et techniques pour nourrir un projet", 'CUL:123456 HUM:1234 OEE:1234 DRP:3'],
  ['C4.4', 4, "Formuler une problématique à partir de l'analyse de données", 'HUM:123456 CUL:1234 DRP:456'],
  ['C5.1', 5, "Conduire un projet d'objet de l'intention à la réalisation en respectant un cahier des charges", 'PMO:123456 TSF:123456 TEM:123 STA:45'],
  ['C5.2', 5, "Évaluer la faisabilité technique, économique et environnementale d'une proposition", 'PMO:123456 ECO:3456 PPE:345 STA:4'],
  ['C5.3', 5, "Choisir et mettre en œuvre les matériaux et procédés adaptés à un objet", 'TSF:123456 TEM:123456 PMO:123'],
  ['C5.4', 5, "Respecter le cadre réglementaire, les normes et la propriété intellectuelle", 'ECO:456 PPE:456 STA:5 PMO:56'],
  ['C6.1', 6, "Observer et documenter l'actualité de la création, des techniques et des usages", 'CUL:123456 HUM:1234 PPE:123 DRP:3'],
  ['C6.2', 6, "Exploiter une veille pour situer et renouveler ses propositions", 'NUM:1234 CUL:234 PPE:456 LAN:34'],
  ['C7.1', 7, "Choisir et produire les supports de communication adaptés à un projet", 'NUM:123456 CMP:123456 OEE:123'],
  ['C7.2', 7, "Adapter sa communication aux publics, commanditaires et partenaires", 'CMP:123456 NUM:234 LAN:456'],
  ['C8.1', 8, "Travailler en équipe en assumant un rôle et en respectant les échéances", 'PMO:123456 TSF:1234 CMP:234 STA:45'],
  ['C8.2', 8, "Collaborer avec des artisans, des industriels et d'autres disciplines", 'PMO:23456 PPE:345 TSF:4'],
  ['C8.3', 8, "Rendre compte de l'avancement d'un travail collectif et en partager les ressources", 'CMP:123456 PMO:45 LAN:3'],
  ['C9.1', 9, "Construire un projet professionnel et de poursuite d'études cohérent", 'PPE:123456 DRP:3456 PMO:56'],
  ['C9.2', 9, "Définir un positionnement personnel et le faire valoir dans un portfolio", 'PPE:3456 DRP:456 CUL:4'],
  ['C9.3', 9, "Mettre en œuvre une stratégie d'insertion ou de création d'activité", 'PPE:456 ECO:56 STA:5 CMP:56'],
  ['C10.1', 10, "Expérimenter par le dessin, le volume et la maquette pour explorer des pistes", 'OEE:123456 TSF:123 PMO:12 NUM:12'],
  ['C10.2', 10, "Mener des recherches plastiques et techniques sur les matériaux", 'OEE:123456 TEM:123 DRP:34 CUL:12'],
  ['C10.3', 10, "Développer une méthodologie de projet de l'esquisse au prototype", 'TSF:123456 PMO:123456 OEE:4'],
  ['C10.4', 10, "Articuler une démarche de recherche et une pratique de projet", 'DRP:3456 OEE:123'],
  ['C10.5', 10, "Modéliser et représenter un objet avec les outils de conception numérique", 'NUM:123456 OEE:34'],
  ['C10.6', 10, "Formaliser et présenter les étapes et les choix d'un projet", 'PMO:123456 CMP:3456 OEE:12'],
  ['C10.7', 10, "Rédiger un mémoire ou un écrit de recherche en lien avec sa pratique", 'DRP:456 PMO:56 CUL:45'],
  ['C11.1', 11, "Planifier les étapes de fabrication d'un objet, du prototype à la petite série", 'PMO:123456 TSF:123456 TEM:45'],
  ['C11.2', 11, "Réaliser des maquettes, prototypes et objets en maîtrisant les gestes techniques", 'PMO:123456 TSF:12345 TEM:23'],
  ['C11.3', 11, "Contrôler la qualité d'une réalisation et proposer des améliorations", 'TEM:123456 TSF:34 ECO:4'],
  ['C11.4', 11, "Estimer les coûts, les délais et les moyens d'une production", 'PMO:3456 ECO:56 PPE:45 STA:5'],
  ['C11.5', 11, "Superviser la réalisation d'un objet en dialogue avec les intervenants", 'PMO:23456 CMP:3456 NUM:45'],
  ['C11.6', 11, "Intégrer les contraintes environnementales dans les choix de production", 'TSF:3456 PMO:56 TEM:45 STA:45'],
];

const BLOCS: [number, string][] = [
  [1, 'Utiliser les outils numériques de référence'],
  [2, "S'exprimer et communiquer à l'oral, à l'écrit et dans au moins une langue étrangère"],
  [3, "Se positionner vis-à-vis d'un champ professionnel"],
  [4, "Exploiter des données à des fins d'analyse"],
  [5, 'Agir en tant que professionnel dans le domaine Objet'],
  [6, "Exercer des activités de veille professionnelle en design et métiers d'art"],
  [7, "Employer différentes techniques d'information et de communication en design et métiers d'art"],
  [8, 'Coopérer et travailler en équipe'],
  [9, "Elaborer une stratégie personnelle relative aux métiers de design d'objet"],
  [10, "Développer et mettre en œuvre des outils de création et de recherche relevant du design d'objet"],
  [11, "Concevoir, conduire et superviser une production relevant du design d'objet"],
];

/** The built-in referential, in the legacy flat shape read by `buildData`. */
export function REF_DEFAULT(): RefPlat {
  return {
    meta: {
      source: "Tableau des compétences du DN MADE mention Objet, 2023 (contenu d'exemple)",
      diplome: 'DN MADE mention Objet',
      niveaux: [
        { annee: 1, code: 'DN1', label: 'Initié', semestres: ['S1', 'S2'] },
        { annee: 2, code: 'DN2', label: 'Guidé', semestres: ['S3', 'S4'] },
        { annee: 3, code: 'DN3', label: 'Autonomie', semestres: ['S5', 'S6'] },
      ],
      blocTint: '#D1F1DA',
    },
    blocs: BLOCS.map(([num, nom]) => ({ num, nom })),
    ues: [
      { nom: UE_HUM, couleur: '#91CC78' },
      { nom: UE_MET, couleur: '#ECA765' },
      { nom: UE_ATE, couleur: '#79A9D3' },
      { nom: UE_PRO, couleur: '#D394B5' },
    ],
    familles: Object.values(FAMILLES).map(({ nom, ue, couleur }) => ({ nom, ue, couleur })),
    competences: COMPETENCES.map(([code, bloc, libelle, liens]) => ({ code, bloc, libelle, ecs: developperLiens(liens) })),
  };
}

/** "HUM:1234 PMO:56" → one link per family and semester, in semester order. */
function developperLiens(table: string): RefPlat['competences'][number]['ecs'] {
  const parFamille = table.split(' ').map((p) => p.split(':') as [string, string]);
  const liens: RefPlat['competences'][number]['ecs'] = [];
  for (let s = 1; s <= 6; s++)
    for (const [cle, sems] of parFamille) {
      if (!sems.includes(String(s))) continue;
      const f = FAMILLES[cle]!;
      const annee = Math.ceil(s / 2);
      liens.push({ ec: f.codes[annee - 1]!, famille: f.nom, sem: 'S' + s, dn: 'DN' + annee });
    }
  return liens;
}
