import { describe, expect, it } from 'vitest';
import { dresserCatalogue } from './catalogue';
import { donneesExpediteur, ecoleExpeditrice, ficheExpediteur, projeterDepuis, tampon } from './fixtures/ecoles';
import { construirePaquet, ecrirePaquet, envoiTropVolumineux, estEnveloppeProtegee, lirePaquet, tailleMaximaleEchange, type Paquet } from './paquet';
import type { Entrees } from '../stockage/entrees';

const instant = new Date('2025-03-20T10:00:00.000Z');

async function paquetDe(entrees: Entrees, options: { evaluations?: string[]; diplomes?: string[]; eleves?: boolean } = {}) {
  const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
  return construirePaquet({
    entrees,
    catalogue,
    evaluations: new Set(options.evaluations ?? ['f2', 'f1']),
    diplomes: options.diplomes ?? [],
    instant,
    expediteur: 'Léa Martin',
    eleves: options.eleves ?? false,
  });
}

const lu = (texte: string, protege = false): Paquet => {
  const r = lirePaquet(texte, protege);
  if ('erreur' in r) throw new Error(r.erreur);
  return r;
};

describe('building a package', () => {
  it('writes every member in its fixed order, assessments in stored order, without local members', async () => {
    const texte = ecrirePaquet(await paquetDe(ecoleExpeditrice(), { diplomes: ['dO'] }));
    const p = JSON.parse(texte);
    expect(texte.startsWith('{"format":"orvel-echange","version":1,"creeLe":"2025-03-20T10:00:00.000Z","expediteur":"Léa Martin","evaluations":[')).toBe(true);
    expect(Object.keys(p)).toEqual(['format', 'version', 'creeLe', 'expediteur', 'evaluations', 'referentiels', 'promotions']);
    expect(p.evaluations.map((e: { modele: { id: string } }) => e.modele.id)).toEqual(['f1', 'f2']);
    expect(Object.keys(p.evaluations[0])).toEqual(['donneesEleves', 'modele', 'modifieLe', 'modifiePar', 'base']);
    expect(Object.keys(p.evaluations[0].base)).toEqual(['diplome', 'mention', 'empreinte', 'dateVersion']);
    expect(Object.keys(p.referentiels[0])).toEqual(['diplome', 'mention', 'empreinte', 'dateVersion', 'structure', 'dictionnaire', 'contenuLisible']);
    const [f1, f2] = p.evaluations;
    expect(f1.modele).toEqual({ id: 'f1', titre: 'Affiche', consignes: 'Une affiche A2.', semestre: 'S1', classes: ['DNO-2025-2028'], classe: 'DNO-2025-2028', preset: 'maitrise', items: ficheExpediteur.items });
    expect([f1.donneesEleves, f1.modifieLe, f1.modifiePar]).toEqual([null, tampon.le, tampon.par]);
    expect([f2.modifieLe, f2.modifiePar, f2.base]).toEqual(['', '', null]);
    expect(p.promotions).toEqual([]);
  });

  it('takes the version of the assessment, else of its promotion, else in force, else the working referential', async () => {
    const base = async (ficheRefV: string, promoRefV: string, valide: string) => {
      const entrees = ecoleExpeditrice();
      const d = donneesExpediteur();
      d.valide = { dO: valide };
      entrees['dnmade.data'] = JSON.stringify(d);
      entrees['dnmade.fiches'] = JSON.stringify([{ ...ficheExpediteur, promoId: '', refV: ficheRefV }]);
      entrees['dnmade.promos'] = JSON.stringify([{ id: 'p1', nom: 'DNO-2025-2028', diplomeId: 'dO', refV: promoRefV }]);
      return (await paquetDe(entrees, { evaluations: ['f1'] })).evaluations[0]!.base?.dateVersion;
    };
    expect(await base('v1', '', '')).toBe('2025-09-01');
    expect(await base('x', 'v1', '')).toBe('2025-09-01');
    expect(await base('x', 'y', 'v1')).toBe('2025-09-01');
    expect(await base('x', 'y', 'z')).toBe('');
  });

  it('carries students only when asked, with their promotion and without follow-up', async () => {
    const p = await paquetDe(ecoleExpeditrice(), { eleves: true });
    expect(p.evaluations[0]!.donneesEleves).toEqual({ promotionId: 'p1', champs: { res: ficheExpediteur.res, eleveIds: ['s1'] } });
    expect(p.evaluations[1]!.donneesEleves).toEqual({ promotionId: '', champs: {} });
    expect(p.promotions).toEqual([{ id: 'p1', nom: 'DNO-2025-2028', diplome: 'DN MADE', mention: 'Objet', debut: 2025, eleves: [{ id: 's1', nom: 'Léa Martin' }] }]);
    expect(lu(ecrirePaquet(p), true)).toEqual(p);
  });

  it('sends the referential in force with its dictionary filtered to the structure, stripped content', async () => {
    const p = await paquetDe(ecoleExpeditrice(), { evaluations: [], diplomes: ['inconnu', 'dO'] });
    expect(p.referentiels).toHaveLength(1);
    const r = p.referentiels[0]!;
    expect([r.diplome, r.mention, r.dateVersion]).toEqual(['DN MADE', 'Objet', '2025-09-01']);
    expect(r.dictionnaire.competences.map((c) => c.id)).toEqual(['c1', 'c2']);
    expect(r.empreinte).toBe(p.referentiels[0]!.empreinte);
    expect(JSON.stringify(r.contenuLisible)).not.toMatch(/"(id|couleur|mention)"/);

    const entrees = ecoleExpeditrice();
    const d = donneesExpediteur();
    d.dico = { ues: [], ecs: [], blocs: [] };
    entrees['dnmade.data'] = JSON.stringify(d);
    expect((await paquetDe(entrees, { diplomes: ['dO'] })).referentiels).toEqual([]);
  });

  it('refuses, by the receiver’s limits, a text that could not be opened', () => {
    const texte = 'é'.repeat(tailleMaximaleEchange / 2);
    expect(envoiTropVolumineux(texte, 'direct')).toBe(false);
    expect(envoiTropVolumineux(texte, 'fichier')).toBe(false);
    expect(envoiTropVolumineux(texte + 'x', 'fichier')).toBe(true);
    // Sealing costs a third more: 16 MiB of plain text fits in a plain file but not in a protected one.
    const seize = 'a'.repeat(16 * 1024 * 1024);
    expect(envoiTropVolumineux(seize, 'fichier')).toBe(false);
    expect(envoiTropVolumineux(seize, 'protege')).toBe(true);
    expect(envoiTropVolumineux('a'.repeat(15_000_000), 'direct-protege')).toBe(false);
    expect(envoiTropVolumineux('"'.repeat(10_000_000), 'direct-protege')).toBe(true);
  });
});

