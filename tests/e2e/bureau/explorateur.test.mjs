import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { ecolePour } from '../outils/referentiel.mjs';
import { attendre, choisir, creerEspace, onglet, semer } from './etablissement-outils.mjs';

// A teacher reads a referential in the explorer: the example school's, then a small one of their own,
// every view, filter, search and pivot from the keyboard.

async function captures(app, nom) {
  for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
    await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    await attendre(700);
    await app.capture(`${nom}-${largeur}x${hauteur}`);
  }
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
}

const textes = (driver, css) => driver.executeScript(
  'return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent.replace(/\\s+/g, " ").trim())', css);

async function vue(driver, cle) {
  await driver.executeScript('window.scrollTo(0, 0)');
  await driver.findElement(By.css(`#v-ref .choix-vue button[data-vue="${cle}"]`)).click();
  await driver.wait(until.elementLocated(By.css(`#v-ref .vue-explorateur[data-vue="${cle}"]`)), 5_000);
}

test('explorer le référentiel de l’exemple : roue au clavier, tableaux filtrés, recherche', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    await creerEspace(driver, 'explorer un exemple');
    await driver.wait(until.elementLocated(By.id('bDemo2')), 10_000).click();
    await driver.wait(async () => (await driver.findElements(By.css('.table-evaluations tbody tr'))).length > 20, 10_000);
    await onglet(driver, 't-ref');

    // The wheel first: a unit segment reached with Tab explodes and fills the box.
    await driver.wait(until.elementLocated(By.css('#v-ref .roue .segment.anneau-0')), 5_000);
    const unites = await textes(driver, '#v-ref .tuile-filtre[data-kind="ue"] option');
    assert.match(unites[0], /^\d+ UE$/);
    await driver.executeScript("document.querySelector('#v-ref .aide-vue-bouton').focus()");
    await driver.actions().sendKeys(Key.TAB, Key.TAB, Key.TAB).perform();
    const actif = await driver.switchTo().activeElement();
    assert.match(await actif.getAttribute('data-cle'), /^u:/, 'the first unit segment follows the arrows');
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === "Unité d'enseignement", 5_000);
    // One tab stop for the whole wheel: the arrow keys go round a ring and outwards.
    assert.equal(await driver.executeScript("return document.querySelectorAll('#v-ref .roue .rotor [tabindex]').length"), 1);
    const focalise = async () => (await driver.switchTo().activeElement()).getAttribute('data-cle');
    const depart = await focalise();
    await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
    const seconde = await focalise();
    assert.ok(/^u:/.test(seconde) && seconde !== depart, 'right goes to the next unit');
    await driver.actions().sendKeys(Key.ARROW_UP).perform();
    assert.match(await focalise(), /^e:/, 'up goes out to its first course');
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Enseignement constitutif', 5_000);
    assert.equal(await driver.executeScript("return document.querySelectorAll('#v-ref .roue .rotor [tabindex]').length"), 1);
    await driver.actions().sendKeys(Key.ARROW_UP, Key.ARROW_UP).perform();
    assert.match(await focalise(), /^p:/, 'up again reaches a dot of the course');
    assert.match(await (await driver.switchTo().activeElement()).getAttribute('aria-label'), / · /, 'the dot tells its competency');
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Compétence', 5_000);
    assert.equal(await driver.executeScript("return document.querySelectorAll('#v-ref .roue .rotor [tabindex]').length"), 1);
    await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_DOWN).perform();
    assert.equal(await focalise(), seconde, 'down comes back to the unit');
    assert.ok((await driver.findElements(By.css('#v-ref .roue .badge'))).length > 0, 'its competencies spread as badges');
    await driver.actions().sendKeys(Key.ENTER).perform();
    assert.deepEqual(await textes(driver, '#v-ref .info-roue .info-fige'), ['Figé · survole la roue pour relâcher']);
    await captures(app, 'explorateur-roue');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Carte du référentiel', 5_000);

    // The chain: a semester node becomes the pivot, and the selector narrows as the teacher types.
    await vue(driver, 'chain');
    assert.match((await textes(driver, '#v-ref .tete-colonne.verrouillee'))[0], /^Compétence 37$/);
    await driver.findElement(By.css('#v-ref .noeud-chaine[data-noeud="1:S3"]')).click();
    await driver.wait(async () => /^Semestre \d$/.test((await textes(driver, '#v-ref .tete-colonne.verrouillee'))[0] ?? ''), 5_000);
    assert.ok((await textes(driver, '#v-ref .noeud-chaine:not(.cachee)[data-noeud^="0:"]')).length > 0, 'competencies of S3 on the left');
    const selecteur = await driver.findElement(By.css('#v-ref .selecteur-pivot'));
    await driver.executeScript('arguments[0].focus()', selecteur);
    await driver.actions().sendKeys('5').perform();
    assert.deepEqual(await textes(driver, '#v-ref .aide-pivot'), ['filtre : 5 · Entrée pour choisir']);
    await driver.actions().sendKeys(Key.ENTER).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .selecteur-pivot .option-pivot'))[0] === 'Semestre 5', 5_000);
    // The column heads in sight: each label whole, on two lines where the column is narrow.
    await driver.executeScript("document.querySelector('#v-ref .tete-colonne').scrollIntoView({ block: 'center' })");
    const coupees = await driver.executeScript(
      "return [...document.querySelectorAll('#v-ref .tete-colonne')].filter((b) => b.scrollWidth > b.clientWidth + 1 || b.scrollHeight > b.clientHeight + 1).length");
    assert.equal(coupees, 0, 'no column head is cut');
    await captures(app, 'explorateur-chaine');

    // The course table under a unit filter: one band, and the competency table follows it.
    await vue(driver, 'table');
    const premiere = unites[1];
    await choisir(await driver.findElement(By.css('#v-ref .tuile-filtre[data-kind="ue"] select')), premiere);
    await driver.wait(async () => (await textes(driver, '#v-ref .tableau-ec .lien-ue')).join('|') === premiere, 5_000);
    assert.ok((await driver.findElements(By.css('#v-ref .tableau-ec td.run button'))).length > 0);
    await captures(app, 'explorateur-tableau-ec');
    await vue(driver, 'tablec');
    const comps = await textes(driver, '#v-ref .tableau-comp .lien-comp strong');
    assert.ok(comps.length > 0);
    await captures(app, 'explorateur-tableau-competences');

    // A competency leads to the search, and the search narrows with the semesters.
    // Centred first: after the resizes of the captures it may sit under the stuck header.
    const lien = await driver.findElement(By.css('#v-ref .tableau-comp .lien-comp'));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", lien);
    await lien.click();
    const champ = await driver.wait(until.elementLocated(By.css('#v-ref .champ-recherche')), 5_000);
    assert.equal(await champ.getAttribute('value'), comps[0]);
    await driver.findElement(By.css('#v-ref .reinitialiser')).click();
    await choisir(await driver.findElement(By.css('#v-ref .tuile-filtre[data-kind="ue"] select')), '');
    await driver.findElement(By.css('#v-ref .champ-recherche')).sendKeys('c1');
    await driver.wait(async () => /^\d+ \/ \d+$/.test((await textes(driver, '#v-ref .compte-recherche'))[0] ?? ''), 5_000);
    assert.ok((await textes(driver, '#v-ref .tableau-trouve mark')).length > 0, 'the match is highlighted');
    await captures(app, 'explorateur-recherche');
    await driver.findElement(By.css('#v-ref .filtre-semestres [data-sem="S6"]')).click();
    await driver.findElement(By.css('#v-ref .choix-annee option[value="1"]')).click();
    await driver.wait(async () => (await textes(driver, '#v-ref .recherche-referentiel .vide-explorateur'))[0] === 'Aucune compétence ne correspond à « c1 » avec ces filtres.', 5_000);
  } catch (e) {
    await app.capture('explorateur-echec');
    throw e;
  } finally {
    await app.fermer();
  }
});

