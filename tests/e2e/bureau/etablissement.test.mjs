import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { verifierLisibilite } from '../outils/lisibilite.mjs';
import {
  ajouterEnseignants, choisir, coffreQuand, creerEspace, deverrouiller, lu, masquerAccueil, messageAffiche, onglet, raisonDuChamp, sansDebordement, semer, taperIci, volet,
} from './etablissement-outils.mjs';

const MOT_DE_PASSE = 'établissement 2026';
const TOUS_SEMESTRES = ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'];

// A school with one mention, one course taught in year 1 and one in year 2, and a draft that uses a deliverable.
const ecole = {
  diplomes: [{ id: 'd0', nom: 'DN MADE', mention: 'Objet', code: '' }],
  activeDiplome: 'd0',
  dico: {
    ues: [{ id: 'u1', nom: 'UE Ateliers', code: 'UE 3', couleur: '#79A9D3' }],
    ecs: [{ id: 'e1', nom: 'Outils numériques', couleur: '#F0BB39' }, { id: 'e2', nom: 'Stage', couleur: '#D394B5' }],
    blocs: [],
    competences: [],
  },
  refs: {
    d0: {
      ues: [{ id: 'u1', sems: TOUS_SEMESTRES }],
      ecs: [
        { id: 'e1', ueId: 'u1', sems: ['S1', 'S2'], ects: '', codes: { 1: 'EC 2.3' } },
        { id: 'e2', ueId: 'u1', sems: ['S4'], ects: '', codes: { 2: 'NE' } },
      ],
      blocs: [],
      competences: [],
    },
  },
  niveaux: [],
  blocTint: '#D1F1DA',
  livrables: [{ nom: 'Carnet de projet', type: '' }, { nom: 'Diaporama', type: 'Oral' }],
  enseignants: [],
  ecv2: true,
  nvv2: true,
};

async function optionParTexte(select, texte) {
  for (const o of await select.findElements(By.css('option'))) if ((await o.getText()) === texte) return o.click();
  assert.fail(`pas d'option « ${texte} »`);
}

