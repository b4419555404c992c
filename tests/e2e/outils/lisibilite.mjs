// Readability of what the window shows: measures the boxes of visible text in the page and fails
// when text overlaps other text, is clipped by a box, or cannot be brought into the window.
// `await verifierLisibilite(driver, 'etape-3')` saves artefacts/etape-3-<L>x<H>.png and throws
// with the list of faults, if any.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { artefacts } from './bureau.mjs';

// Runs in the page. Kept free of outside names: it is sent as text.
function mesurer(ignorer) {
  const TOLERANCE = 1;
  // Lines of one paragraph touch when the line height is tighter than the font: only a real
  // share of the shorter line counts as an overlap.
  const PART_CHEVAUCHEMENT = 0.35;
  const H = document.documentElement.clientHeight;
  const W = document.documentElement.clientWidth;
  const defileur = document.scrollingElement ?? document.documentElement;
  const defilementMax = Math.max(0, defileur.scrollHeight - defileur.clientHeight);
  const styles = new Map();
  const style = (el) => {
    let s = styles.get(el);
    if (!s) styles.set(el, (s = getComputedStyle(el)));
    return s;
  };
  const decrire = (el) => {
    const id = el.id ? `#${el.id}` : '';
    const classes = typeof el.className === 'string' && el.className.trim() ? `.${el.className.trim().split(/\s+/).join('.')}` : '';
    return `<${el.tagName.toLowerCase()}${id}${classes}>`;
  };
  const extrait = (t) => {
    const s = t.replace(/\s+/g, ' ').trim();
    return s.length > 50 ? `${s.slice(0, 49)}…` : s;
  };

  // The open modal dialog on top hides the rest of the page behind its backdrop.
  const modaux = document.querySelectorAll('[role="dialog"][aria-modal="true"], dialog[open]');
  const racine = modaux[modaux.length - 1] ?? document.body;
  const ignores = ignorer.flatMap((s) => [...document.querySelectorAll(s)]);

  // Hidden on purpose: not displayed, invisible, transparent, or shrunk to a point for screen readers.
  function visible(el) {
    if (style(el).visibility !== 'visible') return false;
    for (let e = el; e && e !== document.documentElement; e = e.parentElement) {
      const s = style(e);
      if (Number(s.opacity) === 0) return false;
      if (s.clip && s.clip !== 'auto') return false;
      if (s.clipPath && s.clipPath !== 'none') return false;
      if (s.overflow !== 'visible' && e.clientWidth <= 1 && e.clientHeight <= 1) return false;
      if (['SELECT', 'OPTION', 'TEXTAREA', 'SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE'].includes(e.tagName)) return false;
    }
    return true;
  }

  const coupeX = (o) => o === 'hidden' || o === 'clip';
  const defileX = (o) => o === 'auto' || o === 'scroll';

  // Follows the box of the text up its containers: a clipping container must hold it whole, a
  // scrolling one can bring it into its own box. Returns the box left to show in the window, and
  // the part seen now (what scrolling containers hide cannot overlap anything).
  function suivre(el, r) {
    const boite = { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    const vu = { ...boite };
    let fixe = false;
    let absolu = false;
    for (let e = el; e && e !== document.documentElement; e = e.parentElement) {
      const s = style(e);
      // An absolute box escapes the overflow of containers that are not its containing block.
      const retenu = !absolu || s.position !== 'static' || s.transform !== 'none';
      if (retenu && e !== document.body) {
        const axes = [
          ['left', 'right', s.overflowX, 'scrollLeft', 'clientLeft', 'clientWidth'],
          ['top', 'bottom', s.overflowY, 'scrollTop', 'clientTop', 'clientHeight'],
        ];
        const cadre = e.getBoundingClientRect();
        for (const [debut, fin, overflow, defile, bord, taille] of axes) {
          if (overflow === 'visible') continue;
          const a = cadre[debut] + e[bord];
          const b = a + e[taille];
          if (coupeX(overflow)) {
            if (boite[debut] < a - TOLERANCE || boite[fin] > b + TOLERANCE) return { coupePar: e };
          } else if (defileX(overflow)) {
            // What lies before the scroll origin can never be scrolled to.
            if (boite[debut] < a - e[defile] - TOLERANCE) return { coupePar: e };
            vu[debut] = Math.max(vu[debut], a);
            vu[fin] = Math.min(vu[fin], b);
            const longueur = boite[fin] - boite[debut];
            boite[debut] = Math.max(a, Math.min(boite[debut], b - longueur));
            boite[fin] = Math.min(b, boite[debut] + longueur);
          }
        }
      }
      if (retenu) absolu = s.position === 'absolute';
      if (s.position === 'fixed') {
        fixe = true;
        break;
      }
    }
    return { boite, vu, fixe };
  }

  // Boxes fixed over the page (footer, stuck bar): text scrolled under them is hidden.
  const couvertures = [];
  if (racine === document.body) {
    for (const e of document.body.querySelectorAll('*')) {
      const s = style(e);
      if (s.position !== 'fixed' && s.position !== 'sticky') continue;
      if (s.display === 'none' || s.visibility !== 'visible' || ignores.some((i) => i.contains(e))) continue;
      const r = e.getBoundingClientRect();
      if (r.width < 1 || r.height < 1) continue;
      if (s.position === 'sticky' && !(s.top.endsWith('px') && Math.abs(r.top - parseFloat(s.top)) <= TOLERANCE)) continue;
      couvertures.push({ e, r });
    }
  }

  // Can the in-flow box be scrolled to a place of the window where nothing fixed lies over it?
  function atteignable(boite, el) {
    const hauteur = boite.bottom - boite.top;
    const haut = boite.top + scrollY;
    const interdits = couvertures
      .filter(({ e, r }) => !e.contains(el) && r.left < boite.right - TOLERANCE && r.right > boite.left + TOLERANCE)
      .map(({ r }) => [r.top, r.bottom])
      .sort((a, b) => a[0] - b[0]);
    const libres = [];
    let curseur = 0;
    for (const [a, b] of interdits) {
      if (a > curseur) libres.push([curseur, Math.min(a, H)]);
      curseur = Math.max(curseur, b);
    }
    if (curseur < H) libres.push([curseur, H]);
    return libres.some(([a, b]) => {
      if (b - a < hauteur - TOLERANCE) return false;
      const min = Math.max(0, haut + hauteur - b - TOLERANCE);
      const max = Math.min(defilementMax, haut - a + TOLERANCE);
      return min <= max;
    });
  }

  const defauts = [];
  const boites = [];
  const parcours = document.createTreeWalker(racine, NodeFilter.SHOW_TEXT);
  const plage = document.createRange();
  for (let n = parcours.nextNode(); n; n = parcours.nextNode()) {
    if (!n.data.trim()) continue;
    const el = n.parentElement;
    if (!el || ignores.some((i) => i.contains(el)) || !visible(el)) continue;
    plage.selectNodeContents(n);
    const texte = extrait(n.data);
    // One fault said per piece of text, whatever the number of its lines.
    for (const r of plage.getClientRects()) {
      if (r.width < 1 || r.height < 1) continue;
      const suivi = suivre(el, r);
      if (suivi.coupePar) {
        defauts.push(`« ${texte} » est coupé par ${decrire(suivi.coupePar)}`);
        break;
      }
      const { boite, vu, fixe } = suivi;
      const gauche = fixe ? boite.left : boite.left + scrollX;
      const droite = fixe ? boite.right : boite.right + scrollX;
      if (gauche < -TOLERANCE || droite > W + TOLERANCE) {
        defauts.push(`« ${texte} » sort de la fenêtre en largeur (${Math.round(gauche)} à ${Math.round(droite)} px, fenêtre ${W} px)`);
        break;
      }
      if (fixe ? boite.top < -TOLERANCE || boite.bottom > H + TOLERANCE : !atteignable(boite, el)) {
        defauts.push(`« ${texte} » ne peut pas être amené dans la fenêtre (${Math.round(boite.top + (fixe ? 0 : scrollY))} px du haut)`);
        break;
      }
      if (vu.right - vu.left < 1 || vu.bottom - vu.top < 1) continue;
      boites.push({
        texte,
        noeud: n,
        fixe,
        // Text under a stuck header is hidden by it, not mixed with it: reachability says the rest.
        collant: couvertures.find(({ e }) => e.contains(el) && style(e).position === 'sticky')?.e ?? null,
        left: vu.left + (fixe ? 0 : scrollX),
        right: vu.right + (fixe ? 0 : scrollX),
        top: vu.top + (fixe ? 0 : scrollY),
        bottom: vu.bottom + (fixe ? 0 : scrollY),
      });
    }
  }

  // Pairs of boxes of one layer that share more than a touch.
  boites.sort((a, b) => a.top - b.top);
  const vus = new Set();
  for (let i = 0; i < boites.length; i++) {
    const a = boites[i];
    for (let j = i + 1; j < boites.length && boites[j].top < a.bottom; j++) {
      const b = boites[j];
      if (a.fixe !== b.fixe || a.noeud === b.noeud || a.collant !== b.collant) continue;
      const largeur = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const hauteur = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      const seuil = Math.max(2, PART_CHEVAUCHEMENT * Math.min(a.bottom - a.top, b.bottom - b.top));
      if (largeur <= TOLERANCE || hauteur <= seuil) continue;
      const ligne = `« ${a.texte} » chevauche « ${b.texte} »`;
      if (!vus.has(ligne)) defauts.push(ligne);
      vus.add(ligne);
    }
  }
  return defauts;
}

/**
 * Checks the page as shown and saves its screenshot as `<nom>-<L>x<H>.png`.
 * @param {import('selenium-webdriver').WebDriver} driver
 * @param {string} nom
 * @param {{ ignorer?: string[] }} [options] selectors of boxes left out (an overlay shown on purpose)
 */
export async function verifierLisibilite(driver, nom, { ignorer = [] } = {}) {
  const { width, height } = await driver.manage().window().getRect();
  // Fonts loaded and the last resize laid out before anything is measured.
  await driver.executeAsyncScript(`const fini = arguments[0];
    document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => fini())));`);
  await mkdir(artefacts, { recursive: true });
  const chemin = join(artefacts, `${nom}-${width}x${height}.png`);
  await writeFile(chemin, Buffer.from(await driver.takeScreenshot(), 'base64'));
  const defauts = await driver.executeScript(`return (${mesurer})(arguments[0]);`, ignorer);
  if (defauts.length > 0) {
    const liste = defauts.slice(0, 40).map((d) => `  - ${d}`);
    if (defauts.length > 40) liste.push(`  … et ${defauts.length - 40} autres`);
    throw new Error(`${nom} (${width} × ${height}) : ${defauts.length} défaut(s) de lisibilité\n${liste.join('\n')}\ncapture : ${chemin}`);
  }
  return chemin;
}
