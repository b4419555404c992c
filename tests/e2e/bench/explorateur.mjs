// The explorer on a referential far larger than the built-in one, in the real window: the time for a
// filter change to repaint the wheel, and for a pivot change to repaint the chain, each measured from
// the gesture to the next frame drawn.
import { ouvrirOrvel, By, until } from '../outils/bureau.mjs';
import { ecolePour, referentielGenere } from '../outils/referentiel.mjs';
import { creerEspace, onglet, semer } from '../bureau/etablissement-outils.mjs';

const tours = Number(process.env.TOURS ?? 9);
// No bound is set on a referential's size but its six semesters: ten times the built-in one's links.
const taille = { ues: 12, coursParUe: 8, blocs: 16, compsParBloc: 10, liens: 12 };
const ref = referentielGenere(taille);
const nLiens = ref.competences.reduce((n, k) => n + k.ecs.length, 0);
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Runs the gesture (the page allows no eval: it is pasted in), then waits for the frame that shows its result.
const chronometre = (geste) => `
  const args = [...arguments].slice(0, -1), fini = arguments[arguments.length - 1];
  const t0 = performance.now();
  ${geste}
  const script = performance.now() - t0;
  requestAnimationFrame(() => setTimeout(() => fini({ script, image: performance.now() - t0 }), 0));`;