test('une école décrite dans Mon établissement se retrouve entière dans le coffre après un redémarrage', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  let relance;
  try {
    await creerEspace(driver, MOT_DE_PASSE);
    await semer(app, {
      'dnmade.data': ecole,
      'dnmade.modules': { eleves: true },
      'dnmade.draft': { id: 'brouill', livrables: ['Diaporama', 'Carnet de projet'] },
    });
    await onglet(driver, 't-org');
    await driver.wait(until.elementLocated(By.css('#v-org .panneau-diplome')), 5_000);

    // A mention copied from the diploma's last one, then a new diploma whose name is typed key by key.
    await driver.findElement(By.css('.ajouter-mention')).click();
    await messageAffiche(driver, 'Mention ajoutée à DN MADE — référentiel recopié');
    await taperIci(driver, 'Espace');
    await driver.findElement(By.css('.nouveau-diplome')).click();
    await messageAffiche(driver, 'Diplôme ajouté — son référentiel est vide');
    const nomNouveau = (await driver.findElements(By.css('.nom-diplome')))[1];
    await nomNouveau.clear();
    await nomNouveau.sendKeys('BTS Design');

    // Two teachers; the first is the user.
    await ajouterEnseignants(driver, [['Ana', 'Ruiz'], ['Paul', 'Roy']]);
    await driver.findElement(By.css('.panneau-enseignants .ligne[data-enseignant] .moi')).click();
    await messageAffiche(driver, 'Répartition de service de Ana Ruiz prise en compte.');

    // A promotion of the first mention, starting this school year, with two pasted students.
    await volet(driver, 'promos');
    await driver.findElement(By.css('.panneau-promos .ajouter')).click();
    await choisir(driver.findElement(By.css('.diplome-promo')), 'd0');
    await driver.findElement(By.css('.ouvrir-eleves')).click();
    const collage = await driver.findElement(By.css('.nouveaux-eleves'));
    await driver.executeScript("arguments[0].value = 'Léa\\tDe La Tour\\nJean  Dupont\\n'", collage);
    await driver.findElement(By.css('.ajouter-eleves')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.eleves .ligne[data-eleve]'))).length === 2, 5_000);
    assert.equal(await driver.findElement(By.css('.ouvrir-eleves')).getText(), '2 élèves ▴');

    // The year-1 course of that promotion goes to Ana for the current school year.
    await volet(driver, 'affect');
    await optionParTexte(await driver.findElement(By.css('li.cours[data-ec="e1"] select.ajouter-enseignant')), 'Ana Ruiz');
    await driver.wait(until.elementLocated(By.css('li.cours[data-ec="e1"] .pilule')), 5_000);
    assert.match(await driver.findElement(By.css('.detail-promo .resume')).getText(), /· 1 EC · tous attribués$/);
    assert.equal((await driver.findElements(By.css('li.cours'))).length, 1, 'seul le cours codé en année 1');

    // The deliverable used by the draft goes in two clicks.
    await volet(driver, 'livrables');
    const supprimer = driver.findElement(By.css('.panneau-livrables .ligne[data-livrable="1"] .supprimer'));
    await supprimer.click();
    assert.equal(await supprimer.getText(), 'Confirmer');
    // A confirming click right after the arming one is ignored.
    await driver.sleep(550);
    await supprimer.click();
    await driver.wait(async () => (await driver.findElements(By.css('.panneau-livrables .ligne[data-livrable]'))).length === 1, 5_000);

    const avant = await coffreQuand(app, (e) => lu(e, 'dnmade.data')?.livrables?.length === 1);
    const data = lu(avant, 'dnmade.data');
    const [objet, espace, bts] = data.diplomes;
    assert.deepEqual([objet.id, espace.nom, espace.mention, bts.nom, bts.duree], ['d0', 'DN MADE', 'Espace', 'BTS Design', 3]);
    assert.deepEqual(data.refs[espace.id], data.refs.d0);
    assert.deepEqual(data.refs[bts.id], { ues: [], ecs: [], blocs: [], competences: [] });
    assert.equal(data.activeDiplome, bts.id);
    const [ana, paul] = data.enseignants;
    assert.deepEqual([ana.nom, paul.nom, data.moi], ['Ana Ruiz', 'Paul Roy', ana.id]);
    const [promo] = lu(avant, 'dnmade.promos');
    const as = `${promo.debut}-${promo.debut + 1}`;
    assert.equal(promo.nom, `DNO-${promo.debut}-${promo.debut + 3}`);
    assert.deepEqual(promo.liste.map((s) => [s.prenom, s.nomFam, s.nom]), [['Léa', 'De La Tour', 'Léa De La Tour'], ['Jean', 'Dupont', 'Jean Dupont']]);
    assert.deepEqual(data.affectH[as][promo.id], { e1: [ana.id] });
    assert.deepEqual(data.livrables, [{ nom: 'Carnet de projet', type: '' }]);
    assert.deepEqual(lu(avant, 'dnmade.draft').livrables, ['Carnet de projet']);

    await app.fermer({ garderDonnees: true });
    relance = await ouvrirOrvel({ donnees: app.donnees });
    await deverrouiller(relance.driver, MOT_DE_PASSE);
    const apres = await coffreQuand(relance);
    for (const cle of ['dnmade.data', 'dnmade.promos', 'dnmade.draft']) assert.deepEqual(lu(apres, cle), lu(avant, cle), cle);

    // The students come back with their ids, and the pane shows them.
    await onglet(relance.driver, 't-org');
    await volet(relance.driver, 'promos');
    await relance.driver.findElement(By.css('.ouvrir-eleves')).click();
    const ids = await relance.driver.findElements(By.css('.eleves .ligne[data-eleve]'));
    assert.deepEqual(await Promise.all(ids.map((l) => l.getAttribute('data-eleve'))), promo.liste.map((s) => s.id));
  } finally {
    await (relance ?? app).fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
});

const LONG = 'Hippolyte-' + 'Ä'.repeat(197);
const debutCourant = () => {
  const d = new Date();
  return d.getMonth() >= 8 ? d.getFullYear() : d.getFullYear() - 1;
};

test('Mon établissement refuse ce qui ne se voit pas ou dépasse, signale les doublons, et ne s’élargit jamais', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    // The identity typed at creation is Léa Martin; a teacher and a student bear a 207-character name.
    await creerEspace(driver, MOT_DE_PASSE);
    const y = debutCourant();
    await semer(app, {
      'dnmade.data': { ...ecole, enseignants: [{ id: 't1', prenom: 'Paul', nomFam: LONG, nom: 'Paul ' + LONG, discipline: '' }] },
      'dnmade.modules': { eleves: true },
      'dnmade.promos': [{ id: 'p1', nom: '', debut: y, diplomeId: 'd0', eleves: '', liste: [{ id: 's1', prenom: 'Zoé', nomFam: LONG, nom: 'Zoé ' + LONG }] }],
    });
    await onglet(driver, 't-org');
    await driver.wait(until.elementLocated(By.css('#v-org .panneau-diplome')), 5_000);
    await sansDebordement(driver, 'Diplômes et mentions');

    // A rename shows at once in the referential settings; a code longer than 10 characters is refused.
    const nomDiplome = driver.findElement(By.css('.nom-diplome'));
    await driver.executeScript('arguments[0].select()', nomDiplome);
    await nomDiplome.sendKeys('BTS Design');
    assert.equal(await driver.findElement(By.css('.panneau-reglages-referentiel .mention-active')).getText(), 'BTS Design mention Objet');
    const code = driver.findElement(By.css('.grille-diplome input.code'));
    await code.sendKeys('ABCDEFGHIJK');
    assert.equal(await raisonDuChamp(code), "10 caractères au plus (ici 11) : le texte n'est pas enregistré tant qu'il dépasse.");
    await coffreQuand(app, (e) => lu(e, 'dnmade.data')?.diplomes?.[0]?.nom === 'BTS Design');
    // Typed key by key, the code kept is the last one that fitted.
    assert.equal(lu(await coffreQuand(app), 'dnmade.data').diplomes[0].code, 'ABCDEFGHIJ');

    // The user is proposed, never added unasked; once added, the proposal goes.
    await volet(driver, 'enseignants');
    await sansDebordement(driver, 'Enseignants');
    assert.equal((await driver.findElements(By.css('.ligne[data-enseignant]'))).length, 1);
    const proposition = driver.findElement(By.css('.proposition-moi'));
    assert.match(await proposition.getText(), /^Vous êtes Léa Martin : vous ajouter aux enseignants \?/);
    await proposition.findElement(By.css('.ajouter-moi')).click();
    await messageAffiche(driver, "Léa Martin ajouté aux enseignants, coché « C'est moi ».");
    assert.equal((await driver.findElements(By.css('.proposition-moi'))).length, 0);
    assert.equal(await driver.findElement(By.css('.ligne[data-enseignant]:last-of-type .moi')).isSelected(), true);

    // A name of zero-width spaces is refused; the same name twice is pointed out on both rows.
    await driver.findElement(By.css('.panneau-enseignants .ajouter')).click();
    await taperIci(driver, '\u200b\u200b');
    const prenom = await driver.switchTo().activeElement();
    assert.match(await raisonDuChamp(prenom), /que des espaces ou des caractères invisibles/);
    await driver.executeScript('arguments[0].select()', prenom);
    await prenom.sendKeys('léa');
    const ligneNouvelle = (await driver.findElements(By.css('.ligne[data-enseignant]'))).at(-1);
    await ligneNouvelle.findElement(By.css('.nom-famille')).sendKeys(' MARTIN');
    await driver.wait(async () => (await driver.findElements(By.css('.panneau-enseignants .doublon'))).length === 2, 5_000, 'enseignants en double non signalés');
    const data = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.data')?.enseignants?.length === 3 && lu(e, 'dnmade.data').enseignants[2].nomFam === ' MARTIN'), 'dnmade.data');
    assert.equal(data.enseignants[2].prenom, 'léa');

    // Pasted students: a title line, an invisible line and a name already there are left out and said so.
    await volet(driver, 'promos');
    await driver.findElement(By.css('.ouvrir-eleves')).click();
    await sansDebordement(driver, 'Promotions, élèves ouverts');
    const collage = await driver.findElement(By.css('.nouveaux-eleves'));
    await driver.executeScript("arguments[0].value = 'NOM;Prénom\\nJean Roy\\n\\u200b\\u200b\\njean  ROY'", collage);
    await driver.findElement(By.css('.ajouter-eleves')).click();
    const bilan = await driver.wait(until.elementLocated(By.css('.retour-promo')), 5_000, 'aucun bilan du collage').getText();
    assert.equal(bilan, '1 élève ajouté. Première ligne « NOM;Prénom » lue comme des titres de colonnes : non ajoutée. ' +
      '1 ligne sans nom visible ignorée. Déjà dans la promotion, non ajouté : jean ROY. « Ajouter » de nouveau les ajoute quand même (homonymes).');
    assert.equal(await driver.findElement(By.css('.nouveaux-eleves')).getAttribute('value'), 'jean  ROY');
    await driver.findElement(By.css('.ajouter-eleves')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.eleves .doublon'))).length === 2, 5_000, 'élèves en double non signalés');
    const eleves = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.promos')?.[0]?.liste?.length === 3), 'dnmade.promos')[0].liste;
    assert.deepEqual(eleves.map((s) => s.nom), ['Zoé ' + LONG, 'Jean Roy', 'jean ROY']);

    // New promotions take the free years before this one; an impossible start year is refused.
    for (let i = 0; i < 3; i++) await driver.findElement(By.css('.panneau-promos .ajouter')).click();
    const noms = await Promise.all((await driver.findElements(By.css('.nom-promo'))).map((n) => n.getText()));
    assert.deepEqual(noms, [0, 1, 2, 3].map((k) => `ABCDEFGHIJ-${y - k}-${y - k + 3}`));
    const debut = (await driver.findElements(By.css('input.debut')))[3];
    await debut.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await debut.sendKeys('99999', Key.TAB);
    assert.equal(await driver.wait(until.elementLocated(By.css('.retour-promo.erreur')), 5_000, 'année refusée sans raison').getText(), "L'année de début est une année entre 2000 et 2100.");
    const promos = lu(await coffreQuand(app, (e) => lu(e, 'dnmade.promos')?.length === 4), 'dnmade.promos');
    assert.deepEqual(promos.map((p) => p.debut), [y, y - 1, y - 2, y - 3]);

    await volet(driver, 'affect');
    await sansDebordement(driver, 'Répartition de service');
  } catch (e) {
    await app.capture('etablissement-saisies-echec');
    throw e;
  } finally {
    await app.fermer();
  }
});

