// @vitest-environment jsdom
import { html } from 'lit-html';
import { afterEach, describe, expect, it } from 'vitest';
import { dialogueOuvert, ouvrirDialogue } from './dialogue';

function ouvrir() {
  const declencheur = document.createElement('button');
  document.body.append(declencheur);
  declencheur.focus();
  let fermetures = 0;
  const dialogue = ouvrirDialogue({ titre: '<b>Titre</b>', contenu: () => html`<input name="a" />`, surFermeture: () => fermetures++ });
  return { declencheur, dialogue, fermetures: () => fermetures };
}
const souris = (cible: Element, type: string) => cible.dispatchEvent(new MouseEvent(type, { bubbles: true }));

afterEach(() => document.body.replaceChildren());

describe('modal dialog', () => {
  it('shows its title as text, focuses its content, and closes on Escape giving the focus back', () => {
    const { declencheur, fermetures } = ouvrir();
    expect(dialogueOuvert()!.querySelector('h2')!.textContent).toBe('<b>Titre</b>');
    expect(document.activeElement).toBe(document.querySelector('input[name="a"]'));
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(dialogueOuvert()).toBeNull();
    expect(document.activeElement).toBe(declencheur);
    expect(fermetures()).toBe(1);
  });

  it('closes on "×" and on a click that began and ended on the backdrop only', () => {
    const { dialogue } = ouvrir();
    const fond = document.querySelector('.fond-modal')!;
    souris(dialogue.boite, 'mousedown'); // a drag from inside the box, released outside
    souris(fond, 'click');
    expect(dialogueOuvert()).not.toBeNull();
    souris(fond, 'mousedown');
    souris(fond, 'click');
    expect(dialogueOuvert()).toBeNull();
    ouvrir();
    document.querySelector<HTMLButtonElement>('.dialogue-fermer[title="Fermer"]')!.click();
    expect(dialogueOuvert()).toBeNull();
  });

  it('lets only the dialog on top answer Escape', () => {
    ouvrir();
    const dessus = ouvrir();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(dessus.fermetures()).toBe(1);
    expect(document.querySelectorAll('[role="dialog"]').length).toBe(1);
  });

  it('focuses what it is told, keeps Escape from the page, and leaves the focus where its closing put it', () => {
    const ailleurs = document.createElement('input');
    document.body.append(ailleurs);
    let echappeesPage = 0;
    document.addEventListener('keydown', () => echappeesPage++);
    const dialogue = ouvrirDialogue({
      titre: 'T',
      sousTitre: () => 'Sous-titre',
      focus: '.oui',
      contenu: () => html`<button>Non</button><button class="oui">Oui</button>`,
      surFermeture: () => ailleurs.focus(),
    });
    expect(document.activeElement).toBe(document.querySelector('.oui'));
    expect(dialogue.boite.querySelector('.dialogue-sous-titre')!.textContent).toBe('Sous-titre');
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect([dialogue.ouvert, echappeesPage, document.activeElement]).toEqual([false, 0, ailleurs]);
  });
});
