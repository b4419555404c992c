import { describe, expect, it } from 'vitest';
import type { Entrees } from '../stockage/entrees';
import { acceptesParDefaut, apercuEleves, appliquerEleves, type PaquetAvecEleves, type PromotionRecue } from './eleves-recus';

const catalogue = [
  { diplomeId: 'dE', diplome: 'DN MADE', mention: 'Espace ' },
  { diplomeId: 'dO', diplome: 'DN MADE', mention: 'Objet' },
];

const promoRecue = (p: Partial<PromotionRecue> = {}): PromotionRecue => ({
  id: 'pA',
  nom: 'DNO-2025-2028',
  diplome: 'dn made',
  mention: 'OBJET',
  debut: 2025,
  eleves: [
    { id: 'e1', nom: 'Marie Claire Dupont' },
    { id: 'e2', nom: 'Hugo Lenoir' },
  ],
  ...p,
});

const item = (id: string, champs: Record<string, unknown>, promotionId = 'pA') => ({
  modele: { id, titre: id },
  donneesEleves: { promotionId, champs },
});

function entrees(fiches: unknown[], promos?: unknown[]): Entrees {
  const e: Entrees = { 'dnmade.fiches': JSON.stringify(fiches) };
  if (promos) e['dnmade.promos'] = JSON.stringify(promos);
  return e;
}

let n = 0;
const generateur = () => 's' + String(++n).padStart(8, '0');
const tous = (paquet: PaquetAvecEleves) => new Set(paquet.evaluations.map((i) => String(i.modele.id)));
const lire = (e: Entrees, cle: string) => JSON.parse(e[cle]!);

describe('placing the received promotion', () => {
  const locale = {
    id: 'pL',
    nom: 'DNO-2025-2028',
    diplomeId: 'dO',
    liste: [{ id: 'x1', prenom: 'Marie Claire', nomFam: 'Dupont', nom: 'Marie Claire Dupont' }],
    eleves: 'Marie Claire Dupont',
  };
  const res = { e1: { n: 1 }, e2: { n: 2 } };

  it.each([
    ['same id, renamed', [{ ...locale, id: 'pA', nom: 'Ancien nom' }], 'pA'],
    ['new id, same name up to accents and case in the same diploma', [{ ...locale, nom: 'dno-2025-2028 ' }], 'pL'],
  ])('merges with the local promotion: %s', (_, promos, attendu) => {
    n = 0;
    const paquet = { evaluations: [item('f1', { res })], promotions: [promoRecue()] };
    const avant = entrees([{ id: 'f1', titre: 'f1' }], promos);
    const apercu = apercuEleves(avant, paquet, catalogue).get('f1')!;
    expect(apercu).toMatchObject({ possible: true, bilan: { nouveaux: 2, differents: 0, identiques: 0 }, elevesAjoutes: 1, promotionCreee: false });

    const apres = appliquerEleves(avant, paquet, catalogue, { acceptes: tous(paquet), aRemplacer: new Set() }, generateur);
    const [promo] = lire(apres, 'dnmade.promos');
    expect(promo.id).toBe(attendu);
    // The student already there keeps the names as typed; the new one gets a fresh id.
    expect(promo.liste).toEqual([locale.liste[0], { id: 's00000001', nom: 'Hugo Lenoir' }]);
    expect(promo.eleves).toBe('Marie Claire Dupont\nHugo Lenoir');
    const [fiche] = lire(apres, 'dnmade.fiches');
    expect(fiche).toEqual({ id: 'f1', titre: 'f1', promoId: attendu, res: { x1: { n: 1 }, s00000001: { n: 2 } } });
  });

  it('refuses a promotion of a diploma the receiver lacks, or one the package does not carry', () => {
    const paquet = {
      evaluations: [item('f1', { res }), item('f2', { res }, 'absente')],
      promotions: [promoRecue({ mention: 'Graphisme' })],
    };
    const avant = entrees([{ id: 'f1' }, { id: 'f2' }], [locale]);
    const apercu = apercuEleves(avant, paquet, catalogue);
    expect([...apercu.values()].map((l) => l.possible)).toEqual([false, false]);
    expect(acceptesParDefaut(apercu).size).toBe(0);
    expect(appliquerEleves(avant, paquet, catalogue, { acceptes: tous(paquet), aRemplacer: new Set() })).toBe(avant);
  });

  it('creates a new promotion once for two assessments, mapping both onto it', () => {
    const paquet = {
      evaluations: [item('f1', { res: { e1: 'a' }, eleveIds: ['e2', 'inconnu', 3] }), item('f2', { res: { e2: 'b' } })],
      promotions: [promoRecue()],
    };
    const avant = entrees([{ id: 'f2' }, { id: 'f1' }], []);
    const apercu = apercuEleves(avant, paquet, catalogue);
    for (const id of ['f1', 'f2']) expect(apercu.get(id)).toMatchObject({ promotionCreee: true, elevesAjoutes: 2 });

    const apres = appliquerEleves(avant, paquet, catalogue, { acceptes: tous(paquet), aRemplacer: new Set() });
    expect(lire(apres, 'dnmade.promos')).toEqual([
      {
        id: 'pA',
        nom: 'DNO-2025-2028',
        diplomeId: 'dO',
        debut: 2025,
        liste: [
          { id: 'e1', nom: 'Marie Claire Dupont' },
          { id: 'e2', nom: 'Hugo Lenoir' },
        ],
        eleves: 'Marie Claire Dupont\nHugo Lenoir',
      },
    ]);
    expect(lire(apres, 'dnmade.fiches')).toEqual([
      { id: 'f2', promoId: 'pA', res: { e2: 'b' } },
      { id: 'f1', promoId: 'pA', eleveIds: ['e2'], res: { e1: 'a' } },
    ]);
  });
});