const TAILLES = [[1280, 800], [900, 600]];

test('chaque volet de Mon établissement se lit à 1280 × 800 et à 900 × 600, même avec des noms de 207 caractères', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  const defauts = [];
  try {
    await creerEspace(driver, MOT_DE_PASSE);
    const y = debutCourant();
    await semer(app, {
      'dnmade.data': {
        ...ecole,
        diplomes: [{ id: 'd0', nom: 'DN MADE', mention: 'Objet', code: '' }, { id: 'd1', nom: LONG, mention: LONG, code: 'LONGUEUR10', duree: 5 }],
        refs: { ...ecole.refs, d1: ecole.refs.d0 },
        niveaux: [{ annee: 1, code: '', label: LONG }, { annee: 2, code: 'DNO-2', label: 'Guidé' }],
        etab: { nom: LONG, uai: '0000000A', ville: LONG, academie: 'Lyon' },
        enseignants: [{ id: 't1', prenom: 'Paul', nomFam: LONG, nom: 'Paul ' + LONG, discipline: '' }, { id: 't2', prenom: 'Ana', nomFam: 'Ruiz', nom: 'Ana Ruiz', discipline: '' }],
        affectH: { [`${y}-${y + 1}`]: { p1: { e1: ['t1', 't2'] } } },
        livrables: [{ nom: LONG, type: LONG }, { nom: 'Diaporama', type: 'Oral' }],
      },
      'dnmade.modules': { eleves: true },
      'dnmade.promos': [
        { id: 'p1', nom: '', debut: y, diplomeId: 'd0', eleves: '', liste: [{ id: 's1', prenom: 'Zoé', nomFam: LONG, nom: 'Zoé ' + LONG }, { id: 's2', prenom: 'Jean', nomFam: 'Roy', nom: 'Jean Roy' }] },
        { id: 'p2', nom: '', debut: y - 1, diplomeId: 'd1', eleves: '', liste: [] },
      ],
    });
    await onglet(driver, 't-org');
    await driver.wait(until.elementLocated(By.css('#v-org .panneau-diplome')), 5_000);
    await masquerAccueil(driver);
    for (const [width, height] of TAILLES) {
      await driver.manage().window().setRect({ width, height });
      for (const cle of ['etab', 'diplome', 'enseignants', 'promos', 'affect', 'livrables']) {
        await volet(driver, cle);
        if (cle === 'promos' && (await driver.findElements(By.css('.eleves'))).length === 0) await driver.findElement(By.css('.ouvrir-eleves')).click();
        await sansDebordement(driver, `${cle} à ${width} × ${height}`).catch((e) => defauts.push(e.message));
        await verifierLisibilite(driver, `etablissement-${cle}`).catch((e) => defauts.push(e.message));
        // The end of a long pane, to be looked at too.
        await driver.executeScript('window.scrollTo(0, document.documentElement.scrollHeight)');
        await app.capture(`etablissement-${cle}-${width}x${height}-fin`);
      }
    }
    assert.deepEqual(defauts, []);
  } finally {
    await app.fermer();
  }
});
