// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { boutonArme } from './armement';
import { frDate } from './dates';
import { el, styleCouleur, svg } from './dom';
import { message } from './message';
import { former, pluriel } from './pluriel';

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
});
