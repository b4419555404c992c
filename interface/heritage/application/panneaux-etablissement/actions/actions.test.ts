import { describe, expect, it } from 'vitest';
import { charger } from '../../chargement/demarrage';
import { stockageMemoire } from '../../etat/stockage';
import { ecole } from '../../referentiel/fixtures/ecole';
import { ajouterMention, fixerDuree, groupesDiplomes, nouveauDiplome, renommerDiplome, supprimerDiplome } from './diplomes';
import { ajouterEnseignant, ajouterMoi, choisirMoi, identiteAProposer, modifierEnseignant } from './enseignants';
import { listeOrigine, supprimerLivrable } from './livrables';
import type { Promo } from '../../etablissement/types';
import { ajouterEleves, changerDiplomePromo, deplacerEleve, fixerDebut, nouvellePromo, promosTriees, supprimerPromo } from './promotions';
import { attribuer, retirerAttribution } from './service';

const aujourdhui = new Date(2026, 9, 1, 12);

function ouvrir(entrees: Record<string, unknown> = {}) {
  const stockage = stockageMemoire({
    'dnmade.data': JSON.stringify(ecole()),
    ...Object.fromEntries(Object.entries(entrees).map(([k, v]) => [k, JSON.stringify(v)])),
  });
  const etat = charger(stockage, { horloge: () => aujourdhui });
  const lu = (cle: string) => JSON.parse(stockage.getItem(cle) ?? 'null');
  return { etat, lu };
}

describe('diplomas and mentions', () => {
  it('adds a diploma and a mention that copies the referential and the length', () => {
    const { etat, lu } = ouvrir();
    const dip = nouveauDiplome(etat);
    expect(lu('dnmade.data')).toMatchObject({ activeDiplome: dip.id, refs: { [dip.id]: { ues: [], ecs: [] } } });
    const groupe = groupesDiplomes(etat.DATA.diplomes)[0]!;
    fixerDuree(etat, groupe.map((d) => d.id), 2);
    const mention = ajouterMention(etat, groupe.map((d) => d.id))!;
    const data = lu('dnmade.data');
    expect(data.activeDiplome).toBe(mention.id);
    expect(data.refs[mention.id]).toEqual(data.refs.dE);
    expect(data.diplomes.at(-1)).toMatchObject({ nom: 'DN MADE', mention: '', duree: 2 });
    expect(groupesDiplomes(etat.DATA.diplomes).map((g) => g.length)).toEqual([3, 1]);
    expect(Object.keys(data)).not.toContain('_viewOf');
  });

  it('renames a whole diploma, even when the typing passes through another diploma’s name', () => {
    const { etat } = ouvrir();
    const nouveau = nouveauDiplome(etat);
    const ids = groupesDiplomes(etat.DATA.diplomes)[0]!.map((d) => d.id);
    renommerDiplome(etat, ids, 'Nouveau diplôme');
    renommerDiplome(etat, ids, 'BTS');
    expect(etat.DATA.diplomes.map((d) => d.nom)).toEqual(['BTS', 'BTS', 'Nouveau diplôme']);
    expect(nouveau.nom).toBe('Nouveau diplôme');
  });

  it('renames the promotions when the length changes', () => {
    const { etat, lu } = ouvrir({ 'dnmade.promos': [{ id: 'p1', debut: 2025, diplomeId: 'dO', liste: [] }] });
    fixerDuree(etat, ['dO', 'dE'], 2);
    expect(lu('dnmade.promos')[0].nom).toBe('DNO-2025-2027');
  });

  it('deletes a mention with its referential, never the last one', () => {
    const { etat, lu } = ouvrir();
    expect(supprimerDiplome(etat, 'dO')).toBe(true);
    expect(lu('dnmade.data')).toMatchObject({ activeDiplome: 'dE', diplomes: [{ id: 'dE' }] });
    expect(Object.keys(lu('dnmade.data').refs)).toEqual(['dE']);
    expect(etat.REF.meta.mention).toBe('Espace');
    expect(supprimerDiplome(etat, 'dE')).toBe(false);
  });
});

