import { describe, expect, it } from 'vitest';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { lignesConservation, promotionsEchues, resultatsOrphelins } from './conservation';
import { lireDonnees, modifierCarte } from './donnees';
import { effacer } from './effacement';
import { elevesConnus, libelleEleve } from './eleves-connus';
import { exportEleve, nomFichierExport } from './export';
import { traiterPromotions } from './traitement';

const eleve = (id: string, prenom: string, nomFam: string) => ({ id, prenom, nomFam, nom: `${prenom} ${nomFam}` });
const marie = eleve('s1', 'Marie Claire', 'Dupont');
const jules = eleve('s2', 'Jules', 'Éluard');
const ines = eleve('s3', 'Inès', 'Bah');

function carte(o: { promos?: unknown; fiches?: unknown; brouillon?: unknown; autres?: [string, string][] }): Entrees {
  return entreesDe([
    ...(o.promos ? [['dnmade.promos', JSON.stringify(o.promos)] as [string, string]] : []),
    ...(o.fiches ? [['dnmade.fiches', JSON.stringify(o.fiches)] as [string, string]] : []),
    ...(o.brouillon ? [['dnmade.draft', JSON.stringify(o.brouillon)] as [string, string]] : []),
    ...(o.autres ?? []),
  ]);
}
const lu = (e: Entrees, cle: string) => JSON.parse(e[cle]!);

describe('known students', () => {
  it('lists each promotion line, then free-list names not met yet, in French order', () => {
    const d = lireDonnees(carte({
      promos: [
        { id: 'p1', nom: 'DNO-2023-2026', liste: [marie, jules, { id: '', nom: 'sans id' }, 'texte'] },
        { id: 'p2', nom: 'DNO-2024-2027', liste: [{ ...jules, id: 's9' }] },
      ],
      fiches: [{ eleves: '  jules   ELUARD \n\nZoé Arnaud\n' }, 'pas une fiche'],
      brouillon: { eleves: 'zoe arnaud\nÉmile Roy' },
    }));
    expect(elevesConnus(d).map(libelleEleve)).toEqual([
      'Émile Roy (liste saisie à la main)',
      'Jules Éluard (DNO-2023-2026)',
      'Jules Éluard (DNO-2024-2027)',
      'Marie Claire Dupont (DNO-2023-2026)',
      'Zoé Arnaud (liste saisie à la main)',
    ]);
    expect(elevesConnus(d).find((e) => e.nom === 'Zoé Arnaud')).toEqual({ cle: 'nom:zoe arnaud', nom: 'Zoé Arnaud', identifiants: [], promotions: [] });
  });
});

