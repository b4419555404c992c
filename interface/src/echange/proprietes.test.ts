// Received text is untrusted: whatever it holds, reading, comparing and applying never throw and
// never touch anything outside the data.
import fc from 'fast-check';
import { beforeAll, describe, expect, it } from 'vitest';
import { dresserCatalogue, type EntreeCatalogue } from './catalogue';
import { comparerEvaluations, comparerReferentiels } from './comparaison';
import { ecoleExpeditrice, projeterDepuis } from './fixtures/ecoles';
import { appliquerReception } from './fusion';
import { lirePaquet } from './paquet';

type Noeud = null | boolean | number | string | { t: 'tab'; a: Noeud[] } | { t: 'obj'; m: [string, Noeud][] };

function ecrire(n: Noeud): string {
  if (n === null || typeof n !== 'object') return JSON.stringify(n) ?? 'null';
  if (n.t === 'tab') return '[' + n.a.map(ecrire).join(',') + ']';
  return '{' + n.m.map(([k, v]) => JSON.stringify(k) + ':' + ecrire(v)).join(',') + '}';
}

const piege = fc.constantFrom('__proto__', 'constructor', 'prototype', 'toString', 'hasOwnProperty', '\ud800', 'a\udc00b', '\udfff\ud800', '');
const membreConnu = fc.constantFrom('id', 'modele', 'titre', 'res', 'eleves', 'donneesEleves', 'promotionId', 'champs', 'base', 'structure', 'dictionnaire', 'ues', 'ecs', 'blocs', 'competences', 'diplome', 'mention', 'empreinte', 'dateVersion', 'ueId', 'meta', 'niveaux');
const cle = fc.oneof(piege, membreConnu, fc.string({ maxLength: 6 }));
const texte = fc.oneof(piege, fc.string({ maxLength: 8 }), fc.constant('<img src=x onerror=alert(1)>'));

const { noeud } = fc.letrec<{ noeud: Noeud }>((lien) => ({
  noeud: fc.oneof(
    { depthSize: 'small', withCrossShrink: true },
    fc.constant(null),
    fc.boolean(),
    fc.double(),
    texte,
    fc.array(lien('noeud'), { maxLength: 4 }).map((a) => ({ t: 'tab' as const, a })),
    fc.array(fc.tuple(cle, lien('noeud')), { maxLength: 5 }).map((m) => ({ t: 'obj' as const, m })),
  ),
}));

// Items shaped like the real ones often enough to get past the first checks.
const quatreListes = fc.array(fc.tuple(fc.constantFrom('ues', 'ecs', 'blocs', 'competences', '__proto__'), fc.array(noeud, { maxLength: 3 }).map((a) => ({ t: 'tab' as const, a }))), { maxLength: 5 }).map((m) => ({ t: 'obj' as const, m }) as Noeud);
const enTete: [string, fc.Arbitrary<Noeud>][] = [['diplome', texte], ['mention', texte], ['empreinte', texte], ['dateVersion', texte]];
const objet = (membres: [string, fc.Arbitrary<Noeud>][]) =>
  fc.tuple(...membres.map(([k, a]) => a.map((v) => [k, v] as [string, Noeud])), fc.array(fc.tuple(cle, noeud), { maxLength: 2 })).map((parties) => {
    const m = parties.slice(0, -1) as [string, Noeud][];
    return { t: 'obj', m: [...m, ...(parties[parties.length - 1] as [string, Noeud][])] } as Noeud;
  });
const modele = fc.array(fc.tuple(cle, noeud), { maxLength: 6 }).chain((m) => fc.constantFrom('f1', 'f2', '__proto__', 'constructor', '').map((id) => ({ t: 'obj', m: [['id', id], ...m] }) as Noeud));
const evaluation = fc.oneof(noeud, objet([['modele', modele], ['donneesEleves', noeud], ['base', fc.oneof(noeud, objet(enTete))], ['modifieLe', texte], ['modifiePar', texte]]));
const referentiel = fc.oneof(noeud, objet([...enTete, ['structure', quatreListes], ['dictionnaire', quatreListes], ['contenuLisible', noeud]]));
const paquetTexte = fc
  .tuple(fc.constantFrom<Noeud>(1, 0, 1.5, '1', null), fc.array(evaluation, { maxLength: 4 }), fc.array(referentiel, { maxLength: 3 }), fc.array(noeud, { maxLength: 3 }), noeud)
  .map(([version, evaluations, referentiels, promotions, expediteur]) =>
    ecrire({ t: 'obj', m: [['format', 'orvel-echange'], ['version', version], ['evaluations', { t: 'tab', a: evaluations }], ['referentiels', { t: 'tab', a: referentiels }], ['promotions', { t: 'tab', a: promotions }], ['expediteur', expediteur]] }),
  );

