import { describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { normaliserEchelles } from '../evaluations/echelles';
import { reparerFiche, type Fiche } from '../evaluations/fiche';
import { lignesOf, ligKey } from '../evaluations/lignes';
import { stockageMemoire } from '../etat/stockage';
import { normaliserModules } from '../parametres/modules';
import { chargerExemple, TITRES_MAIN } from './exemple';
import { demoRng, GenerateurMasse } from './generateurs';

const options = (jour: string) => ({ horloge: () => new Date(jour + 'T12:00:00'), normaliserEchelles, normaliserModules });
const JOUR = '2026-11-20';

function charge(entrees: Record<string, string> = {}, jour = JOUR) {
  const st = stockageMemoire(entrees);
  const etat = charger(st, options(jour));
  const texte = chargerExemple(etat);
  return { st, etat, texte, lu: (k: string) => JSON.parse(st.entrees.get(k)!) };
}

describe('generators', () => {
  it('draw the documented sequences in double precision', () => {
    expect(demoRng(11)()).toBe(0.6525133736431599);
    expect(demoRng(0)()).toBe(demoRng(7)());
    const g = new GenerateurMasse();
    expect(g.tirer()).toBe((20251 * 16807 % 2147483647 - 1) / 2147483646);
  });
});

describe('loading the example', () => {
  it('fills an empty installation and says what it did', () => {
    const { texte, lu, etat } = charge();
    const fiches = lu('dnmade.fiches') as Fiche[];
    const promos = lu('dnmade.promos') as { id: string; liste: unknown[]; debut: number; diplomeId: string }[];
    expect(fiches.slice(0, 3).map((f) => f.titre)).toEqual([TITRES_MAIN[0], TITRES_MAIN[2], TITRES_MAIN[1]]);
    expect(texte).toBe(`Exemple chargé : 4 mentions, ${new Set(fiches.map((f) => f.promoId)).size} promotions, ${fiches.length} évaluations, résultats saisis · module Élèves activé.`);
    expect(lu('dnmade.modules').eleves).toBe(true);
    expect(lu('dnmade.draft').id).toBe(fiches[0]!.id);
    expect(etat.DATA.diplomes.map((d) => d.mention)).toEqual(['Objet', 'Espace', 'Graphisme', 'Matériaux']);
    // The hand-made ones: their items found in the built-in referential, with courses, on the "acq" scale.
    for (const f of fiches.slice(0, 3)) {
      expect(f.preset).toBe('acq');
      expect(f.items.length).toBeGreaterThan(2);
      for (const it of f.items) expect(it.ecs.length).toBeGreaterThan(0);
    }
    const active = etat.DATA.activeDiplome;
    const eff = (debut: number) => promos.find((p) => p.diplomeId === active && p.debut === debut)!.liste.length;
    expect([eff(2025), eff(2026)]).toEqual([14, 12]);
    // A promotion that left school has assessments in all six semesters.
    const partie = promos.find((p) => p.diplomeId === active && p.debut === 2026 - 3)!;
    expect(new Set(fiches.filter((f) => f.promoId === partie.id).map((f) => f.semestre))).toEqual(new Set(['S1', 'S2', 'S3', 'S4', 'S5', 'S6']));
    // Nothing dated more than 40 days ahead.
    const limite = new Date(JOUR + 'T12:00:00').getTime() + 40 * 86_400_000;
    for (const f of fiches) expect(new Date(f.date + 'T12:00:00').getTime()).toBeLessThanOrEqual(limite);
  });

  it('reads back unchanged through every reader', () => {
    const { st } = charge();
    const avant = new Map(st.entrees);
    const etat = charger(st, options(JOUR));
    expect(new Map(st.entrees)).toEqual(avant);
    // Writing every record back from what was read changes no text.
    etat.donnees.modifier(() => {}, { repeindre: false });
    etat.promotions.modifier(() => {});
    etat.evaluations.modifier(() => {});
    etat.modules.modifier(() => {});
    expect(new Map(st.entrees)).toEqual(avant);
    for (const f of JSON.parse(avant.get('dnmade.fiches')!) as Record<string, unknown>[]) {
      const texte = JSON.stringify(f);
      expect(JSON.stringify(reparerFiche(JSON.parse(texte), etat.ECH as never))).toBe(texte);
    }
  });

  it('loaded twice, replaces its own assessments and keeps the teacher’s', () => {
    const { st } = charge();
    const fiches = JSON.parse(st.entrees.get('dnmade.fiches')!) as Fiche[];
    const mienne = { ...fiches[0]!, id: 'moi1234', titre: 'Mon évaluation', demo: undefined };
    st.setItem('dnmade.fiches', JSON.stringify([...fiches, mienne]));
    const etat = charger(st, options(JOUR));
    const texte = chargerExemple(etat);
    const apres = JSON.parse(st.entrees.get('dnmade.fiches')!) as Fiche[];
    // None of the first loading's records is left: they were replaced, not added to.
    const ids = new Set(apres.map((f) => f.id));
    expect(fiches.filter((f) => ids.has(f.id))).toEqual([]);
    expect(apres.filter((f) => (TITRES_MAIN as readonly string[]).includes(f.titre))).toHaveLength(3);
    expect(apres.filter((f) => f.titre === 'Mon évaluation')).toHaveLength(1);
    expect(texte).not.toContain('module Élèves activé');
  });

  it('never takes over a promotion of the teacher’s with the same start year', () => {
    const { st } = charge();
    const data = JSON.parse(st.entrees.get('dnmade.data')!);
    const vrais = [{ id: 'sA', prenom: 'Aline', nomFam: 'Réelle', nom: 'Aline Réelle' }];
    const base = { diplomeId: data.activeDiplome, eleves: 'Aline Réelle', liste: vrais };
    // A fresh school whose teacher already has promotions starting this year and last year.
    const neuf = charge({
      'dnmade.data': st.entrees.get('dnmade.data')!,
      'dnmade.promos': JSON.stringify([{ id: 'pmoi', debut: 2026, ...base }, { id: 'pmoi2', debut: 2025, ...base }]),
    });
    const promos = neuf.lu('dnmade.promos') as { id: string; liste: unknown[] }[];
    expect(promos.filter((p) => p.id.startsWith('pmoi')).map((p) => p.liste)).toEqual([vrais, vrais]);
    const fiches = neuf.lu('dnmade.fiches') as Fiche[];
    expect(fiches.some((f) => f.promoId.startsWith('pmoi'))).toBe(false);
    expect(fiches.filter((f) => (TITRES_MAIN as readonly string[]).includes(f.titre))).toHaveLength(3);
  });

  it('stores results on each record’s own number of levels', () => {
    const { lu } = charge({ 'dnmade.echelles': JSON.stringify({ actifs: ['note', 'acq'], def: 'note' }) });
    const generees = (lu('dnmade.fiches') as Fiche[]).filter((f) => f.demo);
    let vus = 0;
    for (const f of generees) {
      expect(f.niveaux).toHaveLength(1);
      for (const r of Object.values(f.res)) for (const k of lignesOf(f).map(ligKey)) {
        if (r.n[k] === undefined) continue;
        vus++;
        expect(r.n[k]).toBe(0);
        expect(r.p![k]).toBe(100);
      }
    }
    expect(vus).toBeGreaterThan(0);
  });
});
