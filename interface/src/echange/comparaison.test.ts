import { describe, expect, it } from 'vitest';
import { dresserCatalogue } from './catalogue';
import { comparerEvaluations, comparerReferentiels, differencesReferentiel, rubriquesModifiees } from './comparaison';
import { donneesExpediteur, ecoleExpeditrice, ecoleNeuve, ficheExpediteur, projeterDepuis, tampon } from './fixtures/ecoles';
import { construirePaquet, type Paquet } from './paquet';
import type { Entrees } from '../stockage/entrees';

async function envoi(entrees = ecoleExpeditrice()): Promise<Paquet> {
  const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
  return construirePaquet({ entrees, catalogue, evaluations: new Set(['f1']), diplomes: ['dO'], instant: new Date(), expediteur: 'Léa Martin', eleves: false });
}

async function comparer(local: Entrees, paquet: Paquet) {
  const catalogue = await dresserCatalogue(local, projeterDepuis(local));
  return { evaluations: comparerEvaluations(local, paquet, catalogue), referentiels: comparerReferentiels(paquet, catalogue) };
}

describe('changed sections', () => {
  it('names each section once, in French order', () => {
    const a = { id: 'f', titre: 'A', preset: 'maitrise', niveaux: [1], prof: 'x', consignes: 'c', ops: [] };
    const b = { id: 'f', titre: 'B', preset: 'acq', niveaux: [2], prof: 'x', consignes: 'd', semManuel: true };
    expect(rubriquesModifiees(a, b)).toEqual(['Autres réglages', 'Consignes', 'Échelle', 'Intitulé']);
    expect(rubriquesModifiees({ prof: 'a', profs: ['a'] }, { prof: 'b', profs: ['b'] })).toEqual(['Enseignant·es']);
    // A missing member counts as null.
    expect(rubriquesModifiees({ opts: null }, {})).toEqual([]);
  });
});

describe('comparing received assessments', () => {
  it('proposes a new assessment and places its referential', async () => {
    const paquet = await envoi();
    const [e] = (await comparer(ecoleNeuve(), paquet)).evaluations;
    expect(e).toMatchObject({ identifiant: 'f1', titre: 'Affiche', action: 'creer', proposee: true, modifieIciLe: '', modifieDansFichierLe: tampon.le, referentiel: { etat: 'diplome-absent' } });
    const chezSoi = (await comparer(ecoleExpeditrice(), paquet)).evaluations[0]!;
    expect(chezSoi).toMatchObject({ action: 'aucune', proposee: false, referentiel: { etat: 'identique', versionId: 'v1' } });
  });

  it('sees other results alone as no change, and a later local stamp as not proposed', async () => {
    const paquet = await envoi();
    const local = ecoleExpeditrice();
    local['dnmade.fiches'] = JSON.stringify([{ ...ficheExpediteur, res: {}, suivi: {}, refV: 'v0', promoId: '' }]);
    expect((await comparer(local, paquet)).evaluations[0]!.action).toBe('aucune');

    local['dnmade.fiches'] = JSON.stringify([{ ...ficheExpediteur, titre: 'Affiche modifiée', prof: 'Jo' }]);
    local['orvel.modifications'] = JSON.stringify({ f1: { le: '2025-04-01T00:00:00.000Z', par: 'Jo' } });
    const e = (await comparer(local, paquet)).evaluations[0]!;
    expect(e).toMatchObject({ action: 'modifier', versionLocalePlusRecente: true, proposee: false, modifieIciPar: 'Jo', rubriquesModifiees: ['Enseignant·es', 'Intitulé'] });
  });

  it('tells a different referential of a known diploma, and names blank titles', async () => {
    const paquet = await envoi();
    paquet.evaluations[0]!.base!.empreinte = '0'.repeat(64);
    paquet.evaluations[0]!.modele.titre = '   ';
    const e = (await comparer(ecoleExpeditrice(), paquet)).evaluations[0]!;
    expect([e.referentiel, e.titre]).toEqual([{ etat: 'different' }, '(sans intitulé)']);
  });
});

describe('comparing received referentials', () => {
  it('creates a diploma, adds a version, or does nothing', async () => {
    const paquet = await envoi();
    expect((await comparer(ecoleNeuve(), paquet)).referentiels[0]).toMatchObject({ action: 'creer-diplome', diplomeId: '', differences: null });
    expect((await comparer(ecoleExpeditrice(), paquet)).referentiels[0]).toMatchObject({ action: 'aucune', identifiant: 'dn made|objet|' + paquet.referentiels[0]!.empreinte });

    const local = ecoleExpeditrice();
    const d = donneesExpediteur();
    (d.dico as { competences: Record<string, string>[] }).competences[0]!.libelle = 'Concevoir un objet';
    d.diplomes = [{ id: 'dX', nom: 'dn  made', mention: 'OBJET ' }];
    d.refs = { dX: (d.refs as Record<string, unknown>).dO };
    d.versions = {};
    d.valide = {};
    local['dnmade.data'] = JSON.stringify(d);
    const r = (await comparer(local, paquet)).referentiels[0]!;
    expect(r).toMatchObject({ action: 'ajouter', diplomeId: 'dX' });
    expect(r.differences!.competences).toEqual({ ajoutes: [], retires: [], modifies: ['C1.1'] });
    expect(r.differences!.blocs).toEqual({ ajoutes: [], retires: [], modifies: [] });
  });

  it('keys differences by number, name or code, the first of a key winning', () => {
    const local = { blocs: [{ num: '1', nom: 'A' }, { num: '1', nom: 'doublon' }], ues: [{ nom: 'U', id: 'x' }], ecs: [], competences: [{ code: 3 }] };
    const recu = { blocs: [{ num: '1', nom: 'A' }, { num: '2', nom: 'B' }], ues: [{ nom: 'U', id: 'y', couleur: '#000000' }], ecs: [{ nom: 'E' }] };
    expect(differencesReferentiel(local, recu)).toEqual({
      blocs: { ajoutes: ['2'], retires: [], modifies: [] },
      ues: { ajoutes: [], retires: [], modifies: [] },
      ecs: { ajoutes: ['E'], retires: [], modifies: [] },
      competences: { ajoutes: [], retires: ['3'], modifies: [] },
    });
  });
});
