import { describe, expect, it } from 'vitest';
import { affectOf } from '../etablissement/service';
import { basculerRestitution, dupliquer, fixerDatePrevue, fixerDateSuivi, reporterDansBrouillon, terminer } from './actions';
import { lue } from './fiche-lue';
import { filtresActifs, filtresParDefaut, reperer, resumePromotions, resumeSuivi, sfMatch, type Filtres } from './filtres';
import { AUJOURDHUI, ecoleSuivie, fiche, type Champs } from './fixtures/ecole-suivie';
import type { ContexteSuivi } from './statut';

describe('list filters', () => {
  const ecole = ecoleSuivie();
  const ctx: ContexteSuivi = { aujourdhui: AUJOURDHUI, eleves: true, ecole };
  const passe = (champs: Champs, filtres: Partial<Filtres> = {}, c = ctx) =>
    sfMatch(fiche(champs), { ...filtresParDefaut(), ...filtres }, reperer(c));

  it.each<[string, Champs, Partial<Filtres>, boolean]>([
    ['a promotion in progress, default filters', {}, {}, true],
    ['no promotion at all, default filters', { classes: [], classe: '' }, {}, true],
    ['a promotion that left, default filters', { classes: ['DNO-2022-2025'] }, {}, false],
    ['a promotion that left, chosen in the menu', { classes: ['DNO-2022-2025'] }, { per: ['p22'] }, true],
    ['a promotion that left, every filter emptied', { classes: ['DNO-2022-2025'] }, { per: [] }, true],
    ['the legacy comma-separated text', { classes: undefined, classe: 'DNO-2022-2025, DNO-2026-2029' }, {}, true],
    ['the legacy promotion link', { classes: [], classe: '', promoId: 'p22' }, {}, false],
    ['another semester', {}, { sem: ['S1', 'S2'] }, false],
    ['a chosen status', { annulee: '2026-10-01' }, { st: ['annulee'] }, true],
    ['another status', {}, { st: ['eval', 'restit'] }, false],
    ['a case-insensitive search', { titre: 'Projet MOBILIER' }, { q: 'mobilier' }, true],
    ['an accent-sensitive search', { titre: 'Évaluation' }, { q: 'evaluation' }, false],
  ])('%s', (_, champs, filtres, attendu) => expect(passe(champs, filtres)).toBe(attendu));

  it('hides the promotions a teacher with an allocation does not teach, unless they are among its teachers', () => {
    const e = ecoleSuivie();
    e.data.enseignants.push({ id: 't1', prenom: 'Anne', nomFam: 'Roy', nom: 'Anne Roy' });
    e.data.moi = 't1';
    affectOf(e.data, 'p26', '2026-2027', e.aujourdhui).e1 = ['t1'];
    const c = { ...ctx, ecole: e };
    expect(passe({}, { per: [] }, c)).toBe(false);
    expect(passe({ classes: ['DNO-2026-2029'] }, {}, c)).toBe(true);
    expect(passe({ profs: [], prof: 'Bo Li, Anne Roy' }, {}, c)).toBe(true);
  });

  it('sums up the menus and tells when the filters differ from the default', () => {
    expect(filtresActifs(filtresParDefaut())).toBe(false);
    expect(filtresActifs({ ...filtresParDefaut(), q: 'x' })).toBe(true);
    expect(resumePromotions({ ...filtresParDefaut(), per: ['cur', 'p22'] }, ecole)).toBe('En cours, DNO-2022-2025');
    expect(resumePromotions({ ...filtresParDefaut(), per: ['cur', 'p25', 'p26'] }, ecole)).toBe('3 sélections');
    expect(resumePromotions({ ...filtresParDefaut(), per: ['p25'] }, ecole)).toBe('DNO2');
    expect(resumeSuivi({ ...filtresParDefaut(), st: ['rendu'] })).toBe('Rendus à évaluer');
    expect(resumeSuivi({ ...filtresParDefaut(), st: ['rendu', 'eval'] })).toBe('2 suivis');
  });
});

describe('follow-up actions', () => {
  const ecole = ecoleSuivie();
  const avec: ContexteSuivi = { aujourdhui: AUJOURDHUI, eleves: true, ecole };

  it('refuses to finish while a student has no hand-in state, and records how it was assessed', () => {
    const stocke: Record<string, unknown> = { ...fiche({ res: { a0: { rendu: '2026-10-01' }, a1: { nr: '2026-10-01' } } }) };
    expect(terminer(stocke, lue(stocke), avec)).toBe(false);
    expect(stocke.suivi).toBeUndefined();
    (stocke.res as Record<string, unknown>).a2 = { disp: '2026-10-02' };
    expect(terminer(stocke, lue(stocke), avec)).toBe(true);
    expect(stocke.suivi).toMatchObject({ evalue: AUJOURDHUI, mode: 'orvel' });
  });

  it('edits the dated steps and the planned dates', () => {
    const f: Record<string, unknown> = { id: 'x', date: '2026-09-01', suivi: { butoir: '2026-10-01' } };
    fixerDateSuivi(f, 'evalue', '2026-10-10', { ...avec, eleves: false });
    expect(f.suivi).toEqual({ butoir: '2026-10-01', saisie: '2026-09-01', evalue: '2026-10-10', mode: 'main' });
    fixerDateSuivi(f, 'evalue', '', avec);
    fixerDatePrevue(f, 'renduPrev', '2026-11-01');
    expect([f.suivi, f.renduPrev]).toEqual([{ saisie: '2026-09-01' }, '2026-11-01']);
    basculerRestitution(f, 'DNO-2025-2028', AUJOURDHUI);
    expect(f.restit).toEqual({ 'DNO-2025-2028': AUJOURDHUI });
    basculerRestitution(f, 'DNO-2025-2028', AUJOURDHUI);
    expect(f.restit).toEqual({});
    basculerRestitution(f, '__proto__', AUJOURDHUI);
    expect(JSON.parse(JSON.stringify(f))).toMatchObject({ restit: { ['__proto__']: AUJOURDHUI } });
  });

  it('copies the touched fields into the draft of the same assessment only', () => {
    const f = { id: 'x', annulee: undefined, suivi: { saisie: 'a' }, restit: { p: 'b' } };
    const F: Record<string, unknown> = { id: 'x', annulee: '2026-01-01', titre: 'brouillon' };
    expect(reporterDansBrouillon(f, F, ['suivi', 'restit', 'annulee'])).toBe(true);
    expect(F).toEqual({ id: 'x', titre: 'brouillon', suivi: { saisie: 'a' }, restit: { p: 'b' } });
    expect(F.suivi).not.toBe(f.suivi);
    expect(reporterDansBrouillon(f, { id: 'y' }, ['suivi'])).toBe(false);
  });

  it('duplicates with a new id and date, keeping results and restitutions but not the planned dates', () => {
    const f = { id: 'x', titre: 'Projet', date: '2026-01-01', distribPrev: 'a', renduPrev: 'b', res: { a0: { n: { k: 1 } } }, restit: { p: 'c' }, suivi: { saisie: 'd', evalue: 'e' }, refV: 'v1' };
    const copie = dupliquer(f, 'nouveau', AUJOURDHUI);
    expect(copie).toEqual({ id: 'nouveau', titre: 'Projet (copie)', date: AUJOURDHUI, res: f.res, restit: f.restit, suivi: { saisie: AUJOURDHUI, evalue: 'e' }, refV: 'v1' });
    expect(copie.res).not.toBe(f.res);
  });
});
