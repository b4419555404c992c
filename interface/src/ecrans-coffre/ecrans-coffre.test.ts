// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import type { CommandesCoffre } from '../hote/commandes-coffre';
import { ErreurCoffre } from '../hote/erreurs';
import { entreesDe } from '../stockage/entrees';
import { montrerEcransCoffre } from './ecrans-coffre';

// Vault commands that answer when the test says so.
function coffreManuel() {
  const appels: string[] = [];
  const enCours: { reussir: (v: unknown) => void; echouer: (e: unknown) => void }[] = [];
  const attente = <T>(nom: string) => {
    appels.push(nom);
    return new Promise<T>((reussir, echouer) => enCours.push({ reussir: reussir as (v: unknown) => void, echouer }));
  };
  const coffre = {
    creer: () => attente<string>('creer'),
    installer: () => attente<boolean>('installer'),
    ouvrir: () => attente('ouvrir'),
    ouvrirParSecours: () => attente('ouvrirParSecours'),
  } as unknown as CommandesCoffre;
  return { coffre, appels, dernier: () => enCours[enCours.length - 1]! };
}

const attendre = () => new Promise((r) => setTimeout(r, 0));
const $ = <T extends Element>(css: string) => document.querySelector<T>(css)!;
function saisir(valeurs: Record<string, string>) {
  for (const [nom, valeur] of Object.entries(valeurs)) $<HTMLInputElement>(`[name="${nom}"]`).value = valeur;
}
const soumettre = () => $<HTMLFormElement>('form').requestSubmit();
const lien = (texte: string) => [...document.querySelectorAll<HTMLButtonElement>('button.lien')].find((b) => b.textContent === texte)!;

afterEach(() => document.body.replaceChildren());

describe('vault screens', () => {
  it('runs one take-over at a time and leaves the screen as it was when it is cancelled', async () => {
    const { coffre, appels, dernier } = coffreManuel();
    void montrerEcransCoffre('absent', coffre);
    saisir({ motDePasse: 'tapé' });
    const reprise = lien("J'ai déjà mes données sur un autre ordinateur");
    reprise.click();
    reprise.click();
    soumettre(); // creation waits too
    expect(appels).toEqual(['installer']);
    dernier().reussir(false);
    await attendre();
    expect($<HTMLInputElement>('[name="motDePasse"]').value).toBe('tapé');
    expect($('.coffre-erreur').hasAttribute('hidden')).toBe(true);
    reprise.click();
    dernier().echouer(new ErreurCoffre('fichier-illisible'));
    await attendre();
    expect($('.coffre-erreur').textContent).toMatch(/^Ce fichier de données est illisible/);
    reprise.click();
    dernier().reussir(true);
    await attendre();
    expect($('form').className).toContain('ecran-deverrouillage');
    expect(document.activeElement).toBe($('[name="motDePasse"]'));
  });

  it('creates once per press, then holds the code screen until the box is ticked', async () => {
    const { coffre, appels, dernier } = coffreManuel();
    const remis = montrerEcransCoffre('absent', coffre);
    saisir({ motDePasse: 'un secret', confirmation: 'un secret' });
    soumettre();
    soumettre();
    expect(appels).toEqual(['creer']);
    expect($<HTMLButtonElement>('button[type="submit"]').disabled).toBe(true);
    dernier().reussir('ABCDE-FGHJK-LMNPQ-RSTUV');
    await attendre();
    expect($('.coffre-code').textContent).toBe('ABCDE-FGHJK-LMNPQ-RSTUV');
    // The screen says why it stays, in its own words, not through the engine's tooltip.
    soumettre();
    await attendre();
    expect($('.ecran-code')).not.toBeNull();
    expect($('.coffre-erreur').textContent).toBe("Cochez « J'ai noté ce code en lieu sûr » pour continuer.");
    expect(document.activeElement).toBe($('[name="note"]'));
    $<HTMLInputElement>('[name="note"]').checked = true;
    soumettre();
    expect(Object.keys(await remis)).toEqual([]);
    expect(document.querySelector('.ecran-coffre')).toBeNull();
  });

  it('keeps the typed password after a refusal, and hands over the map of the forgotten-password path', async () => {
    const { coffre, appels, dernier } = coffreManuel();
    const remis = montrerEcransCoffre('verrouille', coffre);
    soumettre();
    await attendre();
    expect($('.coffre-erreur').textContent).toBe('Remplissez le champ « Mot de passe ».');
    saisir({ motDePasse: 'faux' });
    soumettre();
    dernier().echouer('pas une erreur du coffre');
    await attendre();
    expect($('.coffre-erreur').textContent).toBe("Une erreur inattendue s'est produite. Réessayez.");
    expect($<HTMLInputElement>('[name="motDePasse"]').value).toBe('faux');
    expect($<HTMLButtonElement>('button[type="submit"]').disabled).toBe(false);
    lien('Mot de passe oublié ?').click();
    saisir({ codeSecours: 'abcde fghjk', nouveauMotDePasse: '1234567', confirmation: 'autre' });
    soumettre();
    await attendre();
    expect($('.coffre-erreur').textContent).toBe('Le mot de passe doit compter au moins 8 caractères.');
    saisir({ nouveauMotDePasse: '12345678', confirmation: '12345678' });
    soumettre();
    expect(appels).toEqual(['ouvrir', 'ouvrirParSecours']);
    dernier().reussir(entreesDe([['orvel.identite', '{}']]));
    expect(await remis).toEqual(entreesDe([['orvel.identite', '{}']]));
  });
});