// Two units, three courses, two blocks, four competencies: small enough to know every node by heart.
const lien = (famille, sem) => {
  const codes = { 'EC Volume': ['EC 3.1', 'EC 11.1', ''], 'EC Dessin': ['EC 3.2', 'EC 11.2', ''], "EC Histoire de l'art": ['EC 1.1', '', 'EC 17.1'] };
  const annee = Math.ceil(Number(sem[1]) / 2);
  return { ec: codes[famille][annee - 1], famille, sem, dn: 'DN' + annee };
};
const PETIT = {
  meta: {
    diplome: 'DN MADE mention Verre', blocTint: '#D1F1DA',
    niveaux: [1, 2, 3].map((a) => ({ annee: a, code: 'DNV' + a, label: ['Initié', 'Guidé', 'Autonomie'][a - 1], semestres: ['S' + (2 * a - 1), 'S' + 2 * a] })),
  },
  blocs: [{ num: 1, nom: 'Concevoir' }, { num: 2, nom: 'Communiquer' }],
  ues: [{ nom: 'UE Atelier', couleur: '#79A9D3' }, { nom: 'UE Culture', couleur: '#91CC78' }],
  familles: [
    { nom: 'EC Volume', ue: 'UE Atelier', couleur: '#8DABC7' },
    { nom: 'EC Dessin', ue: 'UE Atelier', couleur: '#9FDBE8' },
    { nom: "EC Histoire de l'art", ue: 'UE Culture', couleur: '#B8E778' },
  ],
  competences: [
    { code: 'C1.1', bloc: 1, libelle: 'Concevoir un objet en volume', ecs: [lien('EC Volume', 'S1'), lien('EC Volume', 'S2'), lien('EC Dessin', 'S3')] },
    { code: 'C1.2', bloc: 1, libelle: 'Fabriquer une maquette', ecs: [lien('EC Volume', 'S3'), lien('EC Volume', 'S4')] },
    { code: 'C2.1', bloc: 2, libelle: "Situer un projet dans l'histoire des arts", ecs: [lien("EC Histoire de l'art", 'S1'), lien("EC Histoire de l'art", 'S5')] },
    { code: 'C2.2', bloc: 2, libelle: 'Présenter un projet par le dessin', ecs: [lien('EC Dessin', 'S1'), lien('EC Dessin', 'S2'), lien('EC Dessin', 'S3')] },
  ],
};

