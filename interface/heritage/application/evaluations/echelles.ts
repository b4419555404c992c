import { estObjet } from '../commun/objets';

// The built-in scales, lowest level first. "dn" is retired: never offered, moved away when met.
export type CleEchelle = 'maitrise' | 'acq' | 'dn' | 'note' | 'libre';

export interface Echelle {
  cle: CleEchelle;
  nom: string;
  niveaux: readonly string[];
}

export const PRESETS: readonly Echelle[] = [
  { cle: 'maitrise', nom: 'Niveaux de maîtrise', niveaux: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'] },
  { cle: 'acq', nom: "Degrés d'acquisition", niveaux: ['Non acquis', "En cours d'acquisition", 'Acquis', 'Maîtrisé'] },
  { cle: 'dn', nom: 'Niveaux DN MADE', niveaux: ['Initié — DN1', 'Guidé — DN2', 'Autonome — DN3'] },
  { cle: 'note', nom: 'Note chiffrée', niveaux: ['Note / 20'] },
  { cle: 'libre', nom: 'Personnalisé', niveaux: ['À compléter'] },
];

export const ECHELLE_RETIREE: CleEchelle = 'dn';
export const ECHELLE_DEFAUT: CleEchelle = 'maitrise';

/** The scales settings, "dnmade.echelles", as the screens read them after normalisation. */
export interface ReglagesEchelles {
  actifs: string[];
  def: string;
  libre?: string[];
  [autre: string]: unknown;
}

export function echelle(cle: unknown): Echelle | undefined {
  return PRESETS.find((p) => p.cle === cle);
}

/** The scales the settings offer: every built-in one but the retired. */
export function echellesProposees(): Echelle[] {
  return PRESETS.filter((p) => p.cle !== ECHELLE_RETIREE);
}

/** Stored settings (anything) → settings with at least one active scale and an active default. */
export function normaliserEchelles(lu: unknown): ReglagesEchelles {
  const ech: Record<string, unknown> = estObjet(lu) ? { ...lu } : {};
  let actifs = Array.isArray(ech.actifs) ? ech.actifs.filter((k) => k !== ECHELLE_RETIREE) : [];
  if (actifs.length === 0) actifs = [ECHELLE_DEFAUT];
  ech.actifs = actifs;
  if (typeof ech.def !== 'string' || !actifs.includes(ech.def))
    ech.def = actifs.includes(ECHELLE_DEFAUT) ? ECHELLE_DEFAUT : actifs[0];
  return ech as ReglagesEchelles;
}

/** The custom levels stored in the settings, when there are any. */
function niveauxLibres(ech: ReglagesEchelles | undefined): string[] | null {
  const l = ech?.libre;
  return Array.isArray(l) && l.length > 0 ? l.map((x) => String(x)) : null;
}

/** The levels of a scale, the custom scale taking the stored custom levels. A fresh copy. */
export function niveauxDe(cle: unknown, ech?: ReglagesEchelles): string[] {
  if (cle === 'libre') {
    const libres = niveauxLibres(ech);
    if (libres) return libres;
  }
  return [...(echelle(cle) ?? echelle(ECHELLE_DEFAUT)!).niveaux];
}

/** The default scale for new assessments: `def` when it names a built-in scale. */
export function echelleDefaut(ech: ReglagesEchelles | undefined): CleEchelle {
  const e = echelle(ech?.def);
  return e ? e.cle : ECHELLE_DEFAUT;
}

/** "Niveau 1 / Niveau 2" → the trimmed, non-empty levels; null when nothing is left. */
export function lireNiveauxLibres(texte: string): string[] | null {
  const niveaux = String(texte ?? '').split('/').map((s) => s.trim()).filter(Boolean);
  return niveaux.length ? niveaux : null;
}
