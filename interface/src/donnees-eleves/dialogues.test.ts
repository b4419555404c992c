// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { lectureImmediateMax } from '../commun/lecture-partagee';
import { ErreurCoffre } from '../hote/erreurs';
import { entreesDe, type Entrees } from '../stockage/entrees';
import type { Issue } from '../stockage/planificateur';
import { ouvrirDonneesEleve, ouvrirPromotions, type DependancesDonneesEleves } from './dialogues';
import { brancherPanneauDonneesEleves } from './panneau';

const attendre = () => new Promise((r) => setTimeout(r, 0));
const bouton = (texte: string) => [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].filter((b) => b.textContent === texte).at(-1)!;
const alerte = () => document.querySelector('[role="dialog"]:last-of-type [role="alert"]')!;

const promos = [
  { id: 'p20', nom: 'DNO-2020', debut: 2020, liste: [{ id: 's1', prenom: 'Ana', nomFam: 'Roy', nom: 'Ana Roy' }] },
  { id: 'p25', nom: 'DNO-2025', debut: 2025, liste: [{ id: 's2', prenom: 'Léo', nomFam: 'Bo', nom: 'Léo Bo' }] },
];
const fiches = [{ id: 'f', titre: 'Affiche', eleves: 'Zoé\nLéo Bo', res: { s2: { n: { a: 1 } }, libre0: {}, libre1: { n: { a: 2 } } } }];

function monter(o: { issue?: Issue; fichier?: () => Promise<boolean> } = {}) {
  let entrees: Entrees = entreesDe([
    ['dnmade.promos', JSON.stringify(promos)],
    ['dnmade.fiches', JSON.stringify(fiches)],
  ]);
  const remplacees: Entrees[] = [];
  const fichiers: { nom: string; texte: string }[] = [];
  let instant = 0;
  const d: DependancesDonneesEleves = {
    lireEntrees: () => entrees,
    remplacerEntrees: async (e) => (remplacees.push(e), o.issue ?? { ok: true }),
    enregistrerFichier: async (octets, nom) => (fichiers.push({ nom, texte: new TextDecoder().decode(octets) }), o.fichier ? o.fichier() : true),
    aujourdhui: () => new Date(2026, 2, 14, 23, 30),
  };
  return {
    d,
    remplacees,
    fichiers,
    ecrire: (cle: string, v: string) => (entrees = entreesDe([...Object.entries(entrees), [cle, v]])),
    avancer: (ms: number) => (instant += ms),
    horloge: () => instant,
  };
}

afterEach(() => document.body.replaceChildren());

