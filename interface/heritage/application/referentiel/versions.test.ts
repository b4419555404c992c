import { describe, expect, it } from 'vitest';
import type { Promo } from '../etablissement/types';
import { ecole } from './fixtures/ecole';
import { absorb, materialize } from './modele';
import { computeREF } from './projection';
import type { Referentiel, Version } from './types';
import {
  etatVersions, memeReferentiel, promoVid, restaurerVersion, supprimerVersion, validerVersion, versionPourF,
  versionIdDeFiche, versionUsage, versionsOf,
} from './versions';

const promo = (id: string, diplomeId: string, refV?: string): Promo =>
  ({ id, nom: 'P-' + id, debut: 2025, diplomeId, liste: [], eleves: '', ...(refV ? { refV } : {}) });
const version = (id: string, date: string, snap: Referentiel): Version => ({ id, date, note: '', snap });
const MAINTENANT = new Date('2026-12-14T10:00:00Z');

describe('referential equality', () => {
  const base = (): Referentiel => ({
    ues: [{ id: 'u1', sems: ['S1', 'S2'] }],
    ecs: [{ id: 'e1', ueId: 'u1', sems: ['S1'], ects: '', codes: { '2': 'EC 2', '1': 'EC 1' } }],
    blocs: [{ id: 'b1' }],
    competences: [{ id: 'c1', bloc: '1', ecs: [{ id: 'e1', sems: ['S1'] }] }, { id: 'c2', bloc: '', ecs: [] }],
  });
  it.each<[string, (r: Referentiel) => void, boolean]>([
    ['the same content', () => {}, true],
    ['missing fields read as their defaults', (r) => {
      r.ecs[0] = { id: 'e1', ueId: 'u1', sems: ['S1'], codes: { '1': 'EC 1', '2': 'EC 2' } };
      r.competences[1] = { id: 'c2' };
    }, true],
    ['a unit without a list of semesters runs all six', (r) => { delete r.ues[0]!.sems; }, false],
    ['two entries swapped', (r) => r.competences.reverse(), false],
    ['a link semester removed', (r) => { r.competences[0]!.ecs![0]!.sems = []; }, false],
    ['a code changed', (r) => { r.ecs[0]!.codes!['1'] = 'EC 1.1'; }, false],
    ['a block added', (r) => r.blocs.push({ id: 'b2' }), false],
  ])('%s', (_, changer, egal) => {
    const r = base();
    changer(r);
    expect(memeReferentiel(base(), r)).toBe(egal);
  });
});

describe('versions of a diploma-mention', () => {
  it('go from never validated to up to date, modified, and back', () => {
    const data = materialize(ecole());
    expect(etatVersions(data, 'dO')).toEqual({ etat: 'jamais' });
    // A date that is not a calendar date gives today's.
    const { version } = validerVersion(data, [], [], 'demain', '  première  ', MAINTENANT);
    expect(version).toMatchObject({ date: '2026-12-14', note: 'première' });
    expect(version.id).toMatch(/^v[0-9a-z]{11}$/);
    expect(etatVersions(data, 'dO')).toEqual({ etat: 'a-jour', date: '2026-12-14' });
    // An edit of the working view, once committed.
    data.competences![0]!.ecs[0]!.sems.push('S2');
    absorb(data);
    expect(etatVersions(data, 'dO')).toEqual({ etat: 'modifie', date: '2026-12-14' });
    // Renaming in the dictionary changes no structure.
    data.dico.competences[0]!.libelle = 'Autre libellé';
    restaurerVersion(data, version.id);
    expect(etatVersions(data, 'dO').etat).toBe('a-jour');
    expect(supprimerVersion(data, [], [], 'dO', version.id)).toBe(true);
    expect(etatVersions(data, 'dO')).toEqual({ etat: 'jamais' });
    expect(versionsOf(data, 'dO')).toEqual([]);
  });

  it('pin what followed the previous version, on a second validation only', () => {
    const data = materialize(ecole());
    const promos = [promo('p1', 'dO'), promo('p2', 'dO', 'v-autre'), promo('p3', 'dE')];
    const fiches: Record<string, unknown>[] = [{ id: 'f1', promoId: 'p1' }, { id: 'f2', classes: ['P-p3'] }];
    const premiere = validerVersion(data, promos, fiches, '2026-09-01', '', MAINTENANT);
    expect([premiere.prev, promos.map((p) => p.refV), fiches.map((f) => f.refV)]).toEqual(['', [undefined, 'v-autre', undefined], [undefined, undefined]]);
    expect(promos.map((p) => promoVid(data, p))).toEqual([premiere.version.id, premiere.version.id, '']);

    const seconde = validerVersion(data, promos, fiches, '', '', MAINTENANT);
    expect(seconde).toMatchObject({ prev: premiere.version.id, promosEpinglees: true, fichesEpinglees: true });
    // p2's version is not one of dO's, so it followed the one in force and is pinned too; dE is untouched.
    expect(promos.map((p) => p.refV)).toEqual([premiere.version.id, premiere.version.id, undefined]);
    expect(promos.map((p) => promoVid(data, p))).toEqual([premiere.version.id, premiere.version.id, '']);
    expect(fiches.map((f) => f.refV)).toEqual([premiere.version.id, undefined]);
    expect(versionsOf(data, 'dO').map((v) => v.id)).toEqual([seconde.version.id, premiere.version.id]);

    // Used versions cannot go; the unused one in force can.
    expect(versionUsage(data, promos, fiches, 'dO', premiere.version.id)).toEqual({ promos: promos.slice(0, 2), fiches: 1 });
    expect(supprimerVersion(data, promos, fiches, 'dO', premiere.version.id)).toBe(false);
    // A new promotion follows the version in force, which then cannot go.
    const nouvelle = promo('p4', 'dO');
    expect(supprimerVersion(data, [...promos, nouvelle], fiches, 'dO', seconde.version.id)).toBe(false);
    expect(supprimerVersion(data, promos, fiches, 'dO', seconde.version.id)).toBe(true);
    expect(etatVersions(data, 'dO')).toEqual({ etat: 'jamais' });
  });

  it('restore a snapshot as the working referential, and nothing for an unknown id', () => {
    const data = materialize(ecole());
    const { version } = validerVersion(data, [], [], '2026-09-01', '', MAINTENANT);
    data.ecs = [];
    data.competences = [];
    expect(restaurerVersion(data, 'inconnue')).toBeNull();
    expect(data.competences).toEqual([]);
    restaurerVersion(data, version.id);
    expect(data.competences!.map((k) => k.code)).toEqual(['C2.1', 'C1.1', 'C1.2']);
    // The working referential does not share arrays with the snapshot.
    data.competences![0]!.ecs.length = 0;
    expect(version.snap.competences[0]!.ecs).toHaveLength(3);
  });
});

