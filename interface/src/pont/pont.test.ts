// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFichier } from '../hote/services';
import type { Hote } from '../hote/hote';
import { minuterieNavigateur } from '../stockage/planificateur';
import { creerAnnonceExport } from './annonce-export';
import { creerTelechargements } from './pont';

function hoteEnregistreur(reponse: unknown) {
  const appels: { nom: string; octets: Uint8Array; entetes: Record<string, string> }[] = [];
  const hote = {
    invoquerOctets: async (nom: string, octets: ArrayBuffer | Uint8Array, entetes: Record<string, string>) => {
      appels.push({ nom, octets: new Uint8Array(octets), entetes });
      if (reponse instanceof Error || typeof reponse === 'string') throw reponse;
      return reponse;
    },
  } as unknown as Hote;
  return { hote, appels };
}

describe('save through the host', () => {
  it('sends text as UTF-8 with the name percent-encoded, and announces it', async () => {
    const { hote, appels } = hoteEnregistreur(true);
    const annonces: [string, boolean][] = [];
    const t = creerTelechargements((o, n) => enregistrerFichier(hote, o, n), (n, e) => annonces.push([n, e]));
    await t.save({ filename: "Évaluation d'été (S1).json", data: 'é€', eleves: true });
    await t.save({ filename: 'a.bin', data: new Uint8Array([0, 1, 2]).subarray(1), eleves: 'true' as unknown as boolean });
    expect(appels[0]!.octets).toEqual(new Uint8Array([0xc3, 0xa9, 0xe2, 0x82, 0xac]));
    expect(appels[0]!.entetes).toEqual({ 'x-nom-fichier': "%C3%89valuation%20d'%C3%A9t%C3%A9%20(S1).json" });
    expect(appels[1]!.octets).toEqual(new Uint8Array([1, 2]));
    expect(annonces).toEqual([["Évaluation d'été (S1).json", true], ['a.bin', false]]);
  });

  it.each([
    ['a cancelled dialog', false, { code: 'declined', message: 'enregistrement annulé' }],
    ['a host message', 'écriture impossible : disque plein', { message: 'écriture impossible : disque plein' }],
  ])('fails on %s, announcing nothing', async (_nom, reponse, attendu) => {
    const { hote } = hoteEnregistreur(reponse);
    const annoncer = vi.fn();
    const t = creerTelechargements((o, n) => enregistrerFichier(hote, o, n), annoncer);
    const erreur = await t.save({ filename: 'x.txt', data: new Uint8Array([1]).buffer }).catch((e: unknown) => e);
    expect(erreur).toBeInstanceOf(Error);
    expect(erreur).toMatchObject(attendu);
    if (!('code' in attendu)) expect(erreur).not.toHaveProperty('code');
    expect(annoncer).not.toHaveBeenCalled();
  });
});

describe('saved-document notice', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });
  const annonce = () => document.querySelector<HTMLElement>('.annonce-export');
  const bouton = (texte: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === texte);

  it('closes by itself after 20 s without students data; a new one replaces the old', async () => {
    const annoncer = creerAnnonceExport({ ouvrirDernierExport: async () => undefined, minuterie: minuterieNavigateur });
    annoncer('a.xlsx', false);
    annoncer('b.xlsx', false);
    expect(document.querySelectorAll('.annonce-export').length).toBe(1);
    expect(annonce()!.textContent).toContain('Document enregistré : b.xlsx');
    expect(document.querySelector('.annonce-export-avertissement')).toBeNull();
    vi.advanceTimersByTime(19_999);
    expect(annonce()).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(annonce()).toBeNull();
  });

  it('stays with its warning when the document holds students data', () => {
    creerAnnonceExport({ ouvrirDernierExport: async () => undefined, minuterie: minuterieNavigateur })('<b>notes</b>.ods', true);
    vi.advanceTimersByTime(60_000);
    expect(annonce()!.querySelector('p')!.textContent).toBe('Document enregistré : <b>notes</b>.ods');
    expect(document.querySelector('.annonce-export-avertissement')).not.toBeNull();
    bouton('Fermer')!.click();
    expect(annonce()).toBeNull();
  });

  it('after a failed opening, says so, drops the open button and no longer closes by itself', async () => {
    const annoncer = creerAnnonceExport({
      ouvrirDernierExport: () => Promise.reject(new Error('ouverture impossible : rien')),
      minuterie: minuterieNavigateur,
    });
    annoncer('c.docx', false);
    bouton('Ouvrir le document')!.click();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(annonce()!.querySelector('p')!.textContent).toBe(
      "Le document est bien enregistré (c.docx), mais aucun logiciel n'a pu l'ouvrir. Ouvrez-le depuis son dossier.",
    );
    expect(bouton('Ouvrir le document')).toBeUndefined();
    expect(bouton('Fermer')).toBeDefined();
  });

  it('removes itself once the document opened', async () => {
    creerAnnonceExport({ ouvrirDernierExport: async () => undefined, minuterie: minuterieNavigateur })('d.odt', true);
    bouton('Ouvrir le document')!.click();
    await vi.advanceTimersByTimeAsync(0);
    expect(annonce()).toBeNull();
  });
});