describe('promotions and students', () => {
  it('creates a promotion of the active mention starting this school year, refusing start years out of range', () => {
    const { etat, lu } = ouvrir();
    const p = nouvellePromo(etat)!;
    expect(p.id).toMatch(/^[0-9a-z]{7}$/);
    expect(lu('dnmade.promos')).toEqual([{ id: p.id, nom: 'DNO-2026-2029', debut: 2026, diplomeId: 'dO', eleves: '', liste: [] }]);
    for (const saisie of ['', 'abc', '0', '20.5', '1999', '2101', '99999', '-1', '1e3']) {
      expect(fixerDebut(etat, p, saisie)).toBe("L'année de début est une année entre 2000 et 2100.");
    }
    expect(lu('dnmade.promos')[0].debut).toBe(2026);
    expect(fixerDebut(etat, p, ' 2024 ')).toBeNull();
    expect(lu('dnmade.promos')[0]).toMatchObject({ debut: 2024, nom: 'DNO-2024-2027' });
  });

  it('never offers two promotions the same name', () => {
    const { etat, lu } = ouvrir();
    const promos = Array.from({ length: 40 }, () => nouvellePromo(etat)!);
    // The cohorts under way first: this year, then the years before.
    expect(promos.slice(0, 3).map((p) => p.nom)).toEqual(['DNO-2026-2029', 'DNO-2025-2028', 'DNO-2024-2027']);
    expect(new Set(lu('dnmade.promos').map((p: { nom: string }) => p.nom)).size).toBe(40);
    const [a, b] = promos as [Promo, Promo];
    expect(fixerDebut(etat, b, '2026')).toBe("« DNO-2026-2029 » est déjà le nom d'une autre promotion : choisissez une autre année de début ou une autre mention.");
    expect(b.debut).toBe(2025);
    expect(changerDiplomePromo(etat, a, 'dE')).toBeNull();
    expect(changerDiplomePromo(etat, b, 'dE')).toBeNull();
    expect(fixerDebut(etat, b, '2026')).toMatch(/« ESP-2026-2029 » est déjà le nom/);
    // Every year from 2000 to 2100 taken for a mention: nothing is created.
    const pleines = Array.from({ length: 101 }, (_, i) => ({ id: 'p' + i, debut: 2000 + i, diplomeId: 'dO', liste: [] }));
    expect(nouvellePromo(ouvrir({ 'dnmade.promos': pleines }).etat)).toBeNull();
  });

  it('adds pasted students with distinct ids and moves one to another mention with its id', () => {
    const { etat, lu } = ouvrir();
    const a = nouvellePromo(etat)!;
    const b = nouvellePromo(etat)!;
    b.diplomeId = 'dE';
    const lignes = ['Léa\tDe La Tour', '  Jean  Martin ', '', ...Array.from({ length: 200 }, (_, i) => 'Élève ' + i)];
    expect(ajouterEleves(etat, a, lignes.join('\r\n')).lignes).toHaveLength(202);
    const stockes = lu('dnmade.promos')[0].liste;
    expect(stockes.slice(0, 2)).toMatchObject([
      { prenom: 'Léa', nomFam: 'De La Tour', nom: 'Léa De La Tour' },
      { prenom: 'Jean', nomFam: 'Martin', nom: 'Jean Martin' },
    ]);
    expect(new Set(stockes.map((s: { id: string }) => s.id)).size).toBe(202);
    const lea = a.liste[0]!;
    expect(deplacerEleve(etat, a, lea, b.id)).toBe('Léa De La Tour → ESP-2025-2028 (DN MADE mention Espace)');
    expect(deplacerEleve(etat, b, lea, b.id)).toBeNull();
    expect(deplacerEleve(etat, b, lea, 'disparue')).toBeNull();
    const [pa, pb] = lu('dnmade.promos');
    expect(pb.liste.map((s: { id: string }) => s.id)).toEqual([lea.id]);
    expect(pa.eleves.split('\n')[0]).toBe('Jean Martin');
    expect(promosTriees(etat).map((p) => p.id)).toEqual([a.id, b.id]);
  });

  it('leaves out a title line, invisible lines and, until confirmed, names already there', () => {
    const { etat } = ouvrir();
    const p = nouvellePromo(etat)!;
    ajouterEleves(etat, p, 'Léa Martin');
    const long = 'Zoé ' + 'Ä'.repeat(81);
    const collage = ajouterEleves(etat, p, `NOM;Prénom\nJean Roy\n\u200b\u200b\u2060\nléa  MARTIN\n${long}\nJean Roy\nBo Li`);
    expect(collage).toEqual({ lignes: ['Jean Roy', 'Bo Li'], titres: 'NOM;Prénom', invisibles: 1, doublons: ['léa  MARTIN', 'Jean Roy'], tropLongues: [long] });
    expect(p.liste.map((s) => s.nom)).toEqual(['Léa Martin', 'Jean Roy', 'Bo Li']);
    expect(ajouterEleves(etat, p, collage.doublons.join('\n'), true).lignes).toHaveLength(2);
    expect(p.liste).toHaveLength(5);
  });

  it('empties the draft’s promotion when it is deleted', () => {
    const { etat, lu } = ouvrir({ 'dnmade.draft': { promoId: 'p1' }, 'dnmade.promos': [{ id: 'p1', debut: 2025, diplomeId: 'dO', liste: [] }] });
    supprimerPromo(etat, etat.promos[0]!);
    expect(lu('dnmade.draft').promoId).toBe('');
    expect(lu('dnmade.promos')).toEqual([]);
  });
});

