// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lireJson } from './json';
import { lirePartage } from './lecture-partagee';
import { calmeMs, enTempsLibre } from './temps-libre';

// A text that no earlier test has read: slots are shared across tests, as in the page.
let n = 0;
const nouveau = (valeur: unknown) => JSON.stringify([valeur, ++n]);

describe('shared reader', () => {
  afterEach(() => vi.restoreAllMocks());

  it('parses a text once, whichever panel asks, and reads a changed text again', () => {
    const analyse = vi.spyOn(JSON, 'parse');
    const texte = nouveau({ id: 'f1' });
    const premier = lirePartage('dnmade.fiches', texte);
    // An equal copy, as a later read of the map may hand over, is the same text.
    expect(lirePartage('dnmade.fiches', texte.slice(0, 3) + texte.slice(3))).toBe(premier);
    expect(analyse).toHaveBeenCalledOnce();

    const change = nouveau({ id: 'f2' });
    expect(lirePartage('dnmade.fiches', change)).toEqual([{ id: 'f2' }, n]);
    // The old result was let go: going back to the old text parses it again.
    expect(lirePartage('dnmade.fiches', texte)).not.toBe(premier);
    expect(analyse).toHaveBeenCalledTimes(3);
  });

  it('keeps one slot per record', () => {
    const a = nouveau('a'), b = nouveau('b');
    const va = lirePartage('dnmade.promos', a);
    lirePartage('dnmade.draft', b);
    expect(lirePartage('dnmade.promos', a)).toBe(va);
  });

  it.each([
    ['an absent record', undefined],
    ['a truncated text', '[{"id":"f1"'],
    ['a text that is not JSON', 'pas du JSON'],
    ['a value nested too deep', '['.repeat(150) + ']'.repeat(150)],
  ])('reads %s as lireJson does, without parsing it twice', (_cas, texte) => {
    const analyse = vi.spyOn(JSON, 'parse');
    expect(lirePartage('dnmade.fiches', texte)).toBe(lireJson(texte));
    const appels = analyse.mock.calls.length;
    expect(lirePartage('dnmade.fiches', texte)).toBeUndefined();
    expect(analyse).toHaveBeenCalledTimes(appels);
  });

  it('hands out values no reader can change', () => {
    const lu = lirePartage('dnmade.fiches', nouveau({ id: 'f1', res: { e1: [1] } })) as [{ id: string; res: { e1: number[] } }];
    expect(() => lu.push(lu[0])).toThrow(TypeError);
    expect(() => (lu[0].id = 'autre')).toThrow(TypeError);
    expect(() => lu[0].res.e1.push(2)).toThrow(TypeError);
  });
});

describe('work put off until the teacher is idle', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame'] });
  });
  afterEach(() => vi.useRealTimers());

  it('runs after a drawn frame and a quiet moment, each key or click putting it back, once', () => {
    const suite = vi.fn();
    enTempsLibre(suite);
    vi.advanceTimersByTime(20);
    vi.advanceTimersByTime(calmeMs - 100);
    document.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true }));
    vi.advanceTimersByTime(calmeMs - 100);
    document.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    vi.advanceTimersByTime(calmeMs - 1);
    expect(suite).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(suite).toHaveBeenCalledOnce();
    document.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true }));
    vi.advanceTimersByTime(10 * calmeMs);
    expect(suite).toHaveBeenCalledOnce();
  });
});
