// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { ErreurCoffre } from '../hote/erreurs';
import type { Hote } from '../hote/hote';
import { installerMiseAJour, verifierMiseAJour, type Verification } from '../hote/mises-a-jour';
import type { Issue } from '../stockage/planificateur';
import { notesAffichees } from './notes';
import { construirePied } from './pied';

const hote = (reponse: () => Promise<unknown>): Hote => ({ invoquer: reponse, invoquerOctets: reponse, ecouter: () => () => undefined });
const attendre = () => new Promise((r) => setTimeout(r, 0));

describe('release notes as shown', () => {
  it.each([
    ['a'.repeat(300), 'a'.repeat(280) + '…'],
    ['a'.repeat(280), 'a'.repeat(280)],
    ['  \n\t ', 'Vos données sont conservées.'],
    ['', 'Vos données sont conservées.'],
    ['  Corrige\n\nles   exports. ', 'Corrige les exports.'],
    ['😀'.repeat(281), '😀'.repeat(280) + '…'],
    ['a'.repeat(279) + ' b', 'a'.repeat(279) + '…'],
  ])('%#', (notes, attendu) => {
    expect(notesAffichees(notes)).toBe(attendu);
  });
});

describe('the updater as the page sees it', () => {
  it.each<[string, () => Promise<unknown>, Verification]>([
    ['up to date', async () => ({ issue: 'a-jour' }), { issue: 'a-jour' }],
    ['an update', async () => ({ issue: 'disponible', version: '1.2.3', notes: 'N' }), { issue: 'disponible', version: '1.2.3', notes: 'N' }],
    ['an update without notes', async () => ({ issue: 'disponible', version: '1.2.3' }), { issue: 'disponible', version: '1.2.3', notes: '' }],
    ['an update without version', async () => ({ issue: 'disponible', notes: 'N' }), { issue: 'impossible' }],
    ['a failed check', async () => ({ issue: 'impossible' }), { issue: 'impossible' }],
    ['an unknown answer', async () => 'a-jour', { issue: 'impossible' }],
    ['a bridge refusal', () => Promise.reject(new Error('commande inconnue')), { issue: 'impossible' }],
  ])('a check reads %s', async (_cas, reponse, attendu) => {
    expect(await verifierMiseAJour(hote(reponse))).toEqual(attendu);
  });

  it('an install succeeds only on the two known answers', async () => {
    expect(await installerMiseAJour(hote(async () => ({ issue: 'gestionnaire-de-paquets' })))).toBe('gestionnaire-de-paquets');
    await expect(installerMiseAJour(hote(async () => null))).rejects.toThrow();
    await expect(installerMiseAJour(hote(() => Promise.reject('mise-a-jour-impossible')))).rejects.toBe('mise-a-jour-impossible');
  });
});

