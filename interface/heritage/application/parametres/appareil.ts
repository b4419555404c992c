// Phone, tablet or desktop, detected once at start from what the browser reports. A tablet keeps
// the desktop layout.

export type Genre = 'phone' | 'tablet' | 'desktop';

export interface Appareil {
  kind: Genre;
  auto: Genre;
  force: string;
  phone: boolean;
}

/** What the detection reads, injected so that it can be checked without a browser. */
export interface Indices {
  /** The page address parameter "device", or null. */
  parametre: string | null;
  /** The client hints' mobile flag, when the browser gives one. */
  mobile?: boolean;
  agent: string;
  pointeurGrossier: boolean;
  survolImpossible: boolean;
  pointeurFin: boolean;
  largeurEcran?: number;
  hauteurEcran?: number;
}

const AGENTS_MOBILES = /Android.*Mobile|iPhone|iPod|Windows Phone|IEMobile|Opera Mini|BlackBerry/i;
const PETIT_ECRAN_PX = 640;

export function detecterAppareil(i: Indices): Appareil {
  const force = i.parametre || 'auto';
  const indiceMobile = i.mobile === true || AGENTS_MOBILES.test(i.agent);
  const tactileSeul = i.pointeurGrossier && i.survolImpossible && !i.pointeurFin;
  const cote = Math.min(i.largeurEcran || 9999, i.hauteurEcran || 9999);
  const petit = cote <= PETIT_ECRAN_PX;
  const auto: Genre = indiceMobile || (tactileSeul && petit) ? 'phone' : tactileSeul ? 'tablet' : 'desktop';
  const kind: Genre = force === 'phone' || force === 'desktop' ? force : auto;
  return { kind, auto, force, phone: kind === 'phone' };
}

export function indicesDuNavigateur(w: Window): Indices {
  const media = (q: string) => (typeof w.matchMedia === 'function' ? w.matchMedia(q).matches : false);
  const nav = w.navigator as Navigator & { userAgentData?: { mobile?: boolean } };
  return {
    parametre: new URLSearchParams(w.location.search).get('device'),
    mobile: nav.userAgentData?.mobile,
    agent: nav.userAgent ?? '',
    pointeurGrossier: media('(pointer: coarse)'),
    survolImpossible: media('(hover: none)'),
    pointeurFin: media('(any-pointer: fine)'),
    largeurEcran: w.screen?.width,
    hauteurEcran: w.screen?.height,
  };
}

/** The kind is published on the document root for the layout rules. */
export function publierAppareil(racine: HTMLElement, appareil: Appareil): Appareil {
  racine.setAttribute('data-device', appareil.kind);
  return appareil;
}

/** Tab labels on phones; the long label stays as tooltip. */
export const TAB_SHORT: Readonly<Record<string, string>> = {
  'Mes évaluations': 'Évaluations',
  Progression: 'Progression',
  Référentiel: 'Référentiel',
  'Mon établissement': 'Établissement',
  Paramètres: 'Réglages',
};
