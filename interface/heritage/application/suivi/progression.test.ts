import { describe, expect, it } from 'vitest';
import { affectOf } from '../etablissement/service';
import { projectRef } from '../referentiel/projection';
import { lue, type Fiche } from './fiche-lue';
import { AUJOURDHUI, ecoleSuivie, fiche, type Champs } from './fixtures/ecole-suivie';
import type { Promo } from '../etablissement/types';
import { cleItem } from '../evaluations/lignes';
import {
  CalculProgression, competencesAttendues, filtreEnseignant, niveauNormalise, parBloc, progression, promosOffertes, semestresOfferts,
  type LigneProgression,
} from './progression';
import { evalueeF, type ContexteSuivi } from './statut';

const ACQ = ['Non acquis', "En cours d'acquisition", 'Acquis', 'Maîtrisé'];
const ids = (l: { id: string }[]) => l.map((x) => x.id);

describe('promotions and semesters offered', () => {
  it('offers the promotions in progress, or every promotion the user teaches or taught', () => {
    const ecole = ecoleSuivie();
    expect(ids(promosOffertes(ecole))).toEqual(['p26', 'p25']);
    ecole.data.moi = 't1';
    expect(ids(promosOffertes(ecole))).toEqual(['p26', 'p25']);
    affectOf(ecole.data, 'p22', '2023-2024', ecole.aujourdhui).e1 = ['t1'];
    expect(ids(promosOffertes(ecole))).toEqual(['p22']);
  });

  it('offers the semesters up to the current one, the last one for a promotion that left', () => {
    const ecole = ecoleSuivie();
    const [p25, p26, p22] = ecole.promos as [never, never, never];
    expect(semestresOfferts(ecole, p25)).toEqual({ sems: ['S1', 'S2', 'S3', 'S4'], courant: 'S3' });
    expect(semestresOfferts(ecole, p26)).toEqual({ sems: ['S1', 'S2'], courant: 'S1' });
    expect(semestresOfferts(ecole, p22)).toEqual({ sems: ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'], courant: 'S6' });
    expect(semestresOfferts(ecoleSuivie('2027-02-10'), p25).courant).toBe('S4');
  });
});

describe('teacher filter', () => {
  it('is imposed for the user, offered otherwise, and narrows the expected competencies to their courses', () => {
    const ecole = ecoleSuivie();
    const p25 = ecole.promos[0]!;
    const REF = projectRef(ecole.data);
    ecole.data.enseignants.push({ id: 't1', prenom: 'Anne', nomFam: 'Roy', nom: 'Anne Roy' });
    affectOf(ecole.data, 'p25', '2026-2027', ecole.aujourdhui).e1 = ['t1'];
    expect(filtreEnseignant(ecole, p25, 'S3')).toEqual({ impose: null, offerts: ['t1'] });
    // The year-1 semesters read the allocation of 2025-2026, empty here: today's is used instead.
    expect(filtreEnseignant(ecole, p25, 'S1').offerts).toEqual(['t1']);
    ecole.data.moi = 't1';
    expect(filtreEnseignant(ecole, p25, 'S3').impose).toEqual(['t1']);
    ecole.data.moi = 't2';
    expect(filtreEnseignant(ecole, p25, 'S3').impose).toEqual([]);
    expect(competencesAttendues(REF, ecole, p25, 'S3', []).map((k) => k.code)).toEqual(['C2.1', 'C1.1']);
    expect(competencesAttendues(REF, ecole, p25, 'S3', ['t1']).map((k) => k.code)).toEqual(['C2.1', 'C1.1']);
    expect(competencesAttendues(REF, ecole, p25, 'S3', ['t2'])).toEqual([]);
  });
});

describe('progression figures', () => {
  const ecole = ecoleSuivie();
  const p25 = ecole.promos[0]!;
  const REF = projectRef(ecole.data);
  const ctx: ContexteSuivi = { aujourdhui: AUJOURDHUI, eleves: true, ecole };
  const calcul = (fiches: Fiche[], c: ContexteSuivi = ctx, promo = p25) =>
    progression(promo, 'S3', competencesAttendues(REF, ecole, promo, 'S3', []), fiches, ACQ, c);
  const seule = (f: Champs) => fiche({ items: [{ code: 'C2.1', op: '' }], ops: [], niveaux: ACQ, ...f });

  it('normalises levels onto the default scale, halves upward', () => {
    expect([niveauNormalise(1, 2, 4), niveauNormalise(1, 3, 4), niveauNormalise(0, 1, 4), niveauNormalise(2, 4, 4)]).toEqual([3, 2, 0, 2]);
  });

  it('keeps the last level of each student, later assessments overriding earlier ones', () => {
    const septembre = seule({ date: '2026-09-10', suivi: { evalue: '2026-09-30' }, res: { a0: { n: { 'one:C2.1': 2 } }, a1: { n: { 'one:C2.1': 3 } } } });
    const octobre = seule({ date: '2026-10-05', niveaux: ['Non', 'Oui'], res: { a0: { n: { 'one:C2.1': 0 } }, a2: { n: { 'one:C2.1': 1 } } } });
    const p = calcul([octobre, septembre]);
    const c21 = p.lignes.find((l) => l.comp.code === 'C2.1')!;
    expect([c21.fait, c21.repartition, c21.etat]).toEqual([3, [1, 0, 0, 2], 'ok']);
    expect([p.couvertes, p.fichesSemestre.length, p.eleves]).toEqual([1, 2, 3]);
    expect(c21.ecNoms).toBe('Outils numériques');
  });

  it.each<[string, Champs[], Partial<ContexteSuivi>, string]>([
    ['nothing assessed', [], {}, 'todo'],
    ['covered in another semester only', [{ semestre: 'S1' }], {}, 'autre'],
    ['covered but not yet assessed', [{}], {}, 'prevue'],
    ['covered only by a cancelled assessment', [{ annulee: '2026-10-01', suivi: { evalue: '2026-10-01' } }], {}, 'prevue'],
    ['assessed, a student without a level', [{ suivi: { evalue: '2026-10-01' }, res: { a0: { n: { 'one:C2.1': 1 } } } }], {}, 'part'],
    ['assessed, without the module', [{ suivi: { evalue: '2026-10-01' } }], { eleves: false }, 'ok'],
  ])('%s', (_, fiches, c, etat) => {
    expect(calcul(fiches.map(seule), { ...ctx, ...c }).lignes.find((l) => l.comp.code === 'C2.1')!.etat).toBe(etat);
  });

  it('shows "En cours" for an assessed competency of a promotion without students', () => {
    const vide = { ...p25, liste: [] };
    const p = calcul([seule({ suivi: { evalue: '2026-10-01' } })], ctx, vide);
    expect(p.lignes.find((l) => l.comp.code === 'C2.1')!.etat).toBe('part');
  });

  it('groups by bloc in numerical order, competencies still to assess first', () => {
    const p = calcul([seule({})]);
    expect(parBloc(p.lignes).map((b) => [b.bloc, b.lignes.map((l) => l.comp.code)])).toEqual([['1', ['C1.1']], ['2', ['C2.1']]]);
  });
});

describe('progression against a plain reading of the rules', () => {
  // A small seeded school: dates that repeat, scales of 1 to 4 levels, grouped lines, stored
  // values of every kind, students of other promotions, cancelled and assessed records.
  function ecoleTiree(graine: number) {
    let x = graine;
    const hasard = (n: number) => ((x = (x * 1103515245 + 12345) % 2147483648), Math.floor((x / 2147483648) * n));
    const ecole = ecoleSuivie();
    const eleve = (id: string) => ({ id, prenom: 'Élève', nomFam: id, nom: 'Élève ' + id });
    // Some promotions list a student twice: never all of them have a level then.
    const liste = Array.from({ length: 2 + 2 * graine }, (_, i) => eleve('e' + i));
    const promo: Promo = { ...ecole.promos[0]!, liste: graine % 2 ? [...liste, eleve('e1')] : liste };
    const valeurs: unknown[] = [0, 1, 2, 3, '', null, '2', 'x', 7, -1];
    const fiches = Array.from({ length: 40 }, (_, k) => {
      const codes = ['C1.1', 'C2.1', 'C1.2'].filter(() => hasard(3) > 0);
      const groupe = hasard(3) === 0 ? 'g' + k : '';
      const items: Record<string, unknown>[] = codes.map((code, j) => ({ code, op: j > 0 ? groupe : '' }));
      const cles = items.map((i) => cleItem(i as never));
      // What a damaged record may hold: a line without code, a group that is not a text.
      if (hasard(4) === 0) {
        items.push({ op: 'g' + k }, { code: 'C2.1', op: 7 });
        cles.push('one:C2.1');
      }
      const res: Record<string, unknown> = {};
      for (const id of [...promo.liste.map((s) => s.id), 'autre1', 'autre2'])
        if (hasard(3)) res[id] = { n: Object.fromEntries(cles.filter(() => hasard(3)).map((c) => [c, valeurs[hasard(valeurs.length)]])) };
      // Stored records, as the screen reads them; levels that are not all texts.
      return {
        id: 'r' + k, titre: 'Projet', semestre: ['S1', 'S3', 'S3'][hasard(3)], date: `2026-0${1 + hasard(3)}-01`, items, ops: [],
        niveaux: hasard(5) ? ACQ.slice(0, hasard(5)) : ['Non', 2, 'Oui'], res,
        classes: hasard(6) ? ['DNO-2025-2028'] : hasard(2) ? ['DNO-2026-2029'] : undefined, classe: ' DNO-2025-2028 ',
        promoId: hasard(5) ? '' : 'p25', suivi: hasard(3) ? {} : { evalue: '2026-10-01' }, annulee: hasard(8) ? '' : '2026-10-02',
      } as Record<string, unknown>;
    });
    return { ecole, promo, fiches };
  }

  function reference(promo: Promo, sem: string, attendues: { code: string }[], fiches: Fiche[], ctx: ContexteSuivi) {
    const NL = ACQ.length;
    const miennes = fiches.filter((f) => f.classes.includes(promo.nom) || f.promoId === promo.id);
    const ids = promo.liste.map((s) => s.id);
    return attendues.map(({ code }) => {
      const couvrantes = miennes.filter((f) => f.items.some((i) => i.code === code));
      const semestrielles = couvrantes.filter((f) => f.semestre === sem);
      const dernier = new Map<string, number>();
      for (const f of [...semestrielles].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0))) {
        const N = f.niveaux.length || NL;
        for (const item of f.items.filter((i) => i.code === code))
          for (const id of ids) {
            const v = (f.res[id]?.n as Record<string, unknown> | undefined)?.[cleItem(item)];
            if (v === undefined || v === null || v === '' || !Number.isFinite(Number(v))) continue;
            dernier.set(id, Math.min(NL - 1, Math.max(0, Math.floor((Number(v) / Math.max(1, N - 1)) * (NL - 1) + 0.5))));
          }
      }
      const repartition = ACQ.map((_, i) => [...dernier.values()].filter((v) => v === i).length);
      const etat = !semestrielles.length
        ? (couvrantes.length ? 'autre' : 'todo')
        : !semestrielles.some((f) => evalueeF(f, ctx)) ? 'prevue'
          : !ctx.eleves || (ids.length > 0 && dernier.size === ids.length) ? 'ok' : 'part';
      return { code, etat, fait: dernier.size, repartition, semestrielles: semestrielles.map((f) => f.id), couvrantes: couvrantes.map((f) => f.id) };
    });
  }

  const vue = (lignes: LigneProgression[]) => lignes.map((l) => ({
    code: l.comp.code, etat: l.etat, fait: l.fait, repartition: l.repartition,
    semestrielles: l.semestrielles.map((f) => f.id), couvrantes: l.couvrantes.map((f) => f.id),
  }));

  it.each([1, 2, 3, 4, 5, 6])('gives the same figures, at once or one assessment at a time (seed %i)', (graine) => {
    const { ecole, promo, fiches } = ecoleTiree(graine);
    const REF = projectRef(ecole.data);
    for (const sem of ['S1', 'S3'])
      for (const eleves of [true, false]) {
        const ctx: ContexteSuivi = { aujourdhui: AUJOURDHUI, eleves, ecole: { ...ecole, promos: [promo, ...ecole.promos.slice(1)] } };
        const attendues = competencesAttendues(REF, ecole, promo, sem, []);
        const attendu = reference(promo, sem, attendues, fiches.map(lue), ctx);
        expect(vue(progression(promo, sem, attendues, fiches, ACQ, ctx).lignes)).toEqual(attendu);
        const enParties = new CalculProgression(promo, sem, attendues, fiches, ACQ, ctx);
        enParties.ordonner([...enParties.lignes].reverse());
        let parties = 0;
        while (!enParties.avancer(0)) parties++;
        expect(vue(enParties.resultat().lignes)).toEqual(attendu);
        expect(parties).toBeGreaterThanOrEqual(attendu.filter((l) => l.semestrielles.length).length - 1);
      }
  });
});