describe('erasing one student', () => {
  const entrees = carte({
    promos: [{ id: 'p1', nom: 'DNO', debut: 2023, liste: [marie, jules, ines], eleves: 'x' }],
    fiches: [
      { id: 'f1', titre: 'Affiche', eleves: 'Jules Éluard\nAnna Lee\n\nPaul Roy', res: { s2: { n: { a: 1 } }, libre0: { n: { a: 2 } }, libre1: { n: { a: 3 } }, libre2: { n: { a: 4 } }, s1: {} }, eleveIds: ['libre2', 's2', 'libre0'] },
      { id: 'f2', titre: 'Sans lui', res: { s1: { n: {} } } },
    ],
    brouillon: { id: 'f3', eleveId: 's2', res: { s2: {} } },
    autres: [
      ['dnmade.prefs', '{ "gardé": "tel quel" }'],
      ['orvel.exemple', JSON.stringify({ avant: { 'dnmade.promos': '[]' }, apres: { 'dnmade.promos': JSON.stringify([{ id: 'p1', liste: [jules] }]), 'dnmade.x': 1 } })],
    ],
  });
  const connu = elevesConnus(lireDonnees(entrees)).find((e) => e.cle === 's2')!;

  it('takes them out of lists, results, choices and free lists, renumbering the lines after theirs', () => {
    let comptes;
    const apres = modifierCarte(entrees, (d, principale) => {
      const c = effacer(d, new Set(connu.identifiants), 'jules eluard');
      if (principale) comptes = c;
    });
    expect(comptes).toEqual({ promotions: 1, evaluations: 2, listes: 1 });
    // The students who stay keep their records exactly: no name is split again later.
    expect(lu(apres, 'dnmade.promos')).toEqual([{ id: 'p1', nom: 'DNO', debut: 2023, liste: [marie, ines], eleves: 'Marie Claire Dupont\nInès Bah' }]);
    const [f1, f2] = lu(apres, 'dnmade.fiches');
    expect(f1.eleves).toBe('Anna Lee\nPaul Roy');
    expect(f1.res).toEqual({ libre0: { n: { a: 3 } }, libre1: { n: { a: 4 } }, s1: {} });
    expect(Object.keys(f1.res)).toEqual(['libre0', 'libre1', 's1']);
    expect(f1.eleveIds).toEqual(['libre1']);
    expect(f2).toEqual({ id: 'f2', titre: 'Sans lui', res: { s1: { n: {} } } });
    expect(lu(apres, 'dnmade.draft')).toEqual({ id: 'f3', res: {} });
    expect(apres['dnmade.prefs']).toBe('{ "gardé": "tel quel" }');
    const exemple = lu(apres, 'orvel.exemple');
    expect(JSON.parse(exemple.apres['dnmade.promos'])).toEqual([{ id: 'p1', liste: [], eleves: '' }]);
    expect(exemple.apres['dnmade.x']).toBe(1);
    expect(exemple.avant).toEqual({ 'dnmade.promos': '[]' });
  });

  it('exports only what saved assessments hold of them, under their id and their free-list lines', () => {
    const x = exportEleve(lireDonnees(entrees), connu, '2026-03-14');
    expect(x).toEqual({
      format: 'orvel-donnees-eleve',
      version: 1,
      extraitLe: '2026-03-14',
      eleve: { nom: 'Jules Éluard', promotions: ['DNO'] },
      evaluations: [
        { titre: 'Affiche', semestre: '', classes: [], resultats: { n: { a: 1 } } },
        { titre: 'Affiche', semestre: '', classes: [], resultats: { n: { a: 2 } } },
      ],
    });
  });

  it.each([
    ['Jules Éluard', 'Données ORVEL - Jules Éluard - 2026-03-14.json'],
    ['a/b\\\\c: *?"<>| d', 'Données ORVEL - a b c d - 2026-03-14.json'],
    [' ?? ', 'Données ORVEL - eleve - 2026-03-14.json'],
  ])('names the file of %s safely', (nom, attendu) => {
    expect(nomFichierExport(nom, '2026-03-14')).toBe(attendu);
  });
});

describe('retention', () => {
  const promos = [
    { id: 'p22', nom: 'DNO-2022', debut: 2022, diplomeId: 'd3', liste: [marie, jules] },
    { id: 'p24', nom: 'DNO-2024', debut: 2024, diplomeId: 'd2', liste: [{ ...jules, id: 's7' }, ines] },
    { id: 'px', nom: 'Sans année', liste: [{ id: 's8', nom: 'Léo' }] },
    { id: 'pa', nom: 'Anonyme', debut: 2010, liste: [{ id: 's5', nom: 'Élève anonyme 1' }] },
  ];
  const diplomes = [{ id: 'd2', duree: 2 }, { id: 'd3', duree: 0 }];
  const lignes = (jour: string) => lignesConservation(lireDonnees(carte({ promos })), diplomes, jour);

  it('leaves on 1 July after the course and keeps one year more, expired on that very day', () => {
    expect(lignes('2026-06-30').map((l) => [l.id, l.sortie, l.echeance, l.eleves, l.echue])).toEqual([
      ['p22', '2025-07-01', '2026-07-01', 2, false],
      ['p24', '2026-07-01', '2027-07-01', 2, false],
      ['px', '', '', 1, false],
    ]);
    expect(lignes('2026-07-01')[0]!.echue).toBe(true);
    expect(lignes('2099-01-01')[2]!.echue).toBe(false);
  });

  it('takes a name listed again in a later promotion for a probable repeater', () => {
    const [p22, p24] = lignes('2026-07-01');
    expect(p22!.redoublants).toEqual([{ id: 's2', nom: 'Jules Éluard', autrePromotion: 'DNO-2024' }]);
    expect(p24!.redoublants).toEqual([]);
    expect(promotionsEchues(lignes('2026-07-01'))).toBe(1);
    const seulRedoublant = lignesConservation(lireDonnees(carte({ promos: [{ ...promos[0], liste: [jules] }, promos[1]] })), diplomes, '2030-01-01');
    expect(promotionsEchues(seulRedoublant)).toBe(1); // p24 counts; p22, expired too, holds only a repeater
  });

  it('finds results of students no promotion lists', () => {
    const d = lireDonnees(carte({
      promos: [{ id: 'p', liste: [marie] }],
      fiches: [{ res: { s1: {}, s9: {}, libre0: {} }, eleveIds: ['s4'] }],
      brouillon: { eleveId: 's2' },
    }));
    expect(resultatsOrphelins(d)).toEqual(['s2', 's4', 's9']);
  });
});

