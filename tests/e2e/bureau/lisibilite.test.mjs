import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ouvrirOrvel } from '../outils/bureau.mjs';
import { ecran } from '../outils/ecrans-coffre.mjs';
import { verifierLisibilite } from '../outils/lisibilite.mjs';

// What the measure must let through: text hidden on purpose, scrolled in its box, or scrolled
// away from a fixed bar; and what it must catch, each once.
const propre = `
  <div style="height: 40px; overflow: auto; width: 200px">${'<p>ligne défilante</p>'.repeat(12)}</div>
  <span style="position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0)">pour lecteur d’écran seulement</span>
  <p style="position: relative"><span>Au premier plan</span><span style="position: absolute; left: 0; opacity: 0">Transparent dessous</span></p>
  <p style="visibility: hidden; margin-top: -1.2em">Invisible dessous</p>
  <p style="line-height: 1; width: 120px">Un paragraphe serré sur plusieurs lignes sans chevauchement réel</p>
  <div style="height: 1500px"></div><p style="margin-bottom: 60px">Tout en bas, au-dessus de la barre</p>
  <div style="position: fixed; bottom: 0; left: 0; right: 0; height: 40px; background: #eee">Barre fixe du bas</div>`;
const fautif = `
  <p style="text-align: right; margin: 0">Caché sous le bandeau</p>
  <div style="position: fixed; top: 0; right: 0; width: 300px; height: 50px; background: #ddd"></div>
  <p style="position: relative; height: 2em"><span style="position: absolute">Alpha premier</span><span style="position: absolute; left: 8px">Bêta second</span></p>
  <div style="width: 80px; overflow: hidden; white-space: nowrap">Un texte bien trop long pour sa boîte</div>
  <span style="position: absolute; left: 3000px; top: 0; white-space: nowrap">Loin à droite</span>
  <p style="position: fixed; bottom: 0; left: 0; margin: 0; background: #fee">Pied fixe couvrant</p>
  <p style="position: fixed; bottom: 0; left: 0; margin: 0; opacity: 0.99">Sous le pied</p>`;

async function montrer(driver, contenu) {
  await driver.executeScript(
    `document.getElementById('essai-lisibilite')?.remove();
     if (!document.getElementById('essai-lisibilite-style')) {
       const style = document.createElement('style');
       style.id = 'essai-lisibilite-style';
       style.textContent = 'body > :not(#essai-lisibilite) { display: none !important }';
       document.head.append(style);
     }
     const d = document.createElement('div');
     d.id = 'essai-lisibilite';
     d.innerHTML = arguments[0];
     document.body.append(d);
     scrollTo(0, 0);`,
    contenu,
  );
}

test('la mesure de lisibilité laisse passer le texte lisible et nomme chaque défaut', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    await ecran(driver, 'creation'); // the start-up has settled
    await driver.manage().window().setRect({ width: 900, height: 600 });
    await montrer(driver, propre);
    await verifierLisibilite(driver, 'lisibilite-essai-propre');

    await montrer(driver, fautif);
    const erreur = await verifierLisibilite(driver, 'lisibilite-essai-fautif').then(() => null, (e) => e);
    assert.ok(erreur, 'les défauts ne sont pas vus');
    const lignes = erreur.message.split('\n').filter((l) => l.startsWith('  - '))
      .map((l) => l.replace(/à \d+ px,/, 'à … px,')) // the text's width depends on the font
      .sort();
    assert.deepEqual(lignes, [
      '  - « Alpha premier » chevauche « Bêta second »',
      '  - « Caché sous le bandeau » ne peut pas être amené dans la fenêtre (0 px du haut)',
      '  - « Loin à droite » sort de la fenêtre en largeur (3000 à … px, fenêtre 900 px)',
      '  - « Pied fixe couvrant » chevauche « Sous le pied »',
      '  - « Un texte bien trop long pour sa boîte » est coupé par <div>',
    ].sort());
    assert.match(erreur.message, /lisibilite-essai-fautif-900x600\.png/);
  } finally {
    await app.fermer();
  }
});