const app = await ouvrirOrvel({ executable: process.env.ORVEL_EXECUTABLE });
const { driver } = app;
try {
  await creerEspace(driver, 'banc explorateur');
  await semer(app, { 'dnmade.data': ecolePour(ref), 'dnmade.promos': [], 'dnmade.fiches': [] });
  await onglet(driver, 't-ref');
  await driver.wait(until.elementLocated(By.css('#v-ref .roue .segment.anneau-0')), 15_000);
  const dessin = await driver.executeScript('return document.querySelectorAll("#v-ref .roue .segment").length + Number(document.querySelector("#v-ref canvas.roue-points").dataset.points)');

  // The wheel: each block in turn, then back to every element.
  const filtre = `
    const choix = document.querySelector('#v-ref .tuile-filtre[data-kind="bloc"] select');
    choix.value = args[0];
    choix.dispatchEvent(new Event('change', { bubbles: true }));`;
  const roue = [];
  for (let i = 0; i < tours; i++) {
    roue.push(await driver.executeAsyncScript(chronometre(filtre), String(1 + (i % taille.blocs))));
    roue.push(await driver.executeAsyncScript(chronometre(filtre), ''));
  }
  // What the competencies' dots cost: the same filter changes with the dots left out of the drawing.
  const feuille = (texte) => driver.executeScript('const s = new CSSStyleSheet(); s.replaceSync(arguments[0]); document.adoptedStyleSheets = arguments[0] ? [s] : [];', texte);
  await feuille('#v-ref .roue-points, #v-ref .roue .point { display: none; }');
  const sansPoints = [];
  for (let i = 0; i < tours; i++) {
    sansPoints.push(await driver.executeAsyncScript(chronometre(filtre), String(1 + (i % taille.blocs))));
    sansPoints.push(await driver.executeAsyncScript(chronometre(filtre), ''));
  }
  await feuille('');
  // Shown again, the canvas takes back its size at the next frame.
  await driver.executeAsyncScript('requestAnimationFrame(() => setTimeout(arguments[0], 0))');
  // The floor of a filter change once the dots lie on a canvas of their own: the engine shown a new
  // bitmap of them (the canvas copied onto itself), nothing else changed and nothing drawn by script.
  const basculer = (selecteur, propriete, valeur) => chronometre(`const n = document.querySelector('${selecteur}'); n.style.${propriete} = n.style.${propriete} ? '' : '${valeur}';`);
  const recopier = chronometre(`
    const toile = document.querySelector('#v-ref canvas.roue-points'), g = toile.getContext('2d');
    g.save(); g.setTransform(1, 0, 0, 1, 0, 0); g.globalCompositeOperation = 'copy'; g.drawImage(toile, 0, 0); g.restore();`);
  const seulsPoints = [];
  for (let i = 0; i < tours * 2; i++) seulsPoints.push(await driver.executeAsyncScript(recopier));
  const ok = await driver.executeScript('return !!document.querySelector("#v-ref .roue .segment") && !document.querySelector("#v-ref .tuile-filtre.active")');
  if (!ok) throw new Error('la roue ne s’est pas redessinée sans filtre');

  // The chain: the pivot moves from competency to competency, then onto a semester and back.
  await driver.findElement(By.css('#v-ref .choix-vue button[data-vue="chain"]')).click();
  await driver.wait(until.elementLocated(By.css('#v-ref .noeud-chaine:not(.cachee)[data-noeud^="1:"]')), 15_000);
  const pivot = `
    const noeuds = [...document.querySelectorAll('#v-ref .noeud-chaine:not(.cachee)[data-noeud^="' + args[0] + ':"]')];
    noeuds[args[1] % noeuds.length].dispatchEvent(new MouseEvent('click', { bubbles: true }));`;
  const chaine = [];
  const longueurs = [];
  const mesurerLongueur = async () => longueurs.push(await driver.executeScript('return document.documentElement.scrollHeight'));
  for (let i = 0; i < tours; i++) {
    chaine.push(await driver.executeAsyncScript(chronometre(pivot), '1', i));
    await mesurerLongueur();
    chaine.push(await driver.executeAsyncScript(chronometre(pivot), '0', i * 3));
    await mesurerLongueur();
  }
  // What the page's change of length costs a pivot: the same pivots with the page held longer than
  // either map, interleaved with plain ones so that a loaded machine weighs on both alike.
  const tenir = async (longueur) => {
    await feuille(longueur ? `#v-ref .defile-chaine { min-height: ${longueur}px; }` : '');
    await driver.executeAsyncScript('requestAnimationFrame(() => setTimeout(arguments[0], 0))');
  };
  const tenue = [];
  const libre = [];
  // Which goes first alternates too, so that neither series always follows the change of sheet.
  for (let i = 0; i < tours; i++) {
    for (const tenu of i % 2 ? [false, true] : [true, false]) {
      await tenir(tenu ? Math.max(...longueurs) : 0);
      const serie = tenu ? tenue : libre;
      serie.push(await driver.executeAsyncScript(chronometre(pivot), '1', i + 1));
      serie.push(await driver.executeAsyncScript(chronometre(pivot), '0', i * 3 + 1));
    }
  }
  await tenir(0);
  // From a competency to the next through the locked column, as the keyboard does: the map keeps its length.
  const suivante = `
    const choix = document.querySelector('#v-ref .selecteur-pivot');
    for (const key of ['ArrowDown', 'Enter']) choix.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));`;
  const voisine = [];
  for (let i = 0; i < tours * 2; i++) {
    voisine.push(await driver.executeAsyncScript(chronometre(suivante)));
    await mesurerLongueur();
  }
  const noeuds = await driver.executeScript('return document.querySelectorAll("#v-ref .noeud-chaine:not(.cachee)").length');
  // The floors, timed the same way on the same page: a gesture that changes nothing; the view's area
  // painted again, nothing else changed; and the page made 17 pixels longer then shorter, which the
  // web view pays with the whole page painted again.
  const plancher = [];
  for (let i = 0; i < tours; i++) plancher.push(await driver.executeAsyncScript(chronometre('document.body.dispatchEvent(new MouseEvent("click", { bubbles: true }));')));
  const surface = [];
  for (let i = 0; i < tours * 2; i++) surface.push(await driver.executeAsyncScript(basculer('#v-ref .vue-explorateur', 'backgroundColor', '#fbfbfb')));
  const longueur = [];
  for (let i = 0; i < tours * 2; i++) longueur.push(await driver.executeAsyncScript(basculer('#v-ref .acces-editeur', 'paddingBottom', '17px')));
  // What a pivot change cannot go below: the chain's own area painted again, nothing else changed.
  const aireChaine = [];
  for (let i = 0; i < tours * 2; i++) aireChaine.push(await driver.executeAsyncScript(basculer('#v-ref .defile-chaine', 'backgroundColor', '#fbfbfb')));
  // What a pivot between a semester and a competency cannot go below: the page made as long as a
  // semester's map then as short as a competency's, nothing else changed.
  const ecartLongueur = Math.max(...longueurs) - Math.min(...longueurs);
  const longueurPivot = [];
  for (let i = 0; i < tours * 2; i++) longueurPivot.push(await driver.executeAsyncScript(basculer('#v-ref .acces-editeur', 'paddingBottom', `${ecartLongueur}px`)));

  const charge = (await import('node:os')).loadavg()[0].toFixed(1);
  console.log(`référentiel de ${ref.competences.length} compétences, ${ref.familles.length} EC, ${taille.ues} UE, ${nLiens} liens (roue : ${dessin} segments et points)`);
  const dire = (v) => `${mediane(v.map((m) => m.image)).toFixed(1)} ms (dont script ${mediane(v.map((m) => m.script)).toFixed(1)} ms ; max ${Math.max(...v.map((m) => m.image)).toFixed(1)} ms, ${v.length} mesures, objectif < 50 ms)`;
  console.log(`roue : changement de filtre jusqu'à l'image ${dire(roue)}`);
  const un = (v, k) => v.filter((_, i) => i % 2 === k);
  console.log(`  dont vers un bloc ${dire(un(roue, 0))}\n  dont vers tous les éléments ${dire(un(roue, 1))}`);
  console.log(`  plancher : les mêmes changements, les points des compétences masqués ${dire(sansPoints)}`);
  console.log(`  plancher : le dessin des points recopié sur lui-même, sans autre changement ${dire(seulsPoints)}`);
  // Measured in the same run, this ratio holds up better than the times on a loaded machine.
  const rapport = mediane(roue.map((m) => m.image)) / mediane(sansPoints.map((m) => m.image));
  console.log(`  rapport changement de filtre ÷ mêmes changements points masqués : ${rapport.toFixed(2)}`);
  console.log(`chaîne : changement de pivot jusqu'à l'image ${dire(chaine)}, ${noeuds} cases au dernier`);
  console.log(`  dont vers un semestre ${dire(un(chaine, 0))}\n  dont vers une compétence ${dire(un(chaine, 1))}`);
  console.log(`  plancher : les mêmes changements de pivot, la page tenue à une longueur constante ${dire(tenue)}`);
  console.log(`    dont vers un semestre ${dire(un(tenue, 0))}\n    dont vers une compétence ${dire(un(tenue, 1))}`);
  const rapportTenue = mediane(tenue.map((m) => m.image)) / mediane(libre.map((m) => m.image));
  console.log(`    rapport tenue ÷ mêmes changements, la page libre, mesurés en alternance (${dire(libre)}) : ${rapportTenue.toFixed(2)}`);
  console.log(`chaîne : d'une compétence à la suivante par la colonne verrouillée ${dire(voisine)}`);
  console.log(`plancher : un geste sans effet jusqu'à l'image ${dire(plancher)}`);
  console.log(`plancher : la surface de la vue repeinte sans autre changement ${dire(surface)}`);
  console.log(`plancher : la page allongée puis raccourcie de 17 px ${dire(longueur)}`);
  console.log(`plancher : l'aire de la chaîne repeinte sans autre changement ${dire(aireChaine)}`);
  console.log(`plancher : la page allongée puis raccourcie de ${ecartLongueur} px, comme d'une compétence à un semestre et retour ${dire(longueurPivot)}`);
  console.log(`longueur de la page après chaque changement de pivot : ${longueurs.join(' ')} px`);
  console.log(`(web view ; charge de la machine ${charge})`);
} finally {
  await app.fermer();
}
process.exit(0);
