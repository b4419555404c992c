import { describe, expect, it } from 'vitest';
import { jsonCanonique } from '../commun/json-canonique';
import { normaliserComparaison } from '../commun/texte';
import { contenuVide, depouiller, empreinte } from './empreinte';

// A readable referential as the projection gives it.
const petit = () => ({
  meta: { diplome: 'DN MADE mention Objet', diplomeNom: 'DN MADE', mention: 'Objet', blocTint: '#D1F1DA', niveaux: [] },
  blocs: [{ num: '1', nom: 'Créer' }],
  ues: [{ nom: 'UE 1', couleur: '#91CC78', code: 'UE1', sems: ['S1'] }],
  ecs: [{ id: 'e1', nom: 'Atelier', couleur: '#79A9D3', codes: { '1': 'EC 1.1' }, ue: 'UE 1', sems: ['S1'] }],
  competences: [
    { code: 'C1', libelle: 'Concevoir', bloc: '1', ecs: [{ ec: 'EC 1.1', id: 'e1', nom: 'Atelier', couleur: '#79A9D3', ue: 'UE 1', sem: 'S1', dn: 'DNO1' }] },
  ],
});

// The canonical text written out by hand, and its digest taken with an independent tool.
const textePetit =
  '{"blocs":[{"nom":"Créer","num":"1"}],"competences":[{"bloc":"1","code":"C1","ecs":[{"dn":"DNO1","ec":"EC 1.1","nom":"Atelier","sem":"S1","ue":"UE 1"}],"libelle":"Concevoir"}],' +
  '"ecs":[{"codes":{"1":"EC 1.1"},"nom":"Atelier","sems":["S1"],"ue":"UE 1"}],"meta":{"niveaux":[]},"ues":[{"code":"UE1","nom":"UE 1","sems":["S1"]}]}';
const empreintePetit = 'b1e8e04f8b3bdf6b5e53e1852dd42d7dd7ca7d7e5883397670aa98a397b421e6';

describe('fingerprint', () => {
  it('matches the hand-made vectors', async () => {
    expect(await empreinte({})).toBe('44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a');
    expect(jsonCanonique(depouiller(petit()))).toBe(textePetit);
    expect(await empreinte(petit())).toBe(empreintePetit);
  });

  it('ignores ids, colours and the diploma name and mention, not a trailing space', async () => {
    const autre = petit();
    autre.meta = { diplome: 'DN MADE mention Espace', diplomeNom: 'Autre', mention: 'Espace', blocTint: '#000000', niveaux: [] };
    autre.ecs[0]!.id = 'e42';
    autre.ecs[0]!.couleur = '#123456';
    autre.ues[0]!.couleur = '#abcdef';
    autre.competences[0]!.ecs[0]!.couleur = '#ffffff';
    expect(await empreinte(autre)).toBe(empreintePetit);

    const espace = petit();
    espace.blocs[0]!.nom = 'Créer ';
    expect(await empreinte(espace)).toBe('027d6f3d161fcbcb61d526a17a1cdb346a3fcb432d4476caa7032cf06179a8d5');
  });

  it('strips members only, never string values or array elements', () => {
    expect(depouiller({ a: ['id', { id: 1, b: [{ couleur: 2, c: 'mention' }] }] })).toEqual({ a: ['id', { b: [{ c: 'mention' }] }] });
  });
});

describe('canonical JSON', () => {
  it('orders keys by UTF-16 code units, astral keys before the end of the basic plane', () => {
    expect(jsonCanonique({ '\uffff': 1, '😀': 2, b: 3, B: 4, é: 5 })).toBe('{"B":4,"b":3,"é":5,"😀":2,"\uffff":1}');
  });
  it('drops undefined members, writes holes as null and keeps non-ASCII raw', () => {
    // eslint-disable-next-line no-sparse-arrays
    expect(jsonCanonique({ z: undefined, a: [1, , 'à'], n: 1e21 })).toBe('{"a":[1,null,"à"],"n":1e+21}');
  });
});

describe('comparison normalisation and empty content', () => {
  it('sets aside accents, case, spacing and diacritic signs', () => {
    expect(normaliserComparaison('  DN  MADÉ mention Objet ')).toBe(normaliserComparaison('dn made mention objet'));
    expect(normaliserComparaison('Enseignant·es')).toBe('enseignantes');
  });
  it.each([
    [{}, true],
    [{ competences: [] }, true],
    [{ competences: 'x' }, true],
    [null, true],
    [{ competences: [{ code: 'C1' }] }, false],
  ])('contenuVide(%j) is %s', (contenu, vide) => expect(contenuVide(contenu)).toBe(vide));
});
