// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { lectureImmediateMax } from '../commun/lecture-partagee';
import { adresseSite } from '../commun/projet';
import { entreesDe } from '../stockage/entrees';
import { brancherAccueil, type DependancesAccueil } from './accueil';

const vide = { contenu: { competences: [] } };
const plein = { contenu: { competences: [{ code: 'C1' }] } };

function dependances(options: Partial<DependancesAccueil> & { catalogue?: unknown[]; fiches?: string } = {}) {
  const ouvertes: string[] = [];
  const d: DependancesAccueil = {
    lireEntrees: () => entreesDe(options.fiches ? [['dnmade.fiches', options.fiches]] : []),
    dresserCatalogue: async () => (options.catalogue ?? [vide]) as never,
    ouvrirAdresse: async (a) => {
      ouvertes.push(a);
    },
    ...options,
  };
  return { d, ouvertes };
}

async function monter(d: DependancesAccueil) {
  document.body.innerHTML = '<main id="principal"><section id="v-saved"></section></main>';
  await brancherAccueil(d);
  return document.getElementById('accueil');
}

const bouton = (texte: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === texte)!;
const attendre = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  document.body.innerHTML = '';
});

describe('welcome panel', () => {
  it('shows on a fresh installation, at the top, with numbered steps', async () => {
    const recevoir = vi.fn();
    const panneau = await monter(dependances({ recevoirFichier: recevoir }).d);
    expect(panneau?.getAttribute('aria-label')).toBe('Pour commencer');
    expect(document.getElementById('principal')!.firstElementChild).toBe(panneau);
    expect(panneau!.querySelector('h2')!.textContent).toBe('Pour commencer, il vous faut un référentiel');
    expect([...panneau!.querySelectorAll('li > span:first-child')].map((s) => s.textContent)).toEqual([
      "1. Téléchargez le référentiel de votre mention (votre navigateur l'enregistre).",
      "2. Ouvrez le fichier téléchargé : ORVEL vous montre ce qu'il contient avant de l'installer.",
    ]);
    bouton('Recevoir le fichier…').click();
    expect(recevoir).toHaveBeenCalledOnce();
    bouton('Masquer').click();
    expect(document.getElementById('accueil')).toBeNull();
  });

  it.each([
    ['a saved assessment', { fiches: '[{"id":"f1"}]' }],
    ['a referential with competencies', { catalogue: [vide, plein] }],
    ['a failing check', { dresserCatalogue: async () => Promise.reject(new Error('projection')) }],
  ])('stays away with %s', async (_cas, options) => {
    expect(await monter(dependances(options as never).d)).toBeNull();
  });

  it('settles a school with saved assessments without projecting its referentials', async () => {
    const dresserCatalogue = vi.fn(async () => [vide] as never);
    expect(await monter(dependances({ fiches: '[{"id":"f1"}]', dresserCatalogue }).d)).toBeNull();
    expect(dresserCatalogue).not.toHaveBeenCalled();
  });

  it('settles a school with an installed referential without reading its assessments or fingerprinting', async () => {
    const analyse = vi.spyOn(JSON, 'parse');
    const dresserCatalogue = vi.fn(async () => [plein] as never);
    const fiches = JSON.stringify([{ id: 'f1', titre: 'x'.repeat(lectureImmediateMax) }]);
    expect(await monter(dependances({ fiches, dresserCatalogue, referentielRempli: () => true }).d)).toBeNull();
    expect(analyse.mock.calls.filter(([t]) => t === fiches)).toEqual([]);
    expect(dresserCatalogue).not.toHaveBeenCalled();
    analyse.mockRestore();
  });

  it('reads a large record of assessments once the teacher is idle, and once only', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame'] });
    try {
      const analyse = vi.spyOn(JSON, 'parse');
      // Damaged at its end: no usable assessment, so the referentials decide.
      const grandes = JSON.stringify([{ id: 'f1', titre: 'x'.repeat(lectureImmediateMax) }]).slice(0, -1);
      const montee = monter(dependances({ fiches: grandes }).d);
      await vi.advanceTimersByTimeAsync(100);
      expect(analyse.mock.calls.filter(([t]) => t === grandes)).toEqual([]);
      await vi.advanceTimersByTimeAsync(2000);
      expect(await montee).not.toBeNull();
      expect(analyse.mock.calls.filter(([t]) => t === grandes)).toHaveLength(1);
    } finally {
      vi.useRealTimers();
      vi.restoreAllMocks();
    }
  });

  it('opens the published referentials, and gives the address when the browser cannot be opened', async () => {
    const { d, ouvertes } = dependances();
    await monter(d);
    bouton('Objet').click();
    await attendre();
    expect(ouvertes).toEqual([adresseSite + '/referentiels/dn-made-objet.orvel']);
    const erreur = document.querySelector<HTMLElement>('[role="alert"]')!;
    expect(erreur.hidden).toBe(true);

    d.ouvrirAdresse = async () => Promise.reject('ouverture impossible');
    bouton('Espace').click();
    expect(bouton('Objet').disabled).toBe(true);
    await attendre();
    expect(erreur.hidden).toBe(false);
    expect(erreur.textContent!.trim()).toBe("Le navigateur n'a pas pu être ouvert. Adresse du fichier : " + adresseSite + '/referentiels/dn-made-espace.orvel');
    expect(bouton('Objet').disabled).toBe(false);
  });
});
