import { describe, expect, it, vi } from 'vitest';
import { entreesVides } from './entrees';
import { Magasin } from './magasin';

describe('entry store', () => {
  it('writes lone surrogates of both kinds as U+FFFD and keeps pairs, so the saved text is the text read back', () => {
    const gestionnaire = vi.fn();
    const magasin = new Magasin(entreesVides(), gestionnaire);
    magasin.setItem('cle\uDC00', 'a\uD800b\uDC00c😀d\uDBFF');
    expect(magasin.getItem('cle\uFFFD')).toBe('a\uFFFDb\uFFFDc😀d\uFFFD');
    expect(magasin.getItem('cle\uDC00')).toBe('a\uFFFDb\uFFFDc😀d\uFFFD');
    // The snapshot handed on encodes as UTF-8 and decodes to the same text.
    const [instantane] = gestionnaire.mock.calls[0] as [Record<string, string>];
    const texte = JSON.stringify(instantane);
    expect(new TextDecoder().decode(new TextEncoder().encode(texte))).toBe(texte);
    // Writing the same text again, in either form, is no change.
    magasin.setItem('cle\uFFFD', 'a\uD800b\uDC00c😀d\uDBFF');
    expect(gestionnaire).toHaveBeenCalledTimes(1);
    magasin.removeItem('cle\uDC00');
    expect(magasin.entrees()).toEqual({});
  });
});