describe('treating promotions', () => {
  const entrees = carte({
    promos: [
      { id: 'p1', nom: 'DNO-2022', debut: 2022, liste: [{ id: 's0', nom: 'Élève anonyme 2', prenom: '', nomFam: 'Élève anonyme 2' }, marie, jules] },
      { id: 'p2', nom: 'DNO-2024', debut: 2024, liste: [ines] },
    ],
    fiches: [
      { id: 'f1', promoId: 'p1', eleves: 'Zoé', res: { s1: { n: { a: 1 }, d: { a: '2025-01-01' }, appr: 'Bien', obs: { a: 'x' } }, s2: { appr: 'Très bien' }, libre0: {} } },
      { id: 'f2', classes: ['DNO-2024'], eleves: 'Léo', res: { s3: { appr: 'A' }, s1: { appr: 'reste anonyme', n: { b: 2 } }, s9: { appr: 'orphelin' } } },
    ],
  });

  it('anonymises from one past the highest number, keeping levels and dates, dropping appreciations', () => {
    const apres = traiterPromotions(entrees, { promotions: new Set(['p1']), gardes: new Set(['s2']), orphelins: false }, 'anonymiser');
    const [p1, p2] = lu(apres, 'dnmade.promos');
    expect(p1.liste.map((s: { nom: string }) => s.nom)).toEqual(['Élève anonyme 2', 'Élève anonyme 3', 'Jules Éluard']);
    expect(p1.liste[1]).toEqual({ id: 's1', prenom: '', nomFam: 'Élève anonyme 3', nom: 'Élève anonyme 3' });
    expect(p1.eleves).toBe('Élève anonyme 2\nÉlève anonyme 3\nJules Éluard');
    expect(p2).toEqual({ id: 'p2', nom: 'DNO-2024', debut: 2024, liste: [ines] });
    const [f1, f2] = lu(apres, 'dnmade.fiches');
    expect(f1).toEqual({ id: 'f1', promoId: 'p1', eleves: '', res: { s1: { n: { a: 1 }, d: { a: '2025-01-01' } }, s2: { appr: 'Très bien' } } });
    expect(f2.res).toEqual({ s3: { appr: 'A' }, s1: { n: { b: 2 } }, s9: { appr: 'orphelin' } });
    expect(f2.eleves).toBe('Léo');
  });

  it('erases the ticked promotions and the orphans, keeping the promotions and the repeaters', () => {
    const apres = traiterPromotions(entrees, { promotions: new Set(['p2']), gardes: new Set(), orphelins: true }, 'effacer');
    expect(lu(apres, 'dnmade.promos')[1]).toEqual({ id: 'p2', nom: 'DNO-2024', debut: 2024, liste: [], eleves: '' });
    const [f1, f2] = lu(apres, 'dnmade.fiches');
    expect(f2).toEqual({ id: 'f2', classes: ['DNO-2024'], eleves: '', res: { s1: { appr: 'reste anonyme', n: { b: 2 } } } });
    expect(f1).toEqual(lu(entrees, 'dnmade.fiches')[0]);
  });

  it('changes nothing when nothing is ticked', () => {
    expect(traiterPromotions(entrees, { promotions: new Set(), gardes: new Set(), orphelins: false }, 'effacer')).toBe(entrees);
  });
});
