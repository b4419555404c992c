// The guided tour on screen: veils around the element to act on, a frame, a pointer and a bubble.
// One tour at a time; only the list of seen tours is kept.
import { html, nothing, render } from 'lit-html';
import { dialogueOuvert } from '../commun/dialogue';
import type { Entrees } from '../stockage/entrees';
import { indicateurs } from './indicateurs';
import { chapitres, ecrireVus, etapePrecedente, etapeSuivante, glissement, lireVus, placerBulle, type Rect } from './navigation';
import type { Etape, IdParcours, Parcours } from './types';

export const cleParcours = 'orvel.parcours';
const MARGE = 8;
const GLISSE_MS = 750;
const COULEURS = ['#2f5bd3', '#91CC78', '#F0BB39', '#79A9D3', '#E260A4', '#F09569'];

export interface DependancesParcours {
  lireEntrees(): Entrees;
  ecrireEntree(cle: string, valeur: string): void;
  parcours: Record<IdParcours, Parcours>;
}

export interface Visites {
  demarrer(id: IdParcours): void;
  /** The tour's id when one runs. */
  readonly enCours: IdParcours | null;
}

const mouvementReduit = () => window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;

function visible(el: Element): boolean {
  return el.getClientRects().length > 0 && !el.closest('[hidden]');
}

const versRect = (r: DOMRect): Rect => ({ x: r.left - MARGE, y: r.top - MARGE, l: r.width + 2 * MARGE, h: r.height + 2 * MARGE });

