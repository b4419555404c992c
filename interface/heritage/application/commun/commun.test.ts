// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { boutonArme } from './armement';
import { dateCourteFr, frDate, lireDateFr } from './dates';
import { el, styleCouleur, svg } from './dom';
import { message } from './message';
import { former, pluriel } from './pluriel';
import { saisieDate } from './saisie-date';
import { render } from 'lit-html';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('page helpers', () => {
  it('put data in as text and attributes only', () => {
    const hostile = '<img src=x onerror="alert(1)">';
    const p = el('p', { title: hostile, 'data-id': 3 }, hostile, el('b', {}, 'gras'));
    expect(p.querySelector('img')).toBeNull();
    expect(p.textContent).toBe(hostile + 'gras');
    expect(p.getAttribute('title')).toBe(hostile);
    expect(() => el('div', { onclick: 'alert(1)' })).toThrow();
    expect(svg('text', {}, 'x').namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect(styleCouleur('background', 'red;background:url(x)')).toBe('background: #9aa2ae');
    expect(styleCouleur('fill', '#A1b2C3')).toBe('fill: #A1b2C3');
  });

  it('arm a destructive button for 6 seconds', () => {
    const action = vi.fn();
    const b = boutonArme(el('button', {}, 'Supprimer'), action);
    b.click();
    expect([b.textContent, action.mock.calls.length]).toEqual(['Confirmer', 0]);
    // A double-click does not confirm.
    vi.advanceTimersByTime(499);
    b.click();
    expect([b.textContent, action.mock.calls.length]).toEqual(['Confirmer', 0]);
    vi.advanceTimersByTime(5500);
    b.click();
    expect([b.textContent, action.mock.calls.length]).toEqual(['Supprimer', 1]);
    b.click();
    vi.advanceTimersByTime(6000);
    expect(b.textContent).toBe('Supprimer');
    b.click();
    expect(action).toHaveBeenCalledTimes(1);
  });

  it('show one transient message for 3.2 seconds', () => {
    message('Premier');
    vi.advanceTimersByTime(1000);
    message('Second');
    expect([...document.querySelectorAll('.message-bref')].map((m) => m.textContent)).toEqual(['Second']);
    vi.advanceTimersByTime(3199);
    expect(document.querySelector('.message-bref')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector('.message-bref')).toBeNull();
  });

  it('put messages in the one notice area, or beside the control given a place', () => {
    message('Enregistré.');
    message('Encore.');
    const zone = document.getElementById('zone-messages')!;
    expect([zone.getAttribute('role'), zone.children.length, document.querySelectorAll('#zone-messages').length]).toEqual(['status', 1, 1]);
    const panneau = document.body.appendChild(document.createElement('section'));
    const ici = message('Ajouté ici.', panneau);
    expect([ici.parentElement, ici.getAttribute('role')]).toEqual([panneau, 'status']);
  });
});

describe('texts', () => {
  it('use the singular for 0 and 1', () => {
    expect([0, 1, 2].map((n) => `${n} promotion${pluriel(n, '', 's')}`)).toEqual(['0 promotion', '1 promotion', '2 promotions']);
    expect(former('{n} compétence{s} {sont|est} prête{s}', 2, { n: 2 })).toBe('2 compétences sont prêtes');
    expect(former('{n} compétence{s} {sont|est} prête{s}', 1, { n: 1 })).toBe('1 compétence est prête');
  });

  it('write dates in French long form', () => {
    expect(frDate('2026-12-14')).toBe('14 décembre 2026');
    expect(frDate('bientôt')).toBe('bientôt');
  });

  it('read dates typed the French way, and nothing else', () => {
    const cas: [string, string | null][] = [
      ['14/09/2026', '2026-09-14'],
      [' 4/9/26 ', '2026-09-04'],
      ['14.09.2026', '2026-09-14'],
      ['14-09-2026', '2026-09-14'],
      ['2026-09-14', '2026-09-14'],
      ['', ''],
      ['31/02/2026', null],
      ['29/02/2028', '2028-02-29'],
      ['09/14/2026', null],
      ['14/09/99999', null],
      ['14/09/0026', null],
      ['demain', null],
    ];
    expect(cas.map(([t]) => lireDateFr(t))).toEqual(cas.map(([, iso]) => iso));
    expect([dateCourteFr('2026-09-04'), dateCourteFr(''), dateCourteFr('n’importe')]).toEqual(['04/09/2026', '', '']);
  });
});

describe('date field', () => {
  function monter(options: Partial<Parameters<typeof saisieDate>[0]> = {}) {
    const changer = vi.fn();
    const racine = document.createElement('div');
    render(saisieDate({ valeur: '2026-09-14', changer, ...options }), racine);
    const champ = racine.querySelector('input')!;
    const saisir = (texte: string) => {
      champ.value = texte;
      champ.dispatchEvent(new Event('change'));
    };
    return { changer, champ, saisir, erreur: () => racine.querySelector('[role="alert"]')!.textContent };
  }

  it('shows and takes jj/mm/aaaa, and stores ISO', () => {
    const { changer, champ, saisir, erreur } = monter();
    expect([champ.type, champ.value, champ.placeholder]).toEqual(['text', '14/09/2026', 'jj/mm/aaaa']);
    saisir('1/10/2026');
    expect(changer).toHaveBeenLastCalledWith('2026-10-01');
    expect([champ.value, erreur(), champ.hasAttribute('aria-invalid')]).toEqual(['01/10/2026', '', false]);
    saisir('');
    expect(changer).toHaveBeenLastCalledWith('');
  });

  it('says why a text is refused and keeps the old date', () => {
    const { changer, champ, saisir, erreur } = monter({ min: '2026-09-01' });
    saisir('31/02/2026');
    expect(erreur()).toBe("« 31/02/2026 » n'est pas une date : saisissez-la en jj/mm/aaaa, par exemple 14/09/2026.");
    expect([champ.value, champ.getAttribute('aria-invalid')]).toEqual(['14/09/2026', 'true']);
    saisir('31/08/2026');
    expect(erreur()).toBe('La date doit être au plus tôt le 01/09/2026.');
    expect(changer).not.toHaveBeenCalled();
    saisir('15/09/2026');
    expect([erreur(), changer.mock.calls]).toEqual(['', [['2026-09-15']]]);
  });
});