describe('merging results', () => {
  const promo = { id: 'pA', nom: 'P', diplomeId: 'dO', liste: [{ id: 'e1', nom: 'Marie Claire Dupont' }, { id: 'e2', nom: 'Hugo Lenoir' }] };
  const paquet = {
    evaluations: [item('f1', { res: { e1: { v: 'recu' }, e2: { v: 2 }, inconnu: { v: 9 } }, restit: { P: '2026-01-10' } })],
    promotions: [promoRecue({ eleves: [{ id: 'e1', nom: 'Marie Claire Dupont' }, { id: 'e2', nom: 'Hugo Lenoir' }] })],
  };
  const avant = entrees([{ id: 'f1', promoId: 'pX', eleveIds: [], res: { e1: { v: 'local' }, e2: { v: 2 } } }], [promo]);

  it.each([
    [false, { v: 'local' }],
    [true, { v: 'recu' }],
  ])('keeps or replaces a differing result (replace: %s), leaves the rest as it was', (remplacer, attendu) => {
    const ligne = apercuEleves(avant, paquet, catalogue).get('f1')!;
    expect(ligne.bilan).toEqual({ nouveaux: 0, differents: 1, identiques: 1 });
    expect(acceptesParDefaut(new Map([['f1', ligne]])).size).toBe(0);
    const apres = appliquerEleves(avant, paquet, catalogue, { acceptes: new Set(['f1']), aRemplacer: new Set(remplacer ? ['f1'] : []) });
    const [fiche] = lire(apres, 'dnmade.fiches');
    expect(fiche.res).toEqual({ e1: attendu, e2: { v: 2 } });
    expect(fiche.promoId).toBe('pX');
    expect(fiche.eleveIds).toEqual([]);
    expect(fiche.restit).toEqual({ P: '2026-01-10' }); // every student maps to itself
    expect(apres['dnmade.promos']).toBe(avant['dnmade.promos']);
  });

  it('merges a free list by normalised name, and keeps its own hand-in dates when keys move', () => {
    const libre = {
      evaluations: [item('f1', { eleves: 'Ana Ruiz\n\n  béa lopez ', res: { libre0: 'a', libre1: 'b' }, restit: { X: '2026-01-01' } }, '')],
      promotions: [],
    };
    const avant2 = entrees([{ id: 'f1', eleves: 'Bea Lopez' }]);
    expect(apercuEleves(avant2, libre, catalogue).get('f1')).toMatchObject({ possible: true, elevesAjoutes: 1, bilan: { nouveaux: 2 } });
    const [fiche] = lire(appliquerEleves(avant2, libre, catalogue, { acceptes: new Set(['f1']), aRemplacer: new Set() }), 'dnmade.fiches');
    expect(fiche).toEqual({ id: 'f1', eleves: 'Bea Lopez\nAna Ruiz', res: { libre1: 'a', libre0: 'b' } });
  });

  it('keeps a student id such as "__proto__" as an ordinary key', () => {
    const piege = {
      evaluations: [item('f1', JSON.parse('{"res":{"__proto__":{"v":1}}}') as Record<string, unknown>)],
      promotions: [promoRecue({ eleves: [{ id: '__proto__', nom: 'Zoé Martin' }] })],
    };
    const apres = appliquerEleves(entrees([{ id: 'f1' }], []), piege, catalogue, { acceptes: new Set(['f1']), aRemplacer: new Set() });
    expect(apres['dnmade.fiches']).toBe('[{"id":"f1","promoId":"pA","res":{"__proto__":{"v":1}}}]');
    expect(({} as Record<string, unknown>).v).toBeUndefined();
  });

  it('changes nothing for a row whose assessment does not exist locally, and never writes over unreadable lists', () => {
    const accepte = { acceptes: new Set(['f1']), aRemplacer: new Set<string>() };
    const sansFiche = entrees([{ id: 'autre' }], [promo]);
    expect(appliquerEleves(sansFiche, paquet, catalogue, accepte)).toBe(sansFiche);
    const illisible = { ...avant, 'dnmade.promos': '{pas du json' };
    expect(appliquerEleves(illisible, paquet, catalogue, accepte)).toBe(illisible);
  });
});
