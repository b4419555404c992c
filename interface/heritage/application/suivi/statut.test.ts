import { describe, expect, it } from 'vitest';
import { AUJOURDHUI, complet, ecoleSuivie, fiche, type Champs } from './fixtures/ecole-suivie';
import {
  infobulleSuivi, ligneSuivante, nbIndiv, pointsFrise, rendusManquants, saisieOrvel, statutOf, type ContexteSuivi, type Statut,
} from './statut';

const ecole = ecoleSuivie();
const avec: ContexteSuivi = { aujourdhui: AUJOURDHUI, eleves: true, ecole };
const sans: ContexteSuivi = { ...avec, eleves: false };
const hier = '2026-10-14';
const demain = '2026-10-16';

describe('derived status', () => {
  const cas: [string, Champs, ContexteSuivi, Statut][] = [
    ['a new assessment with no planned date', {}, avec, 'prep'],
    ['a planned distribution tomorrow', { distribPrev: demain }, avec, 'prep'],
    ['a planned distribution today', { distribPrev: AUJOURDHUI }, avec, 'distrib'],
    ['a past hand-in date, even before a later distribution', { renduPrev: hier, distribPrev: demain }, avec, 'rendu'],
    ['the legacy deadline stands for the planned hand-in', { suivi: { butoir: hier } }, avec, 'rendu'],
    ['the recorded distribution step', { suivi: { distrib: demain } }, avec, 'distrib'],
    ['one student begun', { res: { a0: { n: { 'one:C1.1': 0 } } } }, avec, 'evalcours'],
    ['results ignored without the module', { res: { a0: { n: { 'one:C1.1': 0 } } } }, sans, 'prep'],
    ['the blank grid exported, without the module', { suivi: { exporte: hier } }, sans, 'evalcours'],
    ['the blank grid exported, with the module', { suivi: { exporte: hier } }, avec, 'prep'],
    ['two graded and one exempted', { res: { a0: complet(), a1: complet(0), a2: { disp: hier } } }, avec, 'eval'],
    ['two graded and one missing a line', { res: { a0: complet(), a1: complet(), a2: { n: { 'one:C1.1': 1 } } } }, avec, 'evalcours'],
    ['the finished step', { suivi: { evalue: hier } }, sans, 'eval'],
    ['one of two promotions returned', { classes: ['DNO-2025-2028', 'DNO-2026-2029'], restit: { 'DNO-2025-2028': hier } }, avec, 'restpart'],
    ['both promotions returned', { classes: ['DNO-2025-2028', 'DNO-2026-2029'], restit: { 'DNO-2025-2028': hier, 'DNO-2026-2029': AUJOURDHUI } }, avec, 'restit'],
    ['the restitution step alone', { suivi: { restitue: hier } }, sans, 'restit'],
    ['one student returned', { res: { a0: { rest: hier } } }, avec, 'restpart'],
    ['every student returned, no promotion mark', { res: { a0: { rest: hier }, a1: { rest: hier }, a2: { rest: hier } } }, avec, 'restit'],
    ['students returned count for nothing without the module', { res: { a0: { rest: hier }, a1: { rest: hier }, a2: { rest: hier } } }, sans, 'prep'],
    ['a cancelled assessment whatever its state', { annulee: hier, suivi: { restitue: hier }, res: { a0: complet() } }, avec, 'annulee'],
    ['no student and no line never finishes by itself', { classes: [], classe: '', items: [], ops: [] }, avec, 'prep'],
    ['a student list of a vanished promotion', { classes: ['DNO-1990-1993'], classe: 'DNO-1990-1993', eleves: 'Ana\nBo', res: { libre0: complet(), libre1: { nr: hier } } }, avec, 'eval'],
  ];
  it.each(cas)('%s', (_, champs, ctx, attendu) => expect(statutOf(fiche(champs), ctx)).toBe(attendu));

  it('adds the follow-up with its entry date to a record that has none', () => {
    const f = fiche({ date: '2026-09-01' });
    statutOf(f, avec);
    expect(f.suivi).toEqual({ saisie: '2026-09-01' });
    const sansDate = fiche({ date: undefined });
    statutOf(sansDate, avec);
    expect(sansDate.suivi).toEqual({ saisie: AUJOURDHUI });
  });

  it('counts entry on the keys of the items, absent and exempted students as complete', () => {
    const f = fiche({ res: { a0: complet(), a1: { n: { 'op:g1': '' , 'one:C1.1': 3 } }, a2: { nr: hier } } });
    expect(saisieOrvel(f, avec)).toEqual({ any: 3, full: 2, tot: 3 });
    expect(saisieOrvel(fiche({ items: [], res: { a0: { n: { x: 1 } } } }), avec)).toEqual({ any: 0, full: 0, tot: 3 });
  });

  it('restricts the students to those chosen, unless none of them is still there', () => {
    expect(saisieOrvel(fiche({ eleveIds: ['a0'], res: { a0: complet() } }), avec)).toEqual({ any: 1, full: 1, tot: 1 });
    expect(saisieOrvel(fiche({ eleveIds: ['parti'] }), avec).tot).toBe(3);
  });
});

