import { describe, expect, it } from 'vitest';
import { migrateData } from '../chargement/migration';
import { copieProfonde } from '../commun/objets';
import type { Promo } from '../etablissement/types';
import { ecole } from '../referentiel/fixtures/ecole';
import { projectRef } from '../referentiel/projection';
import { evalStats, estOf, lireRes, resOf, studentsOf } from './eleves';
import { ficheVierge, reparerFiche, setClasses, type Fiche } from './fiche';
import { ligKey, ligTitre, lignesOf } from './lignes';
import { addLivrTo, attachTo, delier, detachCode, linkSelection, removeLivrFrom, retirerLivrable } from './regroupements';
import { setEst, setPct } from './resultats';

const REF = projectRef(migrateData(copieProfonde(ecole()) as never));
const jour = new Date('2026-10-05T10:00:00Z');

function fiche(extra: Partial<Fiche> = {}): Fiche {
  return Object.assign(ficheVierge({ semestre: 'S1', ech: undefined, aujourdhui: jour }), extra);
}
const item = (code: string, extra = {}) => ({ code, ecs: [], op: '', libelle: '', livrables: [] as string[], ...extra });

describe('the record', () => {
  it('starts blank on the default scale with a seven-character id', () => {
    const f = fiche();
    expect(f).toMatchObject({ semestre: 'S1', date: '2026-10-05', preset: 'maitrise', classes: [], items: [], ops: [] });
    expect(f.niveaux).toHaveLength(4);
    expect(f.id).toMatch(/^[0-9a-z]{7}$/);
    setClasses(f, [' DNO-2025-2028 ', '', 'DNO-2025-2028', 'ESP-2025-2028', 3]);
    expect([f.classes, f.classe]).toEqual([['DNO-2025-2028', 'ESP-2025-2028'], 'DNO-2025-2028, ESP-2025-2028']);
  });

  it('repairs a damaged draft of an older layout without losing what it holds', () => {
    const brut = JSON.parse(`{
      "id": "abc1234", "preset": "inconnue", "niveaux": ["x"], "classe": "DN-2", "ue": "UE Ateliers",
      "support": "Carnet", "ecCode": "EC 2.3", "ec": "vieux",
      "ops": [{"id": "g1", "critere": "Vieux critère"}, "pas un groupe"],
      "items": [{"code": "C1.1", "critere": "Dire", "op": "g1"}, {"code": "C2.1", "op": "g1", "livrables": ["Carnet"]}, {"pas": "un item"}],
      "res": {"__proto__": {"n": {"one:C1.1": 2.6}}, "s1": "pas un résultat", "s2": {"n": {"one:C1.1": -1}}}
    }`);
    const f = reparerFiche(brut, undefined);
    expect(f).toMatchObject({
      preset: 'maitrise', promoId: '', compCode: '', ues: ['UE Ateliers'], classes: ['DN-2'], classe: 'DN-2',
      livrables: ['Carnet'], ecCodes: ['EC 2.3'], ops: [{ id: 'g1', libelle: 'Vieux critère', livrables: [] }],
    });
    expect(f.niveaux[0]).toBe('Insuffisant');
    expect(f.items).toEqual([
      { code: 'C1.1', op: 'g1', libelle: 'Dire', livrables: ['Carnet'], ecs: [] },
      { code: 'C2.1', op: 'g1', libelle: '', livrables: ['Carnet'], ecs: [] },
    ]);
    for (const k of ['support', 'ecCode', 'ec', 'ue']) expect(f).not.toHaveProperty(k);
    // Student ids are data: "__proto__" is an ordinary student.
    expect(Object.keys(f.res)).toEqual(['__proto__', 's2']);
    expect(resOf(f, '__proto__').n['one:C1.1']).toBe(2);
    expect(resOf(f, 's2').n['one:C1.1']).toBe(0);
    expect(({} as Record<string, unknown>).n).toBeUndefined();
    expect(JSON.parse(JSON.stringify(f)).res.__proto__.n).toEqual({ 'one:C1.1': 2 });
  });

  it('keeps a known retired scale for the form to move, and takes a list text as one name', () => {
    const f = reparerFiche({ preset: 'dn', classe: 'A, B', items: 'rien' }, undefined);
    expect([f.preset, f.classes, f.items]).toEqual(['dn', ['A, B'], []]);
  });
});

