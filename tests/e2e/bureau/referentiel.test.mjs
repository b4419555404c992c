import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, coffreQuand, creerEspace, lu, messageAffiche, onglet, semer } from './etablissement-outils.mjs';
import { debutAnnee } from '../outils/ecole-type.mjs';

// A teacher builds a referential from nothing, validates it, composes an assessment on it, changes
// the referential, validates again and moves the promotion to the new version: the first
// assessment still reads the version it was made on.

const maintenant = new Date();
const DATE_V1 = `${debutAnnee}-09-02`;
const V1 = `2 septembre ${debutAnnee}`;
const AUJOURDHUI = maintenant.toLocaleDateString('fr-FR', { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });
const promos = [{ id: 'p1', debut: debutAnnee, diplomeId: 'd0', liste: [] }];

const dansRef = (driver, css) => driver.findElement(By.css(`#v-ref ${css}`));
const xpathTexte = (t) => `normalize-space()=${JSON.stringify(t)}`;

async function volet(driver, cle) {
  await driver.executeScript('window.scrollTo(0, 0)');
  await (await dansRef(driver, `.volets button[data-volet="${cle}"]`)).click();
}

async function etape(driver, n) {
  await driver.executeScript('window.scrollTo(0, 0)');
  await (await dansRef(driver, `.etapes-constituer button[data-etape="${n}"]`)).click();
  await driver.wait(until.elementLocated(By.css(`#v-ref .etapes-constituer button[data-etape="${n}"][aria-current="step"]`)), 5_000);
}

async function choisirTexte(select, texte) {
  await select.getDriver().executeScript("arguments[0].scrollIntoView({ block: 'center' })", select);
  const option = await select.findElement(By.xpath(`.//option[${xpathTexte(texte)}]`));
  await option.click();
}

/** Types over what the field holds, key by key, as the teacher would after selecting it. */
async function remplacer(champ, texte) {
  await champ.getDriver().executeScript('arguments[0].focus(); arguments[0].select();', champ);
  await champ.sendKeys(texte);
}

/** "+ Nouveau" in "Définir", then the new row's fields. */
async function nouveau(driver, champs) {
  const avant = (await driver.findElements(By.css('#v-ref .panneau-definir .ligne[data-id]'))).length;
  await (await dansRef(driver, '.panneau-definir .nouveau')).click();
  await driver.wait(async () => (await driver.findElements(By.css('#v-ref .panneau-definir .ligne[data-id]'))).length === avant + 1, 5_000);
  const ligne = (await driver.findElements(By.css('#v-ref .panneau-definir .ligne[data-id]'))).at(-1);
  for (const [css, texte] of champs) await remplacer(await ligne.findElement(By.css(css)), texte);
}

async function sorte(driver, kind) {
  await driver.executeScript('window.scrollTo(0, 0)');
  await (await dansRef(driver, `.sortes button[data-kind="${kind}"]`)).click();
}

/** Adds a dictionary item from the add list, and waits until the list no longer offers it. */
async function ajouterAuReferentiel(driver, nom) {
  await choisirTexte(await dansRef(driver, '.ajouter-au-referentiel'), nom);
  await driver.wait(async () => !(await driver.findElements(By.xpath(`//section[@id="v-ref"]//select[contains(@class, "ajouter-au-referentiel")]//option[${xpathTexte(nom)}]`))).length, 5_000);
  await messageAffiche(driver, 'Ajouté au référentiel Diplôme.');
}

async function resume(driver, n, texte) {
  const css = `#v-ref .etapes-constituer button[data-etape="${n}"] .resume`;
  await driver.wait(async () => (await driver.findElement(By.css(css)).getText()) === texte, 5_000, `résumé de l'étape ${n} ≠ ${texte}`);
}

async function cours(driver, nom) {
  return driver.findElement(By.xpath(`//section[@id="v-ref"]//div[contains(@class, "grille-enseignements")]/div[@data-id][span[contains(@class, "nom") and ${xpathTexte(nom)}]]`));
}

async function cellule(driver, code, ec, sem) {
  return driver.findElement(By.xpath(`//section[@id="v-ref"]//button[contains(@class, "bascule") and starts-with(@title, ${JSON.stringify(`${code} · ${ec} · ${sem}`)})]`));
}

async function basculer(driver, code, ec, sem, attendu) {
  await cliquer(await cellule(driver, code, ec, sem));
  await driver.wait(async () => (await (await cellule(driver, code, ec, sem)).getAttribute('aria-pressed')) === String(attendu), 5_000);
}

async function badge(driver) {
  return (await dansRef(driver, '.barre-mention .badge-version')).getText();
}

