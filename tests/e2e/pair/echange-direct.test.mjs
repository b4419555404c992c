// Two real orvel windows exchange a package with students through the two codes, inside a
// network namespace of the test's own: nothing leaves the machine.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { creerCoffre, entreesQuand } from '../outils/ecrans-coffre.mjs';
import { attendreApplication, bouton, capturer, cocherLigne, dialogue, ecole, ferme, installer } from '../outils/echange.mjs';
import { dansEspace, relancerDansEspace } from './banc.mjs';
import { choisirDirect, codeAffiche, coller, statut } from './dialogues-direct.mjs';

if (!dansEspace) {
  test('échange en direct entre deux fenêtres, dans un espace réseau à part', () => {
    const r = relancerDansEspace(import.meta.filename);
    assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
    assert.match(r.stdout, /^# pass [1-9]/m, 'aucun test n’a tourné dans l’espace réseau');
  });
} else {
  test('un paquet avec élèves passe en direct d’une fenêtre à l’autre', async () => {
    const [a, b] = await Promise.all([ouvrirOrvel(), ouvrirOrvel()]);
    try {
      await Promise.all([creerCoffre(a.driver, 'cheval-agrafe'), creerCoffre(b.driver, 'autre-coffre')]);
      await Promise.all([attendreApplication(a.driver), attendreApplication(b.driver)]);
      await installer(a, ecole);
      await installer(b, { 'dnmade.data': ecole['dnmade.data'] });

      await choisirDirect(a.driver, 'Envoyer en direct', () => capturer(a, 'echange-direct-choix'));
      const choixEnvoi = await dialogue(a.driver, 'Envoyer en direct (bêta)');
      await cocherLigne(choixEnvoi, 'Affiche <b>A2</b>');
      await (await choixEnvoi.findElement(By.name('eleves'))).click();
      for (const nom of ['motDePasse', 'confirmation']) await (await choixEnvoi.findElement(By.name(nom))).sendKeys('partage-2026');
      await (await bouton(choixEnvoi, "Préparer l'envoi (1)")).click();
      const envoi = await a.driver.wait(until.elementLocated(By.css('.dialogue-direct')), 30_000);
      const invitation = await codeAffiche(a.driver);
      assert.match(await envoi.getText(), /Le contenu comprend des élèves : il part chiffré\./);
      await capturer(a, 'echange-direct-invitation');

      await choisirDirect(b.driver, 'Recevoir en direct');
      const reception = await b.driver.wait(until.elementLocated(By.css('.dialogue-direct')), 15_000);
      await coller(b.driver, reception, `« ${invitation} »\n`);
      await (await bouton(reception, 'Valider le code')).click();
      const reponse = await codeAffiche(b.driver);
      await capturer(b, 'echange-direct-reponse');

      await coller(a.driver, envoi, reponse);
      await (await bouton(envoi, 'Se connecter et envoyer')).click();
      await a.driver.wait(
        async () => (await statut(envoi)) === "Envoyé. Votre collègue voit maintenant ce que l'envoi changerait chez lui, et choisit ce qu'il garde.",
        60_000,
      );

      await ferme(b.driver, 'Recevoir en direct (bêta)');
      const motDePasse = await dialogue(b.driver, 'Fichier protégé');
      await (await motDePasse.findElement(By.name('motDePasse'))).sendKeys('partage-2026');
      await (await bouton(motDePasse, 'Ouvrir')).click();
      const apercu = await dialogue(b.driver, 'Ce que ce fichier changerait');
      assert.match(await apercu.getText(), /2 élève\(s\) sans résultat chez vous, 0 aux résultats différents des vôtres, 0 identiques · la promotion sera créée\./);
      await (await bouton(apercu, 'Appliquer (2)')).click();
      const apres = await entreesQuand(b, (e) => (e['dnmade.promos'] ?? '').includes('p1'));
      const [fiche] = JSON.parse(apres['dnmade.fiches']);
      assert.deepEqual(Object.keys(fiche.res).sort(), ['s1', 's2']);
    } catch (e) {
      await a.capture('echec-direct-a');
      await b.capture('echec-direct-b');
      throw e;
    } finally {
      await Promise.all([a.fermer(), b.fermer()]);
    }
  });
}