describe('teachers and service allocation', () => {
  it('gives distinct ids, composes names, and records each allocation once', () => {
    const { etat, lu } = ouvrir();
    const [t1, t2] = [ajouterEnseignant(etat), ajouterEnseignant(etat)];
    expect(t1.id).not.toBe(t2.id);
    modifierEnseignant(etat, t1, 'prenom', ' Ana ');
    modifierEnseignant(etat, t1, 'nomFam', 'Ruiz  Lopez');
    expect(choisirMoi(etat, t1)).toBe('Répartition de service de Ana Ruiz Lopez prise en compte.');
    attribuer(etat, 'p1', '2026-2027', 'e1', t1.id);
    attribuer(etat, 'p1', '2026-2027', 'e1', t1.id);
    attribuer(etat, 'p1', '2026-2027', 'e1', t2.id);
    retirerAttribution(etat, 'p1', '2026-2027', 'e1', t2.id);
    const data = lu('dnmade.data');
    expect(data).toMatchObject({ moi: t1.id, affectH: { '2026-2027': { p1: { e1: [t1.id] } } } });
    expect(data.enseignants[0]).toMatchObject({ prenom: ' Ana ', nomFam: 'Ruiz  Lopez', nom: 'Ana Ruiz Lopez' });
  });
});

describe('the user as a teacher', () => {
  it('is proposed until a teacher bears the name, and marked as the user only when no one is', () => {
    const { etat, lu } = ouvrir();
    const moi = { id: 'u', nom: 'Ana Ruiz', prenom: 'Ana', nomFamille: 'Ruiz' };
    expect(identiteAProposer(null, etat.DATA.enseignants)).toBeNull();
    expect(identiteAProposer(moi, etat.DATA.enseignants)).toBe(moi);
    expect(ajouterMoi(etat, moi)).toBe("Ana Ruiz ajouté aux enseignants, coché « C'est moi ».");
    const t = etat.DATA.enseignants.at(-1)!;
    expect(lu('dnmade.data')).toMatchObject({ moi: t.id });
    expect(t).toMatchObject({ prenom: 'Ana', nomFam: 'Ruiz', nom: 'Ana Ruiz' });
    expect(identiteAProposer({ ...moi, nom: ' ana  RUIZ' }, etat.DATA.enseignants)).toBeNull();
    // Once a teacher is marked as the user, a renamed identity is not proposed again.
    expect(identiteAProposer({ ...moi, nom: 'Ana Dupont' }, etat.DATA.enseignants, etat.DATA.moi)).toBeNull();
    expect(ajouterMoi(etat, { ...moi, nom: 'Ana Ruiz Bis', nomFamille: 'Ruiz Bis' })).toBe('Ana Ruiz Bis ajouté aux enseignants.');
    expect(lu('dnmade.data').moi).toBe(t.id);
  });
});

describe('deliverables', () => {
  it('removes a deleted deliverable from the draft and its lines, and restores the original list', () => {
    const F = { livrables: ['Diaporama', 'Carnet de projet'], ops: [{ livrables: ['Diaporama'] }], items: [{ livrables: ['Diaporama', 'Carnet de projet'] }] };
    const { etat, lu } = ouvrir({ 'dnmade.draft': F });
    listeOrigine(etat);
    supprimerLivrable(etat, etat.DATA.livrables.find((l) => l.nom === 'Diaporama')!);
    expect(lu('dnmade.draft')).toMatchObject({ livrables: ['Carnet de projet'], ops: [{ livrables: [] }], items: [{ livrables: ['Carnet de projet'] }] });
    expect(lu('dnmade.data').livrables).toHaveLength(9);
    etat.DATA.livrables[0]!.type = 'Oral';
    listeOrigine(etat);
    expect(lu('dnmade.data').livrables[0]).toEqual({ nom: 'Carnet de projet', type: '' });
    expect(lu('dnmade.data').livrables).toHaveLength(10);
    expect(lu('dnmade.data').livrables[8]).toEqual({ nom: 'Diaporama', type: '' });
  });
});
