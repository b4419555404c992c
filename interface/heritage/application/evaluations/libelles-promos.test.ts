import { describe, expect, it } from 'vitest';
import { departager } from './libelles-promos';

describe('labels of promotions offered side by side', () => {
  it('adds the name to a shared short label, then numbers those still alike', () => {
    const promos = [['DI1', 'A'], ['DI1', 'B'], ['DI1', 'B'], ['DI2', 'B'], ['C Année 1', 'C'], ['C Année 1', 'C']];
    expect(departager(promos, ([l]) => l!, ([, n]) => n!)).toEqual([
      'DI1 · A', 'DI1 · B (1)', 'DI1 · B (2)', 'DI2', 'C Année 1 (1)', 'C Année 1 (2)',
    ]);
  });
});