describe('the version that governs the draft', () => {
  const donnees = () => {
    const data = materialize(ecole());
    const ancien: Referentiel = { ues: [{ id: 'u1' }], ecs: [{ id: 'e1', ueId: 'u1', sems: ['S1'], codes: { '1': 'EC 1' } }], blocs: [], competences: [{ id: 'c1', ecs: [{ id: 'e1', sems: ['S1'] }] }] };
    data.versions = { dO: [version('vNew', '2026-09-01', ancien), version('vOld', '2025-09-01', ancien)], dE: [version('vE', '2025-01-01', ancien)] };
    data.valide = { dO: 'vNew', dE: 'vE' };
    return data;
  };
  it.each<[string, Promo[], Record<string, unknown>, string | null]>([
    ['the promotion’s own version', [promo('p', 'dO', 'vOld')], { promoId: 'p' }, 'vOld'],
    ['the one in force when the promotion names no version of its mention', [promo('p', 'dO', 'vE')], { promoId: 'p' }, 'vNew'],
    ['the draft’s own version before the promotion’s', [promo('p', 'dO', 'vNew')], { promoId: 'p', refV: 'vOld' }, 'vOld'],
    ['an unknown draft version falls back to the promotion’s', [promo('p', 'dO', 'vOld')], { promoId: 'p', refV: 'v?' }, 'vOld'],
    ['the promotion found by name', [promo('p', 'dO', 'vOld')], { classes: ['x', 'P-p'] }, 'vOld'],
    ['none without a promotion', [promo('p', 'dO')], { classes: ['x'] }, null],
    ['none for another mention’s promotion', [promo('p', 'dE')], { promoId: 'p' }, null],
  ])('%s', (_, promos, F, attendu) => {
    expect(versionPourF(donnees(), promos, F)?.id ?? null).toBe(attendu);
  });

  it('reads a saved assessment through its own version, else its promotion’s', () => {
    const data = donnees();
    const promos = [promo('p', 'dO', 'vOld'), promo('q', 'dE')];
    expect(versionIdDeFiche(data, promos, { promoId: 'p', refV: 'vNew' }, 'dO')).toBe('vNew');
    expect(versionIdDeFiche(data, promos, { promoId: 'p', refV: 'vE' }, 'dO')).toBe('vOld');
    expect(versionIdDeFiche(data, promos, { promoId: 'q' }, 'dO')).toBe('');
  });

  it('is none when no version is in force', () => {
    const data = donnees();
    data.valide = {};
    expect(versionPourF(data, [promo('p', 'dO')], { promoId: 'p' })).toBeNull();
  });

  it('projects its structure with today’s wording', () => {
    const data = donnees();
    data.dico.competences[0]!.libelle = 'Nouveau libellé';
    const REF = computeREF(data, () => versionPourF(data, [promo('p', 'dO')], { promoId: 'p' }));
    expect(REF.competences.map((k) => [k.code, k.libelle, k.ecs.map((e) => `${e.sem} ${e.ec}`)])).toEqual([['C1.1', 'Nouveau libellé', ['S1 EC 1']]]);
    // The working view is untouched.
    expect(data.competences!.map((k) => k.code)).toEqual(['C2.1', 'C1.1', 'C1.2']);
  });
});
