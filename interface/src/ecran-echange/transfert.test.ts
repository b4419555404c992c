// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dialogueOuvert } from '../commun/dialogue';
import { ErreurCoffre } from '../hote/erreurs';
import { ouvrirTransfert } from './transfert';

const bouton = () =>
  [...dialogueOuvert()!.querySelectorAll('button')].find((b) => b.textContent === 'Créer le fichier de transfert')!;
const ligne = () => dialogueOuvert()!.querySelector<HTMLElement>('.message')!;
const attendre = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => document.body.replaceChildren());

describe('transfer dialog', () => {
  it('writes the file only after a successful save, and closes on true', async () => {
    const ordre: string[] = [];
    ouvrirTransfert({
      enregistrerMaintenant: async () => (ordre.push('enregistrer'), { ok: true }),
      exporterCoffre: async () => (ordre.push('exporter'), true),
    });
    bouton().click();
    await attendre();
    expect(ordre).toEqual(['enregistrer', 'exporter']);
    expect(dialogueOuvert()).toBeNull();
  });

  it('after a failed save shows the error and writes nothing', async () => {
    const exporterCoffre = vi.fn(async () => true);
    ouvrirTransfert({ enregistrerMaintenant: async () => ({ ok: false, erreur: new ErreurCoffre('disque-inaccessible') }), exporterCoffre });
    bouton().click();
    await attendre();
    expect(exporterCoffre).not.toHaveBeenCalled();
    expect(ligne().hidden).toBe(false);
    expect(ligne().textContent).toBe("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    expect(bouton().disabled).toBe(false);
  });

  it('stays open on a cancelled dialog, shows a host failure, and never runs twice at once', async () => {
    const reponses: (boolean | ErreurCoffre)[] = [false, new ErreurCoffre('coffre-absent')];
    let appels = 0;
    let liberer!: () => void;
    ouvrirTransfert({
      enregistrerMaintenant: () => new Promise((r) => (liberer = () => r({ ok: true }))),
      exporterCoffre: async () => {
        appels++;
        const r = reponses.shift()!;
        if (r instanceof ErreurCoffre) throw r;
        return r;
      },
    });
    bouton().click();
    expect(bouton().disabled).toBe(true);
    bouton().click();
    liberer();
    await attendre();
    expect(appels).toBe(1);
    expect(dialogueOuvert()).not.toBeNull();
    expect(ligne().hidden).toBe(true);
    bouton().click();
    liberer();
    await attendre();
    expect(ligne().textContent).toBe("Aucune donnée protégée n'a été trouvée sur cet ordinateur. Relancez l'application.");
  });
});
