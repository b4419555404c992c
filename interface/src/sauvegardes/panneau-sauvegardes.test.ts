// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ErreurCoffre } from '../hote/erreurs';
import type { Sauvegarde } from '../hote/sauvegardes';
import type { Issue } from '../stockage/planificateur';
import { brancherSauvegardes, texteAucuneSauvegarde } from './panneau-sauvegardes';

const hier: Sauvegarde = { nom: 'coffre-2025-03-02.orvel', nature: 'quotidienne', horodatage: '2025-03-02', taille: 2048 };
const avantHier: Sauvegarde = { nom: 'coffre-2025-03-01.orvel', nature: 'quotidienne', horodatage: '2025-03-01', taille: 1 };
const attendre = () => new Promise((r) => setTimeout(r, 0));
const $ = (css: string) => document.querySelector<HTMLElement>(css)!;
const bouton = (texte: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === texte)!;
const lignes = () => [...document.querySelectorAll('#liste-sauvegardes li')].map((li) => li.textContent!.replace(/\s+/g, ' ').trim());

function monter(o: { listes: (Sauvegarde[] | Error)[]; enregistrement?: Issue; restauration?: () => Promise<void> }) {
  const appels: string[] = [];
  let restaurer: { fin: () => void; echec: (e: unknown) => void } | undefined;
  brancherSauvegardes({
    lister: async () => {
      appels.push('lister');
      const l = o.listes.shift()!;
      if (l instanceof Error) throw l;
      return l;
    },
    restaurer: (nom) => {
      appels.push('restaurer ' + nom);
      return new Promise((fin, echec) => (restaurer = { fin, echec }));
    },
    enregistrerMaintenant: async () => (appels.push('enregistrer'), o.enregistrement ?? { ok: true }),
    recharger: () => appels.push('recharger'),
  });
  return { appels, reponse: () => restaurer! };
}

beforeEach(() => {
  document.body.innerHTML = `<div id="panneau-sauvegardes" hidden><span id="nombre-sauvegardes"></span>
    <ul id="liste-sauvegardes"></ul><p id="message-sauvegardes" hidden></p></div>`;
});
afterEach(() => document.body.replaceChildren());

describe('backups panel', () => {
  it('shows the list in the host order, or the single line when there is none', async () => {
    monter({ listes: [[hier, avantHier]] });
    await attendre();
    expect($('#panneau-sauvegardes').hidden).toBe(false);
    expect($('#nombre-sauvegardes').textContent).toBe('2');
    expect(lignes()).toEqual(['Sauvegarde du dimanche 2 mars 2025 2 Ko Restaurer…', 'Sauvegarde du samedi 1 mars 2025 1 octet Restaurer…']);
    document.body.innerHTML = `<div id="panneau-sauvegardes" hidden><span id="nombre-sauvegardes"></span><ul id="liste-sauvegardes"></ul><p id="message-sauvegardes" hidden></p></div>`;
    monter({ listes: [[]] });
    await attendre();
    expect($('#nombre-sauvegardes').textContent).toBe('0');
    expect(lignes()).toEqual([texteAucuneSauvegarde]);
  });

  it('does nothing when an element of the panel is missing', async () => {
    $('#message-sauvegardes').remove();
    const { appels } = monter({ listes: [[hier]] });
    await attendre();
    expect(appels).toEqual([]);
    expect($('#panneau-sauvegardes').hidden).toBe(true);
  });

  it('restores nothing while the latest changes cannot be saved', async () => {
    const { appels } = monter({ listes: [[hier]], enregistrement: { ok: false, erreur: new ErreurCoffre('disque-inaccessible') } });
    await attendre();
    bouton('Restaurer…').click();
    expect($('[role="dialog"]').textContent).toContain('remplacées par celles du dimanche 2 mars 2025.');
    bouton('Restaurer et recharger').click();
    await attendre();
    expect(appels).toEqual(['lister', 'enregistrer']);
    expect($('[role="dialog"] [role="alert"]').textContent).toMatch(/^Vos dernières modifications n'ont pas pu être enregistrées : rien n'a été restauré\. Impossible de lire/);
    expect(bouton('Restaurer et recharger').disabled).toBe(false);
  });

  it('after a backup vanished, says so and lists again; an unreadable list keeps what was shown', async () => {
    const { appels, reponse } = monter({ listes: [[hier, avantHier], new ErreurCoffre('disque-inaccessible')] });
    await attendre();
    bouton('Restaurer…').click();
    bouton('Restaurer et recharger').click();
    await attendre();
    expect(bouton('Restaurer et recharger').disabled).toBe(true);
    reponse().echec(new ErreurCoffre('sauvegarde-inconnue'));
    await attendre();
    expect($('[role="dialog"] [role="alert"]').textContent).toBe(
      "Cette sauvegarde n'est plus disponible. La liste a été mise à jour : choisissez-en une autre.",
    );
    expect(bouton('Restaurer et recharger').disabled).toBe(false);
    expect(appels).toEqual(['lister', 'enregistrer', 'restaurer coffre-2025-03-02.orvel', 'lister']);
    expect($('#message-sauvegardes').textContent).toBe(
      "La liste des sauvegardes n'a pas pu être lue. Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.",
    );
    expect($('#message-sauvegardes').hidden).toBe(false);
    expect($('#nombre-sauvegardes').textContent).toBe('2');
    expect(lignes()).toHaveLength(2);
  });

  it('reloads after a restore even when the dialog was closed meanwhile', async () => {
    const { appels, reponse } = monter({ listes: [[hier]] });
    await attendre();
    bouton('Restaurer…').click();
    bouton('Restaurer et recharger').click();
    await attendre();
    bouton('Annuler').click();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    reponse().fin();
    await attendre();
    expect(appels.at(-1)).toBe('recharger');
  });
});