/** Presses keys on the element that `css` names, as the keyboard would once it has the focus. */
async function touches(driver, css, ...cles) {
  await driver.executeScript('arguments[0].focus()', await driver.findElement(By.css(css)));
  await driver.actions().sendKeys(...cles).perform();
}

const tetes = (driver) => textes(driver, '#v-ref .tete-colonne.verrouillee');

/**
 * The dots painted on the wheel's canvas, read from its pixels: each patch of colour, with its box in
 * the window's coordinates.
 */
const pointsPeints = (driver) => driver.executeScript(`
  const toile = document.querySelector('#v-ref canvas.roue-points');
  const { width: l, height: h } = toile;
  if (!l || !h) return [];
  const px = toile.getContext('2d').getImageData(0, 0, l, h).data;
  const b = toile.getBoundingClientRect();
  const vu = new Uint8Array(l * h);
  const plein = (i) => px[4 * i + 3] >= 128;
  const taches = [];
  for (let i = 0; i < l * h; i++) {
    if (vu[i] || !plein(i)) continue;
    let [x0, y0, x1, y1] = [l, h, 0, 0];
    const pile = [i];
    vu[i] = 1;
    while (pile.length) {
      const j = pile.pop(), x = j % l, y = (j - x) / l;
      x0 = Math.min(x0, x); x1 = Math.max(x1, x + 1); y0 = Math.min(y0, y); y1 = Math.max(y1, y + 1);
      for (const [u, v] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
        const k = v * l + u;
        if (u >= 0 && u < l && v >= 0 && v < h && !vu[k] && plein(k)) { vu[k] = 1; pile.push(k); }
      }
    }
    const X = (x) => b.left + (x * b.width) / l, Y = (y) => b.top + (y * b.height) / h;
    taches.push({ left: X(x0), top: Y(y0), right: X(x1), bottom: Y(y1) });
  }
  return taches;`);