describe('one student', () => {
  it('exports their data to a file named with the local date', async () => {
    const { d, fichiers } = monter();
    ouvrirDonneesEleve(d);
    expect([...document.querySelectorAll('option')].map((o) => o.textContent)).toEqual(['Ana Roy (DNO-2020)', 'Léo Bo (DNO-2025)', 'Zoé (liste saisie à la main)']);
    const choix = document.querySelector('select')!;
    choix.value = '1';
    choix.dispatchEvent(new Event('change'));
    bouton('Exporter ses données…').click();
    await attendre();
    expect(fichiers[0]!.nom).toBe('Données ORVEL - Léo Bo - 2026-03-14.json');
    expect(JSON.parse(fichiers[0]!.texte).evaluations.map((e: { resultats: unknown }) => e.resultats)).toEqual([{ n: { a: 1 } }, { n: { a: 2 } }]);
    expect(fichiers[0]!.texte).toContain('\n  "format": "orvel-donnees-eleve"');
    expect(document.querySelector('[role="dialog"] .message')!.textContent).toBe(
      "Données de Léo Bo enregistrées (2 évaluation(s)). Ce fichier n'est pas protégé : remettez-le directement à l'élève ou à sa famille.",
    );
  });

  it('erases from the map as it is at confirmation, and says why when that cannot be saved', async () => {
    const { d, remplacees, ecrire } = monter({ issue: { ok: false, erreur: new ErreurCoffre('disque-inaccessible') } });
    ouvrirDonneesEleve(d);
    const choix = document.querySelector('select')!;
    choix.value = '1';
    choix.dispatchEvent(new Event('change'));
    bouton('Effacer cet élève…').click();
    const texte = document.querySelectorAll('[role="dialog"]')[1]!.textContent!;
    expect(texte).toContain('Léo Bo sera retiré(e) de 1 promotion(s) et de 1 évaluation(s), brouillon en cours compris.');
    expect(texte).toContain("Son nom sera aussi retiré de 1 liste(s) saisie(s) à la main : vérifiez qu'il ne s'agit pas d'un homonyme.");
    ecrire('orvel.parcours', '{"vus":["eleves"]}');
    bouton('Effacer définitivement').click();
    await attendre();
    expect(remplacees[0]!['orvel.parcours']).toBe('{"vus":["eleves"]}');
    expect(JSON.parse(remplacees[0]!['dnmade.fiches']!)[0].res).toEqual({ libre0: {} });
    expect(alerte().textContent).toBe("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    expect(bouton('Effacer définitivement').disabled).toBe(false);
  });
});

describe('promotions', () => {
  it('ticks the expired ones and asks twice, per action, before treating one still kept', async () => {
    const { d, remplacees, avancer, horloge } = monter();
    ouvrirPromotions(d, horloge);
    const cases = [...document.querySelectorAll<HTMLInputElement>('[data-promotion]')];
    expect(cases.map((c) => [c.parentElement!.textContent, c.checked])).toEqual([
      ['DNO-2020 : 1 élève(s), sortie le 01/07/2023, durée de conservation dépassée depuis le 01/07/2024', true],
      ["DNO-2025 : 1 élève(s), sortie le 01/07/2028, à conserver jusqu'au 01/07/2029", false],
    ]);
    cases[0]!.click();
    bouton('Anonymiser').click();
    expect(alerte().textContent).toBe('Cochez au moins une promotion ou les résultats sans élève.');
    cases[1]!.click();
    bouton('Effacer définitivement').click();
    expect(alerte().textContent).toBe('1 promotion(s) cochée(s) sont encore dans leur durée de conservation. Cliquez de nouveau sur « Effacer définitivement » pour confirmer.');
    avancer(1000);
    bouton('Anonymiser').click();
    expect(alerte().textContent).toContain('Cliquez de nouveau sur « Anonymiser » pour confirmer.');
    avancer(100);
    bouton('Anonymiser').click(); // a double-click confirms nothing
    await attendre();
    expect(remplacees).toEqual([]);
    avancer(500);
    bouton('Anonymiser').click();
    await attendre();
    expect(JSON.parse(remplacees[0]!['dnmade.promos']!)[1].liste[0].nom).toBe('Élève anonyme 1');
  });
});

describe('panel', () => {
  it('shows while the students module is on or a student is known, tested again after a change', async () => {
    document.body.innerHTML = `<div id="panneau-donnees-eleves" hidden><button id="bouton-donnees-eleve"></button><button id="bouton-donnees-promotions"></button></div><input id="champ" />`;
    let entrees = entreesDe([['dnmade.modules', '{"eleves":false}']]);
    const d: DependancesDonneesEleves = {
      lireEntrees: () => entrees,
      remplacerEntrees: async () => ({ ok: true }),
      enregistrerFichier: async () => true,
      aujourdhui: () => new Date(),
    };
    brancherPanneauDonneesEleves(d);
    const panneau = document.getElementById('panneau-donnees-eleves')!;
    expect(panneau.hidden).toBe(true);
    entrees = entreesDe([['dnmade.modules', '{"eleves":false}'], ['dnmade.draft', '{"eleves":"\\n Zoé \\n"}']]);
    document.getElementById('champ')!.dispatchEvent(new Event('change', { bubbles: true }));
    expect(panneau.hidden).toBe(true); // deferred to just after the change
    await attendre();
    expect(panneau.hidden).toBe(false);
    entrees = entreesDe([['dnmade.modules', '{"eleves":true}']]);
    document.body.click();
    await attendre();
    expect(panneau.hidden).toBe(false);
    entrees = entreesDe([]);
    document.body.click();
    await attendre();
    expect(panneau.hidden).toBe(true);
  });

  it('reads a large record of assessments only when nothing else settles it, and then once the teacher is idle', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame'] });
    try {
      document.body.innerHTML = `<div id="panneau-donnees-eleves" hidden><button id="bouton-donnees-eleve"></button><button id="bouton-donnees-promotions"></button></div>`;
      // Only a free list of a saved assessment names a student, in a record too large to read at start.
      const grandes = JSON.stringify([{ id: 'f0', titre: 'x'.repeat(lectureImmediateMax) }, { id: 'f1', eleves: 'Zoé' }]);
      const d = (liste: string): DependancesDonneesEleves => ({
        lireEntrees: () => entreesDe([['dnmade.promos', liste], ['dnmade.fiches', grandes]]),
        remplacerEntrees: async () => ({ ok: true }),
        enregistrerFichier: async () => true,
        aujourdhui: () => new Date(),
      });
      const analyse = vi.spyOn(JSON, 'parse');
      const panneau = document.getElementById('panneau-donnees-eleves')!;
      brancherPanneauDonneesEleves(d(JSON.stringify(promos)));
      expect(panneau.hidden).toBe(false);
      expect(analyse.mock.calls.filter(([t]) => t === grandes)).toEqual([]);

      panneau.hidden = true;
      brancherPanneauDonneesEleves(d('[]'));
      expect(panneau.hidden).toBe(true);
      vi.advanceTimersByTime(2000);
      expect(panneau.hidden).toBe(false);
      expect(analyse.mock.calls.filter(([t]) => t === grandes)).toHaveLength(1);
    } finally {
      vi.useRealTimers();
      vi.restoreAllMocks();
    }
  });
});