describe('reading a package', () => {
  const valide = (reste: Record<string, unknown>) => JSON.stringify({ format: 'orvel-echange', version: 1, ...reste });
  const profond = '['.repeat(300) + ']'.repeat(300);
  it.each([
    ['not JSON', 'pas du JSON', 'illisible'],
    ['an array', '[]', 'illisible'],
    ['null', 'null', 'illisible'],
    ['a string', '"orvel-echange"', 'illisible'],
    ['another format', JSON.stringify({ format: 'orvel-coffre', version: 1 }), 'format-inconnu'],
    ['a version as text', JSON.stringify({ format: 'orvel-echange', version: '1', evaluations: [] }), 'format-inconnu'],
    ['no version', JSON.stringify({ format: 'orvel-echange', evaluations: [] }), 'format-inconnu'],
    ['version 1.5', JSON.stringify({ format: 'orvel-echange', version: 1.5, evaluations: [] }), 'version-trop-recente'],
    ['version 2 without lists', JSON.stringify({ format: 'orvel-echange', version: 2 }), 'version-trop-recente'],
    ['neither list', valide({}), 'illisible'],
    ['lists of the wrong type', valide({ evaluations: {}, referentiels: 'x' }), 'illisible'],
    ['nesting 300 deep', valide({ evaluations: [] }).replace('[]', profond), 'illisible'],
  ])('refuses %s', (_cas, texte, erreur) => expect(lirePaquet(texte, true)).toEqual({ erreur }));

  it('reads one list as empty when only the other is there', () => {
    const p = lu(valide({ evaluations: [] }));
    expect([p.evaluations, p.referentiels, p.promotions, p.creeLe, p.expediteur]).toEqual([[], [], [], '', '']);
  });

  it('drops malformed items silently, keeps the first of an id, and cleans what it keeps', () => {
    const p = lu(
      valide({
        creeLe: 5,
        expediteur: '  Léa \n  Martin ',
        evaluations: [
          null,
          { modele: { titre: 'sans id' } },
          { modele: { id: '' } },
          { modele: { id: 'f1', titre: 'Premier', res: { s1: 1 }, suivi: {}, refV: 'v' }, modifieLe: 3, modifiePar: ' Jo   Lo ', base: { diplome: 'D', mention: 'M', empreinte: 'e' } },
          { modele: { id: 'f1', titre: 'Second' } },
        ],
        referentiels: [
          { diplome: 'D', mention: 'M', empreinte: 'e', dateVersion: '', structure: { ues: [], ecs: [], blocs: [], competences: [{ code: 'sans id' }] }, dictionnaire: { ues: [], ecs: [], blocs: [], competences: [] } },
          { diplome: 'D', mention: 'M', empreinte: 'e', dateVersion: '', structure: { ues: [], ecs: [], blocs: [], competences: [] }, dictionnaire: { ues: [], ecs: [], blocs: [], competences: [] }, contenuLisible: { meta: { mention: 'M', niveaux: [] }, competences: [{ id: 1 }] } },
          { diplome: 'D', mention: 'M', empreinte: 'e', dateVersion: '', structure: { ues: [], ecs: [], blocs: [], competences: [] }, dictionnaire: { ues: [], ecs: [], blocs: [], competences: [] } },
        ],
      }),
    );
    expect([p.creeLe, p.expediteur]).toEqual(['', 'Léa Martin']);
    expect(p.evaluations).toEqual([{ donneesEleves: null, modele: { id: 'f1', titre: 'Premier' }, modifieLe: '', modifiePar: 'Jo Lo', base: null }]);
    expect(p.referentiels.map((r) => r.contenuLisible)).toEqual([{ meta: { niveaux: [] }, competences: [{}] }, {}]);
  });

  it('accepts students only out of a protected envelope', async () => {
    const texte = ecrirePaquet(await paquetDe(ecoleExpeditrice(), { eleves: true }));
    const clair = lu(texte, false);
    expect(clair.evaluations.map((e) => e.donneesEleves)).toEqual([null, null]);
    expect(clair.promotions).toEqual([]);
    const scelle = lu(texte.replace('"promotionId":"p1","champs":{', '"promotionId":"p1","champs":{"suivi":{},"__proto__":{"x":1},'), true);
    expect(scelle.evaluations[0]!.donneesEleves!.champs).toEqual({ res: ficheExpediteur.res, eleveIds: ['s1'] });
    expect(scelle.promotions).toHaveLength(1);
  });

  it('tells a protected envelope by its format', () => {
    expect(estEnveloppeProtegee('{"format":"orvel-coffre","contenu":{}}')).toBe(true);
    expect(estEnveloppeProtegee(valide({ evaluations: [] }))).toBe(false);
    expect(estEnveloppeProtegee('[')).toBe(false);
  });
});
