import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { entreesDe, type Entrees } from './entrees';
import { minuterieNavigateur, PlanificateurEnregistrement, type Issue } from './planificateur';

const carte = (n: number): Entrees => entreesDe([['k', String(n)]]);

// A host whose saves finish when the test says so.
function hoteManuel() {
  const envois: { entrees: Entrees; reussir: () => void; echouer: (e: unknown) => void }[] = [];
  const rapports: Issue[] = [];
  const enregistrer = (entrees: Entrees) =>
    new Promise<void>((reussir, echouer) => envois.push({ entrees, reussir: () => reussir(), echouer }));
  const p = new PlanificateurEnregistrement(enregistrer, 400, minuterieNavigateur, (r) => rapports.push(r));
  return { p, envois, rapports, valeurs: () => envois.map((e) => e.entrees.k) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('save scheduler', () => {
  it('folds ten changes 100 ms apart into one save 400 ms after the last', async () => {
    const { p, valeurs } = hoteManuel();
    for (let i = 1; i <= 10; i++) {
      p.planifier(carte(i));
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(valeurs()).toEqual([]);
    await vi.advanceTimersByTimeAsync(299);
    expect(valeurs()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(valeurs()).toEqual(['10']);
  });

  it('sends a change made during a save after that save, never two at once', async () => {
    const { p, envois, valeurs } = hoteManuel();
    p.planifier(carte(1));
    await vi.advanceTimersByTimeAsync(400);
    p.planifier(carte(2));
    p.planifier(carte(3));
    await vi.advanceTimersByTimeAsync(400);
    expect(valeurs()).toEqual(['1']);
    envois[0]!.reussir();
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1', '3']);
  });

  it('keeps a failed snapshot pending, reports it, and sends it at the next flush', async () => {
    const { p, envois, rapports, valeurs } = hoteManuel();
    p.planifier(carte(1));
    await vi.advanceTimersByTimeAsync(400);
    envois[0]!.echouer('disque-inaccessible');
    await vi.advanceTimersByTimeAsync(0);
    expect(rapports).toEqual([{ ok: false, erreur: 'disque-inaccessible' }]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(valeurs()).toEqual(['1']); // no retry by itself
    const flush = p.vider();
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1', '1']);
    envois[1]!.reussir();
    expect(await flush).toEqual({ ok: true });
    expect(rapports.at(-1)).toEqual({ ok: true });
  });

  it('keeps the newer snapshot when a save fails after a change', async () => {
    const { p, envois, valeurs } = hoteManuel();
    p.planifier(carte(1));
    await vi.advanceTimersByTimeAsync(400);
    p.planifier(carte(2));
    envois[0]!.echouer('interne');
    await vi.advanceTimersByTimeAsync(0);
    const flush = p.vider();
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1', '2']);
    envois[1]!.reussir();
    await flush;
  });

  it('makes a flush during a save wait for it, then send what is pending', async () => {
    const { p, envois, valeurs } = hoteManuel();
    p.planifier(carte(1));
    await vi.advanceTimersByTimeAsync(400);
    p.planifier(carte(2));
    let fini = false;
    const flush = p.vider().then((r) => ((fini = true), r));
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1']);
    envois[0]!.reussir();
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1', '2']);
    expect(fini).toBe(false);
    envois[1]!.reussir();
    expect(await flush).toEqual({ ok: true });
    await vi.advanceTimersByTimeAsync(1000);
    expect(valeurs()).toEqual(['1', '2']); // the flush disarmed the timer
  });

  it('reports a flush whose save failed, so that a hand-over can stop', async () => {
    const { p, envois } = hoteManuel();
    p.planifier(carte(1));
    const flush = p.vider();
    await vi.advanceTimersByTimeAsync(0);
    envois[0]!.echouer('disque-inaccessible');
    expect(await flush).toEqual({ ok: false, erreur: 'disque-inaccessible' });
    expect(await hoteManuel().p.vider()).toEqual({ ok: true }); // nothing pending
  });

  it('sends another map after the save in flight and leaves the pending slot alone; stops for good', async () => {
    const { p, envois, valeurs } = hoteManuel();
    p.planifier(carte(1));
    await vi.advanceTimersByTimeAsync(400);
    const autre = p.enregistrerAutre(carte(9));
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1']);
    envois[0]!.reussir();
    await vi.advanceTimersByTimeAsync(0);
    expect(valeurs()).toEqual(['1', '9']);
    envois[1]!.echouer('interne');
    expect(await autre).toEqual({ ok: false, erreur: 'interne' });
    p.arreter();
    p.planifier(carte(3));
    await vi.advanceTimersByTimeAsync(1000);
    expect(await p.vider()).toEqual({ ok: true });
    expect(valeurs()).toEqual(['1', '9']);
  });
});