/** Once the wheel is scrolled to, its segments and dots all lie between the bar and the footer. */
async function roueEntiere(driver) {
  const boites = [
    ...await driver.executeScript(`
      document.querySelector('#v-ref .roue').scrollIntoView({ block: 'end' });
      return [...document.querySelectorAll('#v-ref .roue .segment path')].map((n) => n.getBoundingClientRect().toJSON());`),
    ...await pointsPeints(driver),
  ];
  const [haut, bas, largeur] = await driver.executeScript(
    "return [document.getElementById('barre').getBoundingClientRect().bottom, document.getElementById('pied').getBoundingClientRect().top, innerWidth]");
  return boites.length > 0 && boites.every((b) => b.left >= 0 && b.top >= haut && b.right <= largeur && b.bottom <= bas);
}

test('explorer un petit référentiel fait main : trois vues, filtres, recherche et pivots au clavier', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    await creerEspace(driver, 'explorer un petit référentiel');
    await semer(app, { 'dnmade.data': ecolePour(PETIT), 'dnmade.promos': [], 'dnmade.fiches': [] });
    await onglet(driver, 't-ref');

    // The wheel, whole at both sizes: two units, three courses, a part per year of each, one dot per link.
    await driver.wait(until.elementLocated(By.css('#v-ref .roue .segment.anneau-0')), 10_000);
    // The dots are painted on a canvas: counted from its pixels.
    const compter = async () => [
      ...await Promise.all(['.segment.anneau-0', '.segment.anneau-1', '.segment.anneau-2'].map(async (c) => (await driver.findElements(By.css('#v-ref .roue ' + c))).length)),
      (await pointsPeints(driver)).length,
    ];
    assert.deepEqual(await compter(), [2, 3, 6, 5]);
    for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
      await driver.manage().window().setRect({ width: largeur, height: hauteur });
      await attendre(500);
      assert.ok(await roueEntiere(driver), `toute la roue est visible en ${largeur}x${hauteur}`);
      await app.capture(`explorateur-petit-roue-entiere-${largeur}x${hauteur}`);
    }
    await driver.executeScript('window.scrollTo(0, 0)');
    await driver.manage().window().setRect({ width: 1280, height: 800 });
    await captures(app, 'explorateur-petit-roue');

    // Zoomed, the wheel takes the width, at least 5 wide for 4 high, and its frame keeps that shape.
    const molette = (dy) => driver.executeScript(
      "document.querySelector('#v-ref .roue').dispatchEvent(new WheelEvent('wheel', { deltaY: arguments[0], bubbles: true, cancelable: true }))", dy);
    await molette(-400);
    for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
      await driver.manage().window().setRect({ width: largeur, height: hauteur });
      await attendre(500);
      const [l, h, cadreL, cadreH, dispo] = await driver.executeScript(`
        const r = document.querySelector('#v-ref .roue'), b = r.getBoundingClientRect(), v = r.viewBox.baseVal;
        return [b.width, b.height, v.width, v.height, r.closest('.carte-radiale').getBoundingClientRect().width - document.querySelector('#v-ref .info-roue').getBoundingClientRect().width];`);
      assert.ok(l / h >= 1.25 - 1e-3 && h <= 940 && l >= dispo - 40, `vue zoomée ${l}x${h} sur ${dispo} en ${largeur}x${hauteur}`);
      assert.ok(Math.abs(cadreL / cadreH - l / h) < 0.02, 'le cadre suit la forme de la vue');
      await app.capture(`explorateur-petit-roue-zoomee-${largeur}x${hauteur}`);
    }
    // Zoomed, the painted dots still lie where the pointer finds them.
    await driver.executeScript("document.querySelector('#v-ref .roue').scrollIntoView({ block: 'center' })");
    const [l, h] = await driver.executeScript('return [innerWidth, innerHeight]');
    const visible = (await pointsPeints(driver)).find((b) => b.left > 0 && b.top > 80 && b.right < l && b.bottom < h - 60);
    assert.ok(visible, 'un point peint est visible dans la vue zoomée');
    await driver.actions().move({ x: Math.round((visible.left + visible.right) / 2), y: Math.round((visible.top + visible.bottom) / 2) }).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Compétence', 5_000, 'le point survolé dans la vue zoomée remplit la boîte');
    await driver.actions().move({ x: 2, y: 2 }).perform();
    await molette(2000);
    await driver.manage().window().setRect({ width: 1280, height: 800 });

    // Turned by its arrow, the wheel takes its painted dots along: the pointer still finds them.
    await driver.executeScript("document.querySelector('#v-ref .roue').scrollIntoView({ block: 'center' })");
    await attendre(300);
    const [fx, fy] = await driver.executeScript(`
      const trait = document.querySelectorAll('#v-ref .fleche-rotation[data-fleche="bas"] path')[1];
      const q = trait.getPointAtLength(trait.getTotalLength() / 2).matrixTransform(trait.getScreenCTM());
      return [Math.round(q.x), Math.round(q.y)];`);
    await driver.actions().move({ x: fx, y: fy }).perform();
    const tour = () => driver.executeScript("return document.querySelector('#v-ref .roue .rotor').getAttribute('transform')");
    await driver.wait(async () => (await tour()) !== null, 5_000, 'la roue tourne');
    await attendre(400);
    await driver.actions().move({ x: 2, y: 2 }).perform();
    const tournee = (await pointsPeints(driver)).find((b) => b.left > 0 && b.top > 80 && b.bottom < 740);
    await driver.actions().move({ x: Math.round((tournee.left + tournee.right) / 2), y: Math.round((tournee.top + tournee.bottom) / 2) }).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Compétence', 5_000, 'le point survolé de la roue tournée remplit la boîte');
    await driver.actions().move({ x: 2, y: 2 }).perform();
    await driver.executeScript('window.scrollTo(0, 0)');

    // The block filter from the keyboard: only the dots of block 2 remain, then every one again.
    const blocs = '#v-ref .tuile-filtre[data-kind="bloc"] select';
    await touches(driver, blocs, Key.ARROW_DOWN, Key.ARROW_DOWN);
    await driver.wait(async () => (await compter())[3] === 2, 5_000, 'le filtre du bloc 2 garde deux points');
    assert.deepEqual(await textes(driver, '#v-ref .tuile-filtre.active option:checked'), ['2 - Communiquer']);
    await touches(driver, blocs, Key.HOME);
    await driver.wait(async () => (await compter())[3] === 5, 5_000, 'tout afficher rend les cinq points');

    // The pointer finds a painted dot where the canvas shows it: hovering lights it, a click freezes it.
    await driver.executeScript("document.querySelector('#v-ref .roue').scrollIntoView({ block: 'center' })");
    const [tache] = await pointsPeints(driver);
    await driver.actions().move({ x: Math.round((tache.left + tache.right) / 2), y: Math.round((tache.top + tache.bottom) / 2) }).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Compétence', 5_000, 'le point survolé remplit la boîte');
    assert.equal((await driver.findElements(By.css('#v-ref .roue .point.chaud'))).length, 1);
    // Lit, the dot stands out of the wheel: the click follows it there.
    const [cx, cy] = await driver.executeScript(`
      const b = document.querySelector('#v-ref .roue .point.chaud').getBoundingClientRect();
      return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)];`);
    await driver.actions().move({ x: cx, y: cy }).click().perform();
    assert.deepEqual(await textes(driver, '#v-ref .info-roue .info-fige'), ['Figé · survole la roue pour relâcher']);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.executeScript('window.scrollTo(0, 0)');

    // The course table: merged runs of one code, dots where the course does not run.
    await touches(driver, '#v-ref .choix-vue button[data-vue="table"]', Key.ENTER);
    await driver.wait(until.elementLocated(By.css('#v-ref .vue-explorateur[data-vue="table"]')), 5_000);
    const ligne = (nom) => driver.executeScript(`
      const tr = [...document.querySelectorAll('#v-ref .tableau-ec tbody tr')].find((r) => r.textContent.includes(arguments[0]));
      return [...tr.querySelectorAll('td')].slice(0, -1).map((td) => td.textContent.trim() + (td.colSpan > 1 ? '×' + td.colSpan : ''));`, nom);
    assert.deepEqual(await ligne('Volume'), ['3.1×2', '11.1×2', '·', '·']);
    assert.deepEqual(await ligne('Histoire'), ['1.1', '·', '·', '·', '17.1', '·']);
    await captures(app, 'explorateur-petit-tableau-ec');

    // The competency table under the unit filter "UE Culture": only C2.1.
    await touches(driver, '#v-ref .choix-vue button[data-vue="tablec"]', Key.ENTER);
    await choisir(await driver.findElement(By.css('#v-ref .tuile-filtre[data-kind="ue"] select')), 'UE Culture');
    await driver.wait(async () => (await textes(driver, '#v-ref .tableau-comp .lien-comp strong')).join('|') === 'C2.1', 5_000);
    await captures(app, 'explorateur-petit-tableau-competences');
    await choisir(await driver.findElement(By.css('#v-ref .tuile-filtre[data-kind="ue"] select')), '');

    // The search: the compact form ec11.2 finds the two competencies Dessin carries in year 2.
    await touches(driver, '#v-ref .choix-vue button[data-vue="search"]', Key.ENTER);
    const champ = await driver.wait(until.elementLocated(By.css('#v-ref .champ-recherche')), 5_000);
    await champ.click();
    await driver.actions().sendKeys('ec11.2').perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .compte-recherche'))[0] === '2 / 4', 5_000, 'ec11.2 trouve deux compétences');
    assert.deepEqual(await textes(driver, '#v-ref .tableau-trouve td.code'), ['C1.1', 'C2.2']);
    await captures(app, 'explorateur-petit-recherche');
    await driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys(Key.BACK_SPACE, 'maquette').perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .tableau-trouve td.code')).join('|') === 'C1.2', 5_000);

    // The chain on C1.1: semesters 1 to 3, the two workshop courses, their unit, the diploma.
    await touches(driver, '#v-ref .choix-vue button[data-vue="chain"]', Key.ENTER);
    await driver.wait(until.elementLocated(By.css('#v-ref .selecteur-pivot')), 5_000);
    assert.deepEqual(await tetes(driver), ['Compétence 4']);
    assert.deepEqual(await textes(driver, '#v-ref .noeud-chaine:not(.cachee)[data-noeud^="1:"] .label'), ['Semestre 1', 'Semestre 2', 'Semestre 3']);
    assert.deepEqual(await textes(driver, '#v-ref .noeud-chaine:not(.cachee)[data-noeud^="3:"] .label'), ['UE Atelier']);

    // Enter on the node S3 locks the semester column: the competencies of S3, the year-2 codes.
    await touches(driver, '#v-ref .noeud-chaine[data-noeud="1:S3"]', Key.ENTER);
    const pivot = async () => (await textes(driver, '#v-ref .selecteur-pivot .option-pivot'))[0];
    await driver.wait(async () => (await pivot()) === 'Semestre 3', 5_000);
    // The node became the selector: the keyboard goes on there and turns it.
    assert.equal(await (await driver.switchTo().activeElement()).getAttribute('class'), 'selecteur-pivot');
    await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_UP, Key.ENTER).perform();
    assert.equal(await pivot(), 'Semestre 3');
    assert.deepEqual(await tetes(driver), ['Semestre 5'], 'the selector offers the five semesters courses run in');
    assert.deepEqual(await textes(driver, '#v-ref .noeud-chaine:not(.cachee)[data-noeud^="0:"] .code'), ['C1.1', 'C1.2', 'C2.2']);
    assert.deepEqual((await textes(driver, '#v-ref .noeud-chaine:not(.cachee)[data-noeud^="2:"] .code')).sort(), ['EC 11.1', 'EC 11.2']);
    // The selector turns to the next semester: S4 holds C1.2 alone.
    await touches(driver, '#v-ref .selecteur-pivot', Key.ARROW_DOWN, Key.ENTER);
    await driver.wait(async () => (await pivot()) === 'Semestre 4', 5_000);
    assert.deepEqual(await textes(driver, '#v-ref .noeud-chaine:not(.cachee)[data-noeud^="0:"] .code'), ['C1.2']);
    await captures(app, 'explorateur-petit-chaine');
    // The head of the unit column takes the lock onto its first unit.
    const teteUe = (await driver.findElements(By.css('#v-ref .tete-colonne')))[3];
    await driver.executeScript('arguments[0].focus()', teteUe);
    await driver.actions().sendKeys(Key.ENTER).perform();
    await driver.wait(async () => (await tetes(driver))[0] === "Unité d'enseignement 2", 5_000);
  } catch (e) {
    await app.capture('explorateur-petit-echec');
    throw e;
  } finally {
    await app.fermer();
  }
});