describe('lines and groups', () => {
  const base = () =>
    fiche({
      livrables: ['Carnet', 'Oral'],
      items: [item('C1.1'), item('C2.1', { op: 'g1' }), item('C1.2', { op: 'g1', livrables: ['Oral'] }), item('C9.9', { op: 'perdu' }), item('C3.1', { libelle: 'Le mien' })],
      ops: [{ id: 'g0', libelle: 'Vide', livrables: [] }, { id: 'g1', libelle: '', livrables: ['Carnet'] }],
    });

  it('lists groups first, then single items; an item of a lost group is on no line', () => {
    const f = base();
    const lignes = lignesOf(f);
    expect(lignes.map(ligKey)).toEqual(['op:g1', 'one:C1.1', 'one:C3.1']);
    expect(lignes.map((l) => ligTitre(l, REF))).toEqual([
      { code: 'C2.1 + C1.2', lib: '(compétence opérationnelle à formuler)', op: true },
      { code: 'C1.1', lib: 'Utiliser les outils', op: false },
      { code: 'C3.1', lib: 'Le mien', op: false },
    ]);
  });

  it('dissolves the group left with one item when its other item joins another line', () => {
    const f = base();
    expect(attachTo(f, 'one:C3.1', 'C1.2')).toBe(true);
    const nouveau = f.ops.find((g) => g.id !== 'g1')!;
    expect(nouveau).toMatchObject({ libelle: 'Le mien', livrables: ['Oral'] });
    expect(f.items.find((i) => i.code === 'C2.1')).toMatchObject({ op: '', livrables: ['Carnet'] });
    expect(f.ops.map((g) => g.id)).toEqual([nouveau.id]);
    expect(lignesOf(f).map(ligKey)).toEqual(['op:' + nouveau.id, 'one:C1.1', 'one:C2.1']);
    // Onto its own line, or an unknown code: nothing.
    expect(attachTo(f, 'one:C1.1', 'C1.1')).toBe(false);
    expect(attachTo(f, 'one:C1.1', 'C7.7')).toBe(false);
  });

  it('detaches a competency with the group’s deliverables', () => {
    const f = base();
    expect(detachCode(f, 'C1.2')).toBe(true);
    expect(f.items.filter((i) => !i.op).map((i) => [i.code, i.livrables])).toEqual([
      ['C1.1', []], ['C2.1', ['Carnet']], ['C1.2', ['Oral', 'Carnet']], ['C3.1', []],
    ]);
    expect(f.ops.some((g) => g.id === 'g1')).toBe(false);
    expect(detachCode(f, 'C1.1')).toBe(false);
  });

  it('links checked lines into the first checked group, or a new one named by the first wording', () => {
    const f = base();
    expect(linkSelection(f, ['one:C1.1'])).toBeNull();
    const g = linkSelection(f, ['one:C1.1', 'one:C3.1'])!;
    expect(g).toMatchObject({ libelle: 'Le mien', livrables: [] });
    g.livrables.push('Oral');
    const survivant = linkSelection(f, ['op:' + g.id, 'op:g1'])!;
    expect(survivant.id).toBe(g.id);
    expect(f.ops.map((o) => o.id)).toEqual(['g0', g.id]);
    expect(f.items.filter((i) => i.op === g.id).map((i) => i.code)).toEqual(['C1.1', 'C2.1', 'C1.2', 'C3.1']);
    expect(delier(f, g.id)).toBe(true);
    expect(f.items.map((i) => [i.code, i.op, i.libelle, i.livrables])).toEqual([
      ['C1.1', '', '', ['Oral']], ['C2.1', '', '', ['Oral']], ['C1.2', '', '', ['Oral']], ['C9.9', 'perdu', '', []], ['C3.1', '', 'Le mien', ['Oral']],
    ]);
  });

  it('attaches only the assessment’s own deliverables, once; removing one from the assessment clears every line', () => {
    const f = base();
    expect([addLivrTo(f, 'one:C1.1', 'Oral'), addLivrTo(f, 'one:C1.1', 'Oral'), addLivrTo(f, 'one:C1.1', 'Autre'), addLivrTo(f, 'op:nul', 'Oral')]).toEqual([true, false, false, false]);
    expect(removeLivrFrom(f, 'op:g1', 'Carnet')).toBe(true);
    retirerLivrable(f, 'Oral');
    expect([f.livrables, f.items.flatMap((i) => i.livrables), f.ops.flatMap((g) => g.livrables)]).toEqual([['Carnet'], [], []]);
  });
});

