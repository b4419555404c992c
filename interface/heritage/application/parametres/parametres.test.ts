import { describe, expect, it } from 'vitest';
import { normaliserEchelles } from '../evaluations/echelles';
import { detecterAppareil, type Indices } from './appareil';
import { basculerModule, etatModule, modulesActifs, normaliserModules, remettreParDefaut, MODULES } from './modules';
import { activerEchelle, choisirDefaut, fixerNiveauxLibres, refusNiveauxLibres } from './reglages-echelles';
import { choixVocabulaire, critLabel } from './vocabulaire';

const dn = MODULES[2]!;

describe('module switches', () => {
  it.each([
    [undefined, { base: true, eleves: false, dn: false }],
    ['pas un objet', { base: true, eleves: false, dn: false }],
    [{ eleves: false, dn: true }, { eleves: false, dn: false }],
    [{ eleves: true, dn: true, base: false, fiches: false }, { base: true, eleves: true, dn: true, fiches: true }],
  ])('load %j with dependencies applied and the base forced on', (lu, attendu) => {
    const mod = normaliserModules(lu);
    expect(mod).toMatchObject(attendu);
    expect(mod).toMatchObject({ ec: true, consignes: true, referentiel: true });
  });

  it('switching Élèves off takes Niveaux DN MADE with it, and says both', () => {
    const mod = normaliserModules({ eleves: true, dn: true });
    expect(basculerModule(mod, 'eleves', false)).toEqual({
      message: 'Élèves : désactivé',
      dependances: ['Niveaux DN MADE désactivé aussi : il nécessite le module Élèves.'],
    });
    expect(mod).toMatchObject({ eleves: false, dn: false });
    expect(etatModule(mod, dn)).toEqual({ actif: false, modifiable: false, statut: "activez d'abord le module Élèves" });
  });

  it('refuses to change a locked module or one whose requirement is off', () => {
    const mod = normaliserModules({});
    expect(basculerModule(mod, 'base', false)).toBeNull();
    expect(basculerModule(mod, 'dn', true)).toBeNull();
    expect(basculerModule(mod, 'inconnu', true)).toBeNull();
    expect(mod).toMatchObject({ base: true, dn: false });
    expect(basculerModule(mod, 'eleves', true)).toEqual({ message: 'Élèves : activé', dependances: [] });
    expect(basculerModule(mod, 'dn', true)).toEqual({ message: 'Niveaux DN MADE : activé', dependances: [] });
    expect(modulesActifs(mod)).toBe(3);
    remettreParDefaut(mod);
    expect(modulesActifs(mod)).toBe(1);
    expect(etatModule(mod, MODULES[0]!).statut).toBe('toujours actif');
    expect(etatModule(mod, MODULES[1]!).statut).toBe('désactivé par défaut');
  });
});

describe('scales settings', () => {
  it.each([
    [{ actifs: ['dn'] }, ['maitrise'], 'maitrise'],
    [{ actifs: ['acq', 'note'], def: 'maitrise' }, ['acq', 'note'], 'acq'],
    [{ actifs: 'maitrise' }, ['maitrise'], 'maitrise'],
  ])('%j loads as active %j with default %s', (lu, actifs, def) => {
    expect(normaliserEchelles(lu)).toMatchObject({ actifs, def });
  });

  it('keeps the default active and takes only non-empty custom levels', () => {
    const ech = normaliserEchelles({ actifs: ['maitrise', 'acq'] });
    expect(activerEchelle(ech, 'maitrise', false)).toBe(false);
    expect(choisirDefaut(ech, 'note')).toBe(false);
    expect(activerEchelle(ech, 'note', true) && activerEchelle(ech, 'note', true)).toBe(false);
    expect(choisirDefaut(ech, 'note')).toBe(true);
    expect(activerEchelle(ech, 'maitrise', false)).toBe(true);
    expect(ech).toMatchObject({ actifs: ['acq', 'note'], def: 'note' });
    expect(fixerNiveauxLibres(ech, ' / //  ')).toBe(false);
    expect(ech.libre).toBeUndefined();
    expect(fixerNiveauxLibres(ech, '  Débutant //  Confirmé ')).toBe(true);
    expect(ech.libre).toEqual(['Débutant', 'Confirmé']);
  });

  it.each([
    [Array.from({ length: 11 }, (_, i) => 'N' + i).join(' / '), '10 niveaux au plus (ici 11)'],
    ['Débutant / ' + 'x'.repeat(41), 'Un niveau compte 40 caractères au plus'],
    ['Débutant / \u200b\u200b', "Un niveau n'a que des caractères invisibles"],
  ])('refuses the custom levels %j, keeping the former ones', (texte, raison) => {
    const ech = normaliserEchelles({ libre: ['A', 'B'] });
    expect(refusNiveauxLibres(texte)).toContain(raison);
    expect(fixerNiveauxLibres(ech, texte)).toBe(false);
    expect(ech.libre).toEqual(['A', 'B']);
  });
});

describe('vocabulary', () => {
  it.each([
    [{}, 'Compétence opérationnelle', 'Compétence opérationnelle'],
    [{ critLabel: '   ' }, 'Compétence opérationnelle', 'Compétence opérationnelle'],
    [{ critLabel: ' \u200b\u2060 ' }, 'Compétence opérationnelle', 'Compétence opérationnelle'],
    [{ critLabel: '  Attendu ' }, 'Attendu', 'Attendu'],
    [{ critLabel: 'Savoir-faire ' }, 'Savoir-faire', 'Autre…'],
  ])('%j is named %s and shown as %s', (prefs, nom, choix) => {
    expect(critLabel(prefs)).toBe(nom);
    expect(choixVocabulaire(prefs)).toBe(choix);
  });
});

describe('device detection', () => {
  const bureau: Indices = {
    parametre: null, agent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', pointeurGrossier: false,
    survolImpossible: false, pointeurFin: true, largeurEcran: 1920, hauteurEcran: 1080,
  };
  const tactile = { pointeurGrossier: true, survolImpossible: true, pointeurFin: false };
  it.each<[string, Partial<Indices>, string, string]>([
    ['a desktop', {}, 'desktop', 'desktop'],
    ['a touch-only screen of 800 px', { ...tactile, largeurEcran: 1280, hauteurEcran: 800 }, 'tablet', 'tablet'],
    ['a touch-only screen of 600 px', { ...tactile, largeurEcran: 600, hauteurEcran: 960 }, 'phone', 'phone'],
    ['touch only without screen size', { ...tactile, largeurEcran: undefined, hauteurEcran: undefined }, 'tablet', 'tablet'],
    ['an Android phone', { agent: 'Linux; Android 14; Pixel 8 Mobile Safari' }, 'phone', 'phone'],
    ['an Android tablet', { agent: 'Linux; Android 14; Tab' }, 'desktop', 'desktop'],
    ['the mobile client hint', { mobile: true }, 'phone', 'phone'],
    ['an iPhone forced to desktop', { agent: 'iPhone OS 17', parametre: 'desktop' }, 'phone', 'desktop'],
    ['a desktop forced to phone', { parametre: 'phone' }, 'desktop', 'phone'],
    ['an unknown override', { parametre: 'tablet' }, 'desktop', 'desktop'],
  ])('%s', (_, indices, auto, kind) => {
    const a = detecterAppareil({ ...bureau, ...indices });
    expect([a.auto, a.kind, a.phone]).toEqual([auto, kind, kind === 'phone']);
  });
});