const profond = fc.tuple(fc.integer({ min: 200, max: 5000 }), fc.constantFrom('[', '{"a":')).map(([n, ouvre]) => {
  const ferme = ouvre === '[' ? ']' : '}';
  return '{"format":"orvel-echange","version":1,"evaluations":[{"modele":{"id":"f1","x":' + ouvre.repeat(n) + '1' + ferme.repeat(n) + '}}]}';
});

const prototypeAvant = Object.getOwnPropertyNames(Object.prototype).sort().join();
const prototypeIntact = () => {
  expect(Object.getOwnPropertyNames(Object.prototype).sort().join()).toBe(prototypeAvant);
  expect(Object.getPrototypeOf({})).toBe(Object.prototype);
  expect(({} as Record<string, unknown>).x).toBeUndefined();
};

let catalogue: EntreeCatalogue[];
beforeAll(async () => {
  const e = ecoleExpeditrice();
  catalogue = await dresserCatalogue(e, projeterDepuis(e));
});

function toutParcourir(texteRecu: string, protege: boolean): void {
  const lu = lirePaquet(texteRecu, protege);
  if ('erreur' in lu) return;
  const local = ecoleExpeditrice();
  const evaluations = comparerEvaluations(local, lu, catalogue);
  const referentiels = comparerReferentiels(lu, catalogue);
  const choix = { evaluations: new Set(evaluations.map((e) => e.identifiant)), referentiels: new Set(referentiels.map((r) => r.identifiant)) };
  const { entrees } = appliquerReception(local, evaluations, referentiels, choix, { instant: new Date(0), expediteur: lu.expediteur });
  for (const [cleEntree, valeur] of Object.entries(entrees)) {
    expect(typeof valeur).toBe('string');
    expect(() => JSON.parse(valeur)).not.toThrow();
    expect(cleEntree in local).toBe(true);
  }
  // Nothing received lands outside the lists it belongs to.
  expect(JSON.parse(entrees['dnmade.fiches']!).length).toBeGreaterThanOrEqual(2);
}

describe('untrusted packages', () => {
  it('are read, compared and applied without an escaping exception or a touched prototype', () => {
    fc.assert(
      fc.property(paquetTexte, fc.boolean(), (t, protege) => {
        toutParcourir(t, protege);
        prototypeIntact();
      }),
      { numRuns: 300 },
    );
  });

  it('any JSON tree at all is an outcome, never an exception', () => {
    fc.assert(
      fc.property(noeud, fc.boolean(), (n, protege) => {
        const r = lirePaquet(ecrire(n), protege);
        expect('erreur' in r ? ['illisible', 'format-inconnu'] : ['paquet']).toContain('erreur' in r ? r.erreur : 'paquet');
        prototypeIntact();
      }),
    );
  });

  it('deep nesting is refused as unreadable, not a stack overflow', () => {
    fc.assert(
      fc.property(profond, (t) => {
        expect(lirePaquet(t, false)).toEqual({ erreur: 'illisible' });
      }),
      { numRuns: 20 },
    );
    // Just under the bound, the package is read and goes through comparison and application.
    toutParcourir('{"format":"orvel-echange","version":1,"evaluations":[{"modele":{"id":"f9","x":' + '['.repeat(190) + ']'.repeat(190) + '}}]}', false);
  });

  it('keeps a "__proto__" member as data', () => {
    const t = '{"format":"orvel-echange","version":1,"evaluations":[{"modele":{"id":"__proto__","__proto__":{"pollue":1},"titre":"x"}}]}';
    const lu = lirePaquet(t, false);
    if ('erreur' in lu) throw new Error(lu.erreur);
    expect(Object.getPrototypeOf(lu.evaluations[0]!.modele)).toBe(Object.prototype);
    expect(Object.hasOwn(lu.evaluations[0]!.modele, '__proto__')).toBe(true);
    const local = ecoleExpeditrice();
    const evaluations = comparerEvaluations(local, lu, catalogue);
    const { entrees } = appliquerReception(local, evaluations, [], { evaluations: new Set(['__proto__']), referentiels: new Set() }, { instant: new Date(0), expediteur: '' });
    expect(entrees['dnmade.fiches']).toContain('"__proto__":{"pollue":1}');
    expect(JSON.parse(entrees['orvel.modifications']!)).toHaveProperty(['__proto__']);
    prototypeIntact();
  });
});
