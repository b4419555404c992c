import { describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { normaliserEchelles } from './echelles';
import { brancherFiches, ficheCourante, modificationsNonEnregistrees, nouvelleFiche, ouvrirFiche, saveFiche } from './enregistrement';
import { resultats } from './fiche';
import { attachTo, linkSelection } from './regroupements';

const horloge = () => new Date('2026-10-05T10:00:00Z');

function demarrer(entrees: Record<string, string> = {}) {
  const stockage = stockageMemoire(entrees);
  const etat = charger(stockage, { horloge, normaliserEchelles });
  brancherFiches(etat);
  return { etat, stockage, lu: (cle: string) => JSON.parse(stockage.entrees.get(cle) ?? 'null') };
}

describe('saving assessments', () => {
  it('puts a first save at the front, keeps the place of an update, and never shares objects with the draft', () => {
    const { etat, lu } = demarrer({ 'dnmade.fiches': JSON.stringify([{ id: 'ancienne', titre: 'Ancienne' }]) });
    const F = ficheCourante(etat);
    F.titre = 'Projet';
    expect(saveFiche(etat)).toBe(false);
    expect(lu('dnmade.fiches').map((f: { id: string }) => f.id)).toEqual([F.id, 'ancienne']);
    expect(lu('dnmade.draft').suivi).toEqual({ saisie: '2026-10-05' });
    F.titre = 'Projet modifié';
    expect(etat.fiches[0]!.titre).toBe('Projet');
    etat.fiches.push(etat.fiches.shift()!);
    expect(saveFiche(etat)).toBe(true);
    expect(lu('dnmade.fiches').map((f: { titre: string }) => f.titre)).toEqual(['Ancienne', 'Projet modifié']);
  });

  it('begins a blank assessment with the user as teacher, and reopens a saved one as a copy', () => {
    const data = { moi: 't1', enseignants: [{ id: 't1', prenom: 'Ada', nomFam: 'Roy', nom: 'Ada Roy' }] };
    const { etat, lu } = demarrer({
      'dnmade.data': JSON.stringify(data),
      'dnmade.echelles': JSON.stringify({ actifs: ['acq'] }),
      'dnmade.fiches': JSON.stringify([{ id: 'f1', titre: 'Vieille', classe: 'DN-1', items: [{ code: 'C1.1', critere: 'Faire' }], res: { s1: { n: { 'one:C1.1': 1 } } } }]),
    });
    const ancienId = ficheCourante(etat).id;
    const f = nouvelleFiche(etat);
    expect(f.id).not.toBe(ancienId);
    expect([f.profs, f.prof, f.preset, f.niveaux[0]]).toEqual([['Ada Roy'], 'Ada Roy', 'acq', 'Non acquis']);
    expect(lu('dnmade.draft').id).toBe(f.id);
    const ouverte = ouvrirFiche(etat, 'f1')!;
    expect(ouverte).toMatchObject({ titre: 'Vieille', classes: ['DN-1'], items: [{ code: 'C1.1', libelle: 'Faire' }] });
    ouverte.res.s1!.n['one:C1.1'] = 3;
    expect((etat.fiches[0]!.res as { s1: { n: Record<string, number> } }).s1.n['one:C1.1']).toBe(1);
    expect(lu('dnmade.draft').id).toBe('f1');
    expect(ouvrirFiche(etat, 'absente')).toBeNull();
  });

  it('keeps the lines whose competency left the referential when the school is saved', () => {
    const { etat, lu } = demarrer();
    const F = ficheCourante(etat);
    F.items = [
      { code: 'C9.9', ecs: ['EC 1'], op: 'g', libelle: 'Partie', livrables: [] },
      { code: 'C8.8', ecs: [], op: 'g', libelle: '', livrables: [] },
    ];
    F.ops = [{ id: 'g', libelle: 'Groupe', livrables: [] }];
    F.res = Object.assign(Object.create(null), { s1: { n: { 'op:g': 2 }, obs: {}, appr: '' } });
    etat.donnees.modifier(() => {}, { repeindre: false });
    expect(lu('dnmade.draft')).toMatchObject({
      items: [{ code: 'C9.9', ecs: [], op: 'g' }, { code: 'C8.8', op: 'g' }], ops: [{ id: 'g' }], res: { s1: { n: { 'op:g': 2 } } },
    });
  });

  it('reopens a saved assessment exactly as it was saved, so that saving it again changes nothing shared', () => {
    const { etat } = demarrer();
    const F = ficheCourante(etat);
    F.items = ['C1.1', 'C2.1', 'C3.1'].map((code) => ({ code, ecs: [], coef: 1, op: '', libelle: '', livrables: [] }));
    linkSelection(F, ['one:C1.1', 'one:C2.1']);
    attachTo(F, 'op:' + F.ops[0]!.id, 'C3.1');
    saveFiche(etat);
    const enregistree = JSON.stringify(etat.fiches[0]);
    ouvrirFiche(etat, F.id);
    expect(JSON.stringify(ficheCourante(etat))).toBe(enregistree);
  });
});

describe('unsaved input in the draft', () => {
  it('is told from a mere reopening, a blank assessment or a fresh save', () => {
    // An old record that the reopening repairs (criterion renamed, fields added): no change of the teacher's.
    const { etat } = demarrer({
      'dnmade.fiches': JSON.stringify([{ id: 'f1', titre: 'Vieille', items: [{ code: 'C1.1', critere: 'Faire' }], res: {} }]),
    });
    expect(modificationsNonEnregistrees(etat)).toBe(false); // a blank draft
    ficheCourante(etat).titre = 'Affiche';
    expect(modificationsNonEnregistrees(etat)).toBe(true); // typed, never saved
    ouvrirFiche(etat, 'f1');
    expect(modificationsNonEnregistrees(etat)).toBe(false);
    resultats(ficheCourante(etat))['e1'] = { n: { 'one:C1.1': 2 }, obs: 'Bien' } as never;
    expect(modificationsNonEnregistrees(etat)).toBe(true);
    saveFiche(etat);
    expect(modificationsNonEnregistrees(etat)).toBe(false);
    ficheCourante(etat).consignes = 'Lire';
    expect(modificationsNonEnregistrees(etat)).toBe(true);
  });
});
