import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, ecran, remplirEtValider } from '../outils/ecrans-coffre.mjs';


async function attendreApplication(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 15_000);
}

/** The school record as the vault holds it, once the autosave has carried it there. */
async function dataDuCoffre(app) {
  for (let i = 0; i < 50; i++) {
    const { resultat } = await app.invoquer('lire_coffre');
    if (resultat?.['dnmade.data']) return resultat['dnmade.data'];
    await attendre(100);
  }
  assert.fail('dnmade.data jamais arrivé dans le coffre');
}

test('un premier démarrage range l’établissement par défaut dans le coffre, relu tel quel au rechargement', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    await remplirEtValider(await ecran(driver, 'creation'), { motDePasse: 'premier départ', confirmation: 'premier départ' });
    const code = await ecran(driver, 'code');
    await code.findElement(By.name('note')).click();
    await code.findElement(By.css('button[type="submit"]')).click();
    await remplirEtValider(await ecran(driver, 'identite'), { prenom: 'Léa', nomFamille: 'Martin' });
    await attendreApplication(driver);

    const texte = await dataDuCoffre(app);
    const data = JSON.parse(texte);
    assert.deepEqual(data.diplomes, [{ id: 'd0', nom: 'Diplôme', mention: '' }]);
    assert.equal(data.activeDiplome, 'd0');
    assert.deepEqual(data.dico, { ues: [], ecs: [], blocs: [], competences: [] });
    assert.deepEqual(data.refs, { d0: { ues: [], ecs: [], blocs: [], competences: [] } });
    assert.equal(data.livrables.length, 10);
    assert.deepEqual(data.livrables[0], { nom: 'Carnet de projet', type: '' });
    for (const champ of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) assert.ok(!(champ in data), champ);

    const projection = await driver.executeScript("return window.orvelPont.projeterReferentiel('d0', '')");
    assert.equal(projection.meta.diplome, 'Diplôme');
    assert.equal(await driver.executeScript("return window.orvelPont.projeterReferentiel('inconnu', '')"), null);

    // The vault stays open across a reload: the screens read the record back and write it unchanged.
    await driver.navigate().refresh();
    await attendreApplication(driver);
    await driver.wait(async () => driver.executeScript('return typeof window.orvelPont?.projeterReferentiel === "function"'), 15_000);
    await attendre(800);
    assert.equal(await dataDuCoffre(app), texte);
  } finally {
    await app.fermer();
  }
});