describe('footer', () => {
  afterEach(() => document.body.replaceChildren());

  function monter(o: { version?: string[]; verifications?: Verification[]; enregistrement?: Issue; installation?: () => Promise<'installee' | 'gestionnaire-de-paquets'>; ouvrir?: () => Promise<void> }) {
    const journal: string[] = [];
    const versions = o.version ?? ['0.4.1'];
    const pied = construirePied({
      version: async () => versions.shift() ?? '',
      ouvrirAdresse: async (a) => (journal.push('ouvrir ' + a), o.ouvrir?.()),
      verifier: async () => o.verifications!.shift()!,
      installer: () => (journal.push('installer'), o.installation!()),
      enregistrerMaintenant: async () => (journal.push('enregistrer'), o.enregistrement ?? { ok: true }),
      ouvrirCompte: () => journal.push('compte'),
      agentUtilisateur: 'Mozilla/5.0 (X11; Linux x86_64)',
    });
    document.body.append(pied);
    const lien = (texte: string) => [...pied.querySelectorAll('button')].find((b) => b.textContent!.trim() === texte)!;
    const message = () => pied.querySelector<HTMLElement>('.pied-message')!;
    return { pied, journal, lien, message };
  }

  it('names the version once known and says whether ORVEL is up to date', async () => {
    const { pied, lien, message } = monter({ version: ['0.4.1', '0.4.1'], verifications: [{ issue: 'a-jour' }] });
    expect(pied.querySelector('.pied-identite')!.textContent).toBe('ORVEL · licence EUPL-1.2');
    expect(message().hidden).toBe(true);
    await attendre();
    expect(pied.querySelector('.pied-identite')!.textContent).toBe('ORVEL 0.4.1 · licence EUPL-1.2');
    lien('Rechercher une mise à jour').click();
    expect(lien('Rechercher une mise à jour').disabled).toBe(true);
    expect(message().textContent).toBe("Recherche d'une mise à jour…");
    await attendre();
    expect(message().textContent).toBe('ORVEL est à jour (version 0.4.1).');
    expect(lien('Rechercher une mise à jour').disabled).toBe(false);
  });

  it('without a version says only that ORVEL is up to date; a failed check in the error style', async () => {
    const { pied, lien, message } = monter({ version: [], verifications: [{ issue: 'a-jour' }, { issue: 'impossible' }] });
    lien('Rechercher une mise à jour').click();
    await attendre();
    expect(message().textContent).toBe('ORVEL est à jour.');
    expect(pied.querySelector('.pied-identite')!.textContent).toBe('ORVEL · licence EUPL-1.2');
    lien('Rechercher une mise à jour').click();
    await attendre();
    expect(message().textContent).toBe("La vérification n'a pas abouti. Vérifiez votre connexion à Internet, puis réessayez.");
    expect(message().classList.contains('erreur')).toBe(true);
  });

  it('shows one announcement, the newest, with the notes as text', async () => {
    const { pied, lien, message } = monter({
      verifications: [
        { issue: 'disponible', version: '0.5.0', notes: '<img src=x onerror=alert(1)>' },
        { issue: 'disponible', version: '0.5.1', notes: '' },
      ],
    });
    lien('Rechercher une mise à jour').click();
    await attendre();
    expect(message().textContent).toBe('Une nouvelle version vous est proposée.');
    expect(pied.querySelector('.annonce-notes')!.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(pied.querySelector('img')).toBeNull();
    lien('Rechercher une mise à jour').click();
    await attendre();
    expect([...pied.querySelectorAll('.annonce-mise-a-jour strong')].map((e) => e.textContent)).toEqual(['ORVEL 0.5.1 est disponible']);
    expect(pied.querySelector('.annonce-notes')!.textContent).toBe('Vos données sont conservées.');
    lien('Plus tard').click();
    expect(pied.querySelector('.annonce-mise-a-jour')).toBeNull();
  });

  it('installs only once the changes are saved, and offers to try again after a failure', async () => {
    let reussir = false;
    const enregistrement: Issue = { ok: false, erreur: new ErreurCoffre('disque-inaccessible') };
    const { pied, lien, journal } = monter({
      verifications: [{ issue: 'disponible', version: '0.5.0', notes: 'N' }],
      enregistrement,
      installation: async () => {
        if (!reussir) throw 'mise-a-jour-impossible';
        return 'installee';
      },
    });
    const alerte = () => pied.querySelector('.annonce-mise-a-jour [role="alert"]')!.textContent;
    lien('Rechercher une mise à jour').click();
    await attendre();
    lien('Installer et redémarrer').click();
    expect(lien('Installation…').disabled).toBe(true);
    await attendre();
    expect(journal).toEqual(['enregistrer']);
    expect(alerte()).toMatch(/^Vos dernières modifications n'ont pas pu être enregistrées : la mise à jour n'a pas été installée\. Impossible/);
    Object.assign(enregistrement, { ok: true });
    lien('Réessayer').click();
    await attendre();
    expect(alerte()).toBe("La mise à jour n'a pas pu être installée. Vérifiez votre connexion ; elle vous sera proposée de nouveau au prochain lancement.");
    expect(lien('Réessayer').disabled).toBe(false);
    reussir = true;
    lien('Réessayer').click();
    await attendre();
    expect(journal).toEqual(['enregistrer', 'enregistrer', 'installer', 'enregistrer', 'installer']);
    expect(alerte()).toBe('Mise à jour installée : ORVEL redémarre.');
    expect(lien('Installation…').disabled).toBe(true);
  });

  it('says why a system-installed ORVEL is updated elsewhere', async () => {
    const { pied, lien } = monter({
      verifications: [{ issue: 'disponible', version: '0.5.0', notes: '' }],
      installation: async () => 'gestionnaire-de-paquets',
    });
    lien('Rechercher une mise à jour').click();
    await attendre();
    lien('Installer et redémarrer').click();
    await attendre();
    expect(pied.querySelector('.annonce-mise-a-jour [role="alert"]')!.textContent).toMatch(/gestionnaire de logiciels de votre système/);
    expect(lien('Installer et redémarrer').disabled).toBe(false);
  });

  it('opens the links, presses the account button, and says when the browser could not open', async () => {
    let echoue = false;
    const { lien, journal, message } = monter({ ouvrir: async () => { if (echoue) throw new Error('non'); } });
    await attendre();
    lien('À propos').click();
    lien('Confidentialité').click();
    lien('Proposer une idée ou signaler un bug').click();
    echoue = true;
    lien('Site et documentation').click();
    await attendre();
    expect(journal).toEqual([
      'compte',
      'ouvrir https://orvel.fr/confidentialite',
      'ouvrir https://orvel.fr/idees?version=0.4.1&systeme=Linux',
      'ouvrir https://orvel.fr',
    ]);
    expect(message().textContent).toBe("Le navigateur n'a pas pu s'ouvrir.");
    echoue = false;
    lien('Site et documentation').click();
    expect(message().hidden).toBe(true);
  });
});