/** The pane at both window sizes; in the small one, `css` is brought to the top when given. */
async function captures(app, nom, css) {
  const fenetre = app.driver.manage().window();
  await fenetre.setRect({ width: 1280, height: 800 });
  await attendre(300);
  await app.capture(`referentiel-${nom}-1280x800`);
  await fenetre.setRect({ width: 900, height: 600 });
  if (css) await app.driver.executeScript('document.querySelector(arguments[0])?.scrollIntoView({ block: "start" })', `#v-ref ${css}`);
  await attendre(300);
  await app.capture(`referentiel-${nom}-900x600`);
  await fenetre.setRect({ width: 1280, height: 800 });
}

/** A click on an element brought to the middle of the window, clear of the footer. */
async function cliquer(el) {
  await el.getDriver().executeScript("arguments[0].scrollIntoView({ block: 'center' })", el);
  await el.click();
}

const bouton = (driver, texte) => driver.wait(until.elementLocated(By.xpath(`//button[${xpathTexte(texte)}]`)), 10_000);
const champ = (driver, legende) => driver.findElement(By.xpath(`//fieldset[legend[starts-with(normalize-space(), "${legende}")]]`));

test('un référentiel construit à la main, validé, versionné : la première évaluation garde sa version', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  let phase = 'départ';
  try {
    await creerEspace(driver, 'référentiel à la main');
    await semer(app, { 'dnmade.promos': promos });
    await driver.manage().window().setRect({ width: 1280, height: 800 });

    // Explorer first, empty, with its ways into the editor.
    phase = 'Explorer first, empty, with its ways into the editor.';
    await onglet(driver, 't-ref');
    // An empty installation shows the welcome panel above the tabs once the screens are drawn: waited
    // for, so that its arrival does not move the buttons under a click.
    await driver.wait(until.elementLocated(By.css('section.accueil')), 10_000);
    await driver.wait(until.elementLocated(By.css('#v-ref .vide-explorateur')), 5_000);
    assert.match(await (await dansRef(driver, '.vide-explorateur')).getText(), /encore vide/);
    assert.equal(await (await dansRef(driver, '.badge-version')).getText(), 'Référentiel non validé');
    await captures(app, 'explorer-vide');

    // The dictionary: two units, three courses, a block, four competencies.
    phase = 'The dictionary: two units, three courses, a block, four competencies.';
    await (await dansRef(driver, '.aller-definir')).click();
    await nouveau(driver, [['.champ-code', 'UE 1'], ['.champ-nom', 'Ateliers']]);
    await nouveau(driver, [['.champ-code', 'UE 2'], ['.champ-nom', 'Culture']]);
    await sorte(driver, 'ecs');
    for (const nom of ['Outils numériques', 'Pratique du projet', 'Histoire des arts']) await nouveau(driver, [['.champ-nom', nom]]);
    await sorte(driver, 'blocs');
    await nouveau(driver, [['.champ-nom', 'Concevoir']]);
    await sorte(driver, 'competences');
    const competences = [
      ['C1.1', 'Utiliser les outils numériques'], ['C1.2', 'Conduire un projet'],
      ['C1.3', 'Situer une œuvre'], ['C1.4', 'Présenter son travail'],
    ];
    for (const [code, libelle] of competences) await nouveau(driver, [['.champ-code', code], ['.champ-libelle', libelle]]);
    // The filter keeps the caret: typing goes on in the same field.
    phase = 'The filter keeps the caret: typing goes on in the same field.';
    const filtre = await dansRef(driver, '.filtre-dico');
    await filtre.sendKeys('proj');
    await driver.wait(async () => (await driver.findElements(By.css('#v-ref .panneau-definir .ligne[data-id]'))).length === 1, 5_000);
    await filtre.sendKeys('et');
    assert.equal(await filtre.getAttribute('value'), 'projet');
    assert.equal(await (await dansRef(driver, '.panneau-definir .compte')).getText(), '1 / 4');
    await captures(app, 'definir');
    await remplacer(filtre, ' ');
    const donnees = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.data')?.dico?.competences?.[3]?.libelle === 'Présenter son travail'), 'dnmade.data');
    assert.deepEqual(donnees.dico.ues.map((u) => [u.code, u.nom]), [['UE 1', 'Ateliers'], ['UE 2', 'Culture']]);
    assert.deepEqual(donnees.dico.blocs.map((b) => [b.num, b.nom]), [['1', 'Concevoir']]);
    assert.deepEqual(donnees.refs.d0, { ues: [], ecs: [], blocs: [], competences: [] });

    // Step 1: both units retained.
    phase = 'Step 1: both units retained.';
    await volet(driver, 'constituer');
    for (const nom of ['Ateliers', 'Culture']) await ajouterAuReferentiel(driver, nom);
    await resume(driver, 1, '2 UE retenues');
    await captures(app, 'constituer-unites', '.panneau-unites');

    // Step 2: the courses, their unit, semesters and year-1 codes.
    phase = 'Step 2: the courses, their unit, semesters and year-1 codes.';
    await etape(driver, 2);
    for (const nom of ['Outils numériques', 'Pratique du projet', 'Histoire des arts']) await ajouterAuReferentiel(driver, nom);
    await choisirTexte(await (await cours(driver, 'Histoire des arts')).findElement(By.css('select.unite')), 'Culture');
    for (const [nom, code, sems] of [['Outils numériques', 'EC 1.1', ['S1', 'S2']], ['Pratique du projet', ' EC 1.2 ', ['S1']], ['Histoire des arts', 'EC 2.1', ['S2']]]) {
      await (await (await cours(driver, nom)).findElement(By.css('.code-annee[data-annee="1"]'))).sendKeys(code);
      for (const s of sems) {
        await (await (await cours(driver, nom)).findElement(By.css(`.sem[data-sem="${s}"]`))).click();
        await driver.wait(async () => (await (await (await cours(driver, nom)).findElement(By.css(`.sem[data-sem="${s}"]`))).getAttribute('aria-pressed')) === 'true', 5_000);
      }
    }
    await captures(app, 'constituer-enseignements', '.panneau-enseignements');

    // Step 3: the block, the competencies in it, their links in S1 and S2.
    phase = 'Step 3: the block, the competencies in it, their links in S1 and S2.';
    await etape(driver, 3);
    await choisirTexte(await dansRef(driver, '.ajout-bloc select'), 'Bloc 1 · Concevoir');
    await messageAffiche(driver, 'Bloc ajouté au référentiel.');
    for (const [code, libelle] of competences) {
      await choisirTexte(await dansRef(driver, '.ajout-competence select'), `${code} · ${libelle}`);
      await driver.wait(until.elementLocated(By.xpath(`//section[@id="v-ref"]//tr[contains(@class, "competence")]//strong[${xpathTexte(code)}]`)), 5_000);
    }
    assert.match(await (await dansRef(driver, '.bande')).getText(), /^Bloc 1 · Concevoir\s+4 compétences/);
    for (const [code, ec, sem] of [
      ['C1.1', 'Outils numériques', 'S1'], ['C1.2', 'Pratique du projet', 'S1'], ['C1.3', 'Histoire des arts', 'S2'],
      ['C1.4', 'Outils numériques', 'S2'], ['C1.4', 'Pratique du projet', 'S1'],
    ]) await basculer(driver, code, ec, sem, true);
    await resume(driver, 3, '4 / 4 compétences planifiées');
    await captures(app, 'constituer-planification', '.panneau-planification');

    // Step 4: the first version, dated at the start of the school year; the promotion follows it.
    phase = 'Step 4: the first version, dated at the start of the school year; the promotion follows it.';
    await etape(driver, 4);
    assert.equal(await badge(driver), 'Jamais validé — brouillon');
    await driver.executeScript(
      "const c = document.querySelector('#v-ref .date-version'); c.value = arguments[0].split('-').reverse().join('/'); c.dispatchEvent(new Event('change', { bubbles: true }));",
      DATE_V1,
    );
    await (await dansRef(driver, '.note-version')).sendKeys('Première version');
    await cliquer(await dansRef(driver, '.valider-version'));
    await messageAffiche(driver, `Référentiel validé — version du ${V1}, appliquée aux promotions de cette mention.`);
    assert.equal(await badge(driver), `À jour · version du ${V1}`);
    const v1 = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.data')?.valide?.d0), 'dnmade.data').valide.d0;

    // An assessment composed on it, in S1.
    phase = 'An assessment composed on it, in S1.';
    await onglet(driver, 't-saved');
    const nouvelle = await driver.findElements(By.xpath('//button[normalize-space()="+ Nouvelle évaluation"]'));
    if (nouvelle.length) await nouvelle[0].click();
    await driver.wait(until.elementLocated(By.css('.titre-fiche')), 10_000).then((t) => t.sendKeys('Carnet de bord'));
    await cliquer(await (await champ(driver, 'Promotions')).findElement(By.css('button.puce')));
    await cliquer(await (await champ(driver, 'Semestre')).findElement(By.xpath('.//button[normalize-space()="S1"]')));
    await cliquer(await bouton(driver, 'Choisir les compétences →'));
    for (const c of ['C1.1', 'C1.2']) await cliquer(await driver.findElement(By.css(`input[aria-label="Évaluer ${c}"]`)));
    await cliquer(await bouton(driver, 'Formuler et lier →'));
    await cliquer(await bouton(driver, "Enregistrer l'évaluation"));
    const premiere = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.fiches')?.length === 1), 'dnmade.fiches')[0];
    assert.equal(premiere.refV, v1);
    assert.deepEqual(premiere.items.map((i) => [i.code, i.ecs]), [['C1.1', ['EC 1.1']], ['C1.2', ['EC 1.2']]]);

    // The referential changes: C1.1 moves to another course, C1.2 leaves it.
    phase = 'The referential changes: C1.1 moves to another course, C1.2 leaves it.';
    await onglet(driver, 't-ref');
    await volet(driver, 'constituer');
    await etape(driver, 3);
    await basculer(driver, 'C1.1', 'Outils numériques', 'S1', false);
    await basculer(driver, 'C1.1', 'Pratique du projet', 'S1', true);
    const retirer = () => driver.findElement(By.xpath('//section[@id="v-ref"]//button[@title="Retirer C1.2 du référentiel"]'));
    await (await retirer()).click();
    await (await retirer()).click();
    assert.equal(await (await retirer()).getText(), 'Confirmer', 'un double clic ne retire rien');
    await attendre(550);
    await (await retirer()).click();
    await messageAffiche(driver, 'Compétence retirée du référentiel.');
    assert.equal(await badge(driver), `Modifié depuis la version du ${V1}`);
    await resume(driver, 4, `modifié depuis le ${V1}`);

    // The second version, applied to the current promotion.
    phase = 'The second version, applied to the current promotion.';
    await etape(driver, 4);
    await cliquer(await dansRef(driver, '.valider-version'));
    const dialogue = await driver.wait(until.elementLocated(By.css('.dialogue-version')), 5_000);
    assert.equal(await dialogue.findElement(By.css('h2')).getText(), `Version du ${AUJOURDHUI} validée`);
    assert.equal(await dialogue.findElement(By.css('.version-actuelle')).getText(), `actuellement : version du ${V1}`);
    assert.equal(await dialogue.findElement(By.css('input[type="checkbox"]')).isSelected(), true);
    await captures(app, 'dialogue-version');
    await dialogue.findElement(By.css('.appliquer')).click();
    await messageAffiche(driver, `Version du ${AUJOURDHUI} appliquée à 1 promotion.`);
    const apres = await coffreQuand(app, (e) => lu(e, 'dnmade.promos')?.[0]?.refV && lu(e, 'dnmade.promos')[0].refV !== v1);
    const v2 = lu(apres, 'dnmade.data').valide.d0;
    assert.equal(lu(apres, 'dnmade.promos')[0].refV, v2);
    assert.equal(lu(apres, 'dnmade.fiches')[0].refV, v1);
    assert.match(await (await dansRef(driver, `.version[data-version="${v1}"] .usage`)).getText(), /^Utilisée par aucune promotion · 1 évaluation$/);
    assert.equal((await driver.findElements(By.css(`#v-ref .version[data-version="${v1}"] .supprimer[data-arme^="version:"]`))).length, 0);
    await captures(app, 'constituer-validation', '.panneau-validation');

    // The first assessment still reads its own version: C1.2 is there, C1.1 on its first course.
    phase = 'The first assessment still reads its own version: C1.2 is there, C1.1 on its first course.';
    await onglet(driver, 't-saved');
    const retour = await driver.findElements(By.xpath('//button[normalize-space()="← Mes évaluations"]'));
    if (retour.length && (await retour[0].isDisplayed())) await retour[0].click();
    await (await driver.wait(until.elementLocated(By.xpath('//tr[contains(@class, "rangee")]/td[normalize-space()="Carnet de bord"]')), 10_000)).click();
    await driver.wait(until.elementTextContains(driver.findElement(By.css('.etat-fiche')), `, version du ${V1}`), 5_000);
    assert.match(await driver.findElement(By.css('.etat-fiche')).getText(), / · référentiel Diplôme, version du /);
    await driver.findElement(By.xpath('//ol[contains(@class, "barre-etapes")]//button[contains(., "Compétences")]')).click();
    assert.match(await driver.findElement(By.css('.barre-etapes')).getText(), /2 retenues sur 3 au S1/);
    await driver.wait(until.elementLocated(By.xpath('//li[contains(@class, "competence")][.//b[normalize-space()="C1.2"]]//span[normalize-space()="Conduire un projet"]')), 5_000);
    const brouillon = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.draft')?.titre === 'Carnet de bord'), 'dnmade.draft');
    assert.deepEqual(brouillon.items.map((i) => [i.code, i.ecs]), [['C1.1', ['EC 1.1']], ['C1.2', ['EC 1.2']]]);
  } catch (e) {
    await app.capture('referentiel-echec').catch(() => {});
    e.message = `${phase} : ${e.message}`;
    throw e;
  } finally {
    await app.fermer();
  }
});