describe('students and results', () => {
  const promo = (id: string, nom: string, eleves: [string, string][]): Promo => ({
    id, nom, debut: 2025, diplomeId: 'dO', eleves: '', liste: eleves.map(([sid, n]) => ({ id: sid, prenom: '', nomFam: n, nom: n })),
  });
  const promos = [promo('p1', 'A', [['s1', 'Ana'], ['s2', 'Bo']]), promo('p2', 'B', [['s2', 'Bo'], ['s3', 'Cy']])];

  it('lists each student once under the first promotion, and narrows only while a chosen student is left', () => {
    const f = fiche({ classes: ['B', 'A', 'Partie'] });
    expect(studentsOf(f, promos).map((e) => [e.id, e.promotion?.id])).toEqual([['s2', 'p2'], ['s3', 'p2'], ['s1', 'p1']]);
    f.eleveIds = ['s1', 'parti'];
    expect(studentsOf(f, promos).map((e) => e.id)).toEqual(['s1']);
    f.eleveIds = ['parti'];
    expect(studentsOf(f, promos)).toHaveLength(3);
    expect(studentsOf(fiche({ classes: ['Partie'], promoId: 'p1' }), promos).map((e) => e.id)).toEqual(['s1', 's2']);
    const libre = fiche({ eleves: 'Zoé\n\n  Yann  \n', eleveId: 'libre1' });
    expect(studentsOf(libre, []).map((e) => [e.id, e.nom])).toEqual([['libre1', 'Yann']]);
    expect(evalStats(fiche({ classes: ['Partie'] }), promos)).toEqual({ els: 0, lignes: 0, faits: 0, partiels: 0 });
  });

  it('counts a student done only when every line is filled, level 0 included', () => {
    const f = fiche({ classes: ['A'], items: [item('C1.1'), item('C2.1')] });
    expect(lireRes(f, 's1')).toBeUndefined();
    setPct(f, 's1', 'one:C1.1', 0, jour);
    expect(evalStats(f, promos)).toMatchObject({ faits: 0, partiels: 1 });
    setPct(f, 's1', 'one:C2.1', 42.5, jour);
    expect(f.res.s1).toMatchObject({ n: { 'one:C1.1': 0, 'one:C2.1': 1 }, p: { 'one:C1.1': 0, 'one:C2.1': 43 }, rendu: '2026-10-05' });
    expect(evalStats(f, promos)).toMatchObject({ els: 2, lignes: 2, faits: 1, partiels: 0 });
    expect(evalStats(fiche({ classes: ['A'], res: f.res }), promos).faits).toBe(0);
  });

  it('follows the hand-in state: a level makes it handed in, absence erases, "—" keeps a graded student handed in', () => {
    const f = fiche({ classes: ['A'], items: [item('C1.1')] });
    expect(setEst(f, 's1', 'nr', jour)).toBeNull();
    expect(setPct(f, 's1', 'one:C1.1', 90, jour)).toEqual({ etaitAbsent: true });
    expect([estOf(f.res.s1), f.res.s1!.n['one:C1.1']]).toEqual(['rendu', 3]);
    expect(setEst(f, 's1', '', jour)).toBe('Des niveaux sont saisis pour cet élève : il reste « Rendu ».');
    expect(estOf(f.res.s1)).toBe('rendu');
    setPct(f, 's1', 'one:C1.1', null, jour);
    expect([estOf(f.res.s1), f.res.s1!.n, f.res.s1!.p]).toEqual(['rendu', {}, {}]);
    f.res.s1!.appr = 'Bien';
    expect(setEst(f, 's1', 'disp', jour)).toBe("Niveaux, observations et appréciation de l'élève effacés.");
    expect(f.res.s1).toMatchObject({ disp: '2026-10-05', appr: '', n: {}, obs: {} });
    expect(estOf(f.res.s1)).toBe('disp');
  });
});