describe('follow-up texts', () => {
  const suivante = (champs: Champs, ctx = avec) => {
    const f = fiche(champs);
    return ligneSuivante(f, statutOf(f, ctx), ctx);
  };

  it.each<[Champs, ContexteSuivi, string]>([
    [{}, avec, '→ à distribuer (date non fixée)'],
    [{ distribPrev: '2026-11-03' }, avec, '→ distribution prévue le 03/11'],
    [{ suivi: { distrib: hier } }, avec, '→ rendu attendu (date non fixée)'],
    [{ suivi: { distrib: hier, butoir: '2026-12-01' } }, avec, '→ rendu attendu le 01/12'],
    [{ renduPrev: hier }, avec, '→ saisir les évaluations'],
    [{ renduPrev: hier }, sans, '→ exporter la grille et évaluer'],
    [{ res: { a0: complet() } }, avec, '→ 2 élèves à saisir (1/3)'],
    [{ res: { a0: complet(), a1: complet() } }, avec, '→ 1 élève à saisir (2/3)'],
    [{ suivi: { evalDebut: hier } }, sans, '→ marquer terminée une fois évaluée'],
    [{ suivi: { evalue: hier } }, avec, '→ à restituer aux élèves'],
    [{ res: { a0: { rest: hier } } }, avec, '→ à restituer à 2 élèves'],
    [{ classes: ['DNO-2025-2028', 'DNO-2026-2029'], restit: { 'DNO-2025-2028': hier } }, avec, '→ promotion restante à restituer'],
    [{ suivi: { restitue: '2026-10-01' }, restit: { 'DNO-2025-2028': '2026-10-09' }, res: { a1: { rest: '2026-10-05' } } }, avec, '✓ terminée le 09/10'],
    [{ annulee: '2026-10-02' }, avec, 'annulée le 02/10'],
  ])('%j gives %s', (champs, ctx, attendu) => expect(suivante(champs, ctx)).toBe(attendu));

  it('sums the dates up in the tooltip', () => {
    const f = fiche({ date: '2026-09-20', renduPrev: '2026-11-02', suivi: { evalue: hier }, restit: { 'DNO-2025-2028': AUJOURDHUI } });
    expect(infobulleSuivi(f, avec)).toBe(
      'Saisie le 20/09 · distribution non datée · rendu prévu le 02/11 · terminée le 14/10 · restituée le 15/10',
    );
  });

  it('fills the dots up to the current step, half for a step only begun', () => {
    expect(pointsFrise('evalcours')).toEqual(['plein', 'plein', 'plein', 'moitie', 'vide']);
    expect(pointsFrise('restit')).toEqual(['plein', 'plein', 'plein', 'plein', 'plein']);
    expect(pointsFrise('annulee')).toEqual(['vide', 'vide', 'vide', 'vide', 'vide']);
  });
});

describe('individual results and hand-in states', () => {
  it('counts entries with a level, an observation, an appreciation or a return date, not hand-in dates alone', () => {
    const f = fiche({
      res: {
        a0: { n: { 'one:C1.1': 0 } }, a1: { obs: { 'one:C1.1': 'bien' } }, a2: { appr: 'Bravo' }, x: { rest: hier },
        y: { rendu: hier, nr: hier, n: { 'one:C1.1': '' }, obs: { k: '  ' } }, ['__proto__']: { appr: 'a' },
      },
    });
    expect(nbIndiv(f)).toBe(5);
  });

  it('finds the students without any hand-in state', () => {
    const f = fiche({ res: { a0: { rendu: hier }, a1: { n: { 'one:C1.1': 1 } } } });
    expect(rendusManquants(f, avec)).toBe(1);
    expect(rendusManquants(f, sans)).toBe(0);
  });
});