export function creerVisites(d: DependancesParcours): Visites {
  let p: Parcours | null = null;
  let k = 0;
  let butALArrivee = false;
  let celebration: number | null = null;
  let boucle: number | null = null;
  let image: number | null = null;
  let glisseDepuis: Rect | null = null;
  let glisseDebut = 0;
  let zoneAffichee: Rect | null = null;
  let calque: HTMLElement | null = null;

  const etape = (): Etape => p!.etapes[k]!;
  const indic = () => indicateurs(d.lireEntrees());
  const faite = (j: number) => {
    const e = p!.etapes[j]!;
    return (e.groupeFait?.(indic()) ?? false) || (e.atteinte?.(document) ?? false);
  };
  const butAtteint = () => etape().but?.(indic()) ?? false;

  const cible = (): HTMLElement | null => {
    for (const s of etape().cibles ?? []) {
      for (const el of document.querySelectorAll<HTMLElement>(s)) if (visible(el) && !calque?.contains(el)) return el;
    }
    return null;
  };
  // A dialog the target is not in has priority: the tour steps aside.
  const dialoguePrioritaire = (c: HTMLElement | null) => {
    const dlg = dialogueOuvert();
    return !!dlg && !(c && dlg.contains(c));
  };

  const hauteurPied = () => parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--hauteur-pied')) || 0;

  function construire(): HTMLElement {
    const racine = document.createElement('div');
    racine.className = 'parcours';
    for (const cote of ['haut', 'bas', 'gauche', 'droite']) {
      const v = document.createElement('div');
      v.className = `parcours-voile voile-${cote}`;
      v.addEventListener('click', () => secouer());
      racine.append(v);
    }
    racine.insertAdjacentHTML('beforeend', '<div class="parcours-cadre"></div><div class="parcours-pointeur" aria-hidden="true"></div>');
    const bulle = document.createElement('section');
    bulle.className = 'parcours-bulle';
    bulle.setAttribute('aria-live', 'polite');
    bulle.setAttribute('aria-label', 'Visite guidée');
    racine.append(bulle);
    document.body.append(racine);
    return racine;
  }

  const bulle = () => calque!.querySelector<HTMLElement>('.parcours-bulle')!;

  function secouer(): void {
    const b = bulle();
    b.classList.remove('secoue');
    void b.offsetWidth;
    b.classList.add('secoue');
  }

  function aller(j: number): void {
    if (!p) return;
    const suivante = etapeSuivante(p, j, faite);
    if (suivante === null) return terminer();
    k = suivante;
    glisseDepuis = zoneAffichee ?? { x: innerWidth / 2, y: innerHeight / 2, l: 0, h: 0 };
    glisseDebut = performance.now();
    butALArrivee = butAtteint();
    if (celebration !== null) clearTimeout(celebration);
    celebration = null;
    dessinerBulle();
    const c = cible();
    c?.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: mouvementReduit() ? 'auto' : 'smooth' });
    // Keyboard first: the main button is where Enter acts, unless the teacher is typing in the page.
    const actif = document.activeElement;
    const saisie = actif instanceof HTMLElement && actif !== document.body && !calque!.contains(actif) && actif.matches('input, textarea, select');
    if (!c || !saisie) bulle().querySelector<HTMLElement>('.parcours-principal')?.focus({ preventScroll: true });
    if (p.chapitres.length && k === p.etapes.length - 1) particules(28, null);
  }

  function planifierSuite(delai: number): void {
    const depuis = k;
    const courant = p;
    celebration = window.setTimeout(() => {
      celebration = null;
      if (p === courant && k === depuis) aller(k + 1);
    }, delai);
  }

  function verifier(): void {
    if (!p || celebration !== null) return;
    if (!butALArrivee && butAtteint()) {
      planifierSuite(1100);
      dessinerBulle();
      particules(16, cible());
    } else if (etape().atteinte?.(document)) aller(k + 1);
  }

  function dessinerBulle(): void {
    if (!p || !calque) return;
    const e = etape();
    const n = p.etapes.length;
    const fait = butALArrivee || butAtteint() || celebration !== null;
    const bout = k === 0 || k === n - 1;
    const passerEtape = e.avancerAuClic && !fait;
    const etats = p.chapitres.length ? chapitres(p, k) : [];
    render(html`
      ${bout
        ? html`<div class="parcours-banniere"><span class="parcours-marque">ORVEL</span><h2>${e.titre}</h2></div>`
        : html`<div class="parcours-tete"><span>${p.titre} · ${k + 1} / ${n}</span>
            <div class="parcours-progres"><div style=${`width:${((k + 1) / n) * 100}%`}></div></div>
            <h2>${e.titre}</h2></div>`}
      <p class="parcours-texte ${fait ? 'fait' : ''}">${fait && e.texteFait ? html`<span aria-hidden="true">✓ </span>${e.texteFait}` : e.texte}</p>
      ${etats.length
        ? html`<div class="parcours-chapitres"><h3>Grandes étapes</h3><ol>${p.chapitres.map((c, i) =>
            html`<li class=${etats[i]!}>${etats[i] === 'fait' ? '✓ ' : ''}${c}</li>`)}</ol></div>`
        : nothing}
      <div class="parcours-boutons">
        ${k < n - 1 ? html`<button type="button" class="lien parcours-passer" @click=${terminer}>Passer la visite</button>` : nothing}
        ${k > 0 ? html`<button type="button" class="parcours-precedent" @click=${() => aller(etapePrecedente(k, faite))}>Précédent</button>` : nothing}
        <button type="button" class="parcours-principal ${passerEtape ? 'secondaire' : 'principal'}"
          @click=${() => (k === n - 1 ? terminer() : aller(k + 1))}>${k === n - 1 ? 'Terminer' : passerEtape ? "Passer l'étape" : 'Suivant'}</button>
      </div>
      <div class="parcours-fleche" aria-hidden="true"></div>`, bulle());
  }

  function dessiner(): void {
    image = requestAnimationFrame(dessiner);
    if (!p || !calque) return;
    const L = innerWidth;
    const H = innerHeight;
    const c = cible();
    const prioritaire = dialoguePrioritaire(c);
    let zone = c && !prioritaire ? versRect(c.getBoundingClientRect()) : null;
    if (zone && glisseDepuis && !mouvementReduit()) {
      const t = Math.min(1, (performance.now() - glisseDebut) / GLISSE_MS);
      const g = glissement(t);
      const a = glisseDepuis;
      zone = { x: a.x + (zone.x - a.x) * g, y: a.y + (zone.y - a.y) * g, l: a.l + (zone.l - a.l) * g, h: a.h + (zone.h - a.h) * g };
    }
    zoneAffichee = zone;
    const [haut, bas, gauche, droite] = [...calque.querySelectorAll<HTMLElement>('.parcours-voile')] as HTMLElement[];
    const poser = (el: HTMLElement, x: number, y: number, l: number, h: number, cache = false) => {
      el.hidden = cache;
      el.style.cssText = `left:${x}px;top:${y}px;width:${Math.max(0, l)}px;height:${Math.max(0, h)}px`;
    };
    const cadre = calque.querySelector<HTMLElement>('.parcours-cadre')!;
    if (prioritaire) {
      for (const v of [haut!, bas!, gauche!, droite!]) v.hidden = true;
      cadre.hidden = true;
    } else if (!zone) {
      poser(haut!, 0, 0, L, H);
      for (const v of [bas!, gauche!, droite!]) v.hidden = true;
      cadre.hidden = true;
    } else {
      poser(haut!, 0, 0, L, zone.y);
      poser(bas!, 0, zone.y + zone.h, L, H - zone.y - zone.h);
      poser(gauche!, 0, zone.y, zone.x, zone.h);
      poser(droite!, zone.x + zone.l, zone.y, L - zone.x - zone.l, zone.h);
      poser(cadre, zone.x, zone.y, zone.l, zone.h);
      cadre.classList.toggle('reussi', butAtteint() || celebration !== null);
    }
    const b = bulle();
    const place = placerBulle(prioritaire ? null : zone, b.offsetWidth, b.offsetHeight, L, H, hauteurPied(), prioritaire);
    b.style.left = `${place.x}px`;
    b.style.top = `${place.y}px`;
    b.dataset.cote = place.cote;
    const fleche = b.querySelector<HTMLElement>('.parcours-fleche');
    if (fleche && zone) {
      const cx = zone.x + zone.l / 2 - place.x;
      fleche.style.left = `${Math.min(Math.max(24, cx), b.offsetWidth - 24)}px`;
    }
    // The pointer, while there is something to do on the target.
    const pointeur = calque.querySelector<HTMLElement>('.parcours-pointeur')!;
    const e = etape();
    const viseSel = e.pointeur ? document.querySelector<HTMLElement>(e.pointeur) : null;
    const vise = viseSel && visible(viseSel) ? viseSel : c;
    if (!e.geste || !vise || prioritaire || butAtteint()) {
      pointeur.hidden = true;
    } else {
      const r = vise.getBoundingClientRect();
      const [px, py] = e.geste === 'cliquer'
        ? [r.left + r.width / 2, r.top + r.height / 2]
        : [r.left + Math.min(48, r.width / 2), r.top + Math.min(36, r.height / 2)];
      const t = mouvementReduit() ? 1 : glissement(((performance.now() - glisseDebut) % 1800) / 1800);
      const bx = place.x + b.offsetWidth / 2;
      const by = place.y + b.offsetHeight / 2;
      pointeur.hidden = false;
      pointeur.style.transform = `translate(${bx + (px - bx) * t}px, ${by + (py - by) * t}px)`;
    }
  }

  function particules(nombre: number, sur: HTMLElement | null): void {
    if (mouvementReduit() || !calque) return;
    const b = bulle().getBoundingClientRect();
    const r = sur?.getBoundingClientRect();
    const x = r ? r.left + r.width / 2 : b.left + b.width / 2;
    const y = r ? r.top + r.height / 2 : sur === null && nombre === 28 ? b.top : b.top + b.height / 2;
    for (let i = 0; i < nombre; i++) {
      const s = document.createElement('span');
      s.className = 'parcours-particule';
      const angle = ((360 / nombre) * i * Math.PI) / 180;
      const dist = [46, 68, 90][i % 3]!;
      s.style.cssText = `left:${x}px;top:${y}px;background:${COULEURS[i % COULEURS.length]};--dx:${Math.cos(angle) * dist}px;--dy:${Math.sin(angle) * dist}px;animation-delay:${[0, 30, 60, 90][i % 4]}ms`;
      calque.append(s);
      setTimeout(() => s.remove(), 1400);
    }
  }

  const surClic = (ev: MouseEvent) => {
    if (!p || !etape().avancerAuClic || !(ev.target instanceof Node)) return;
    const c = cible();
    if (c && c.contains(ev.target) && celebration === null) planifierSuite(150);
  };
  const surTouche = (ev: KeyboardEvent) => {
    // Escape ends the tour only when no dialog would take it.
    if (ev.key === 'Escape' && p && !dialogueOuvert()) terminer();
  };

  function demonter(): void {
    if (boucle !== null) clearInterval(boucle);
    if (image !== null) cancelAnimationFrame(image);
    if (celebration !== null) clearTimeout(celebration);
    boucle = image = celebration = null;
    document.removeEventListener('click', surClic, true);
    document.removeEventListener('keydown', surTouche, true);
    calque?.remove();
    calque = null;
    p = null;
    zoneAffichee = null;
  }

  function terminer(): void {
    if (!p) return;
    const id = p.id;
    demonter();
    d.ecrireEntree(cleParcours, ecrireVus(lireVus(d.lireEntrees()[cleParcours]), id));
  }

  return {
    get enCours() {
      return p?.id ?? null;
    },
    demarrer(id) {
      demonter();
      p = d.parcours[id];
      k = 0;
      butALArrivee = false;
      calque = construire();
      document.addEventListener('click', surClic, true);
      document.addEventListener('keydown', surTouche, true);
      glisseDepuis = null;
      aller(0);
      boucle = window.setInterval(verifier, 400);
      image = requestAnimationFrame(dessiner);
    },
  };
}
