// End-to-end cost of saving a 10 MB entry map from the page through the desktop bridge to the
// vault file (enregistrer_coffre), in the real orvel.
import { ouvrirOrvel } from '../outils/bureau.mjs';

const tours = Number(process.env.TOURS ?? 5);
const app = await ouvrirOrvel();
try {
  const creation = await app.invoquer('creer_coffre', { motDePasse: 'mot de passe du banc' });
  if (!creation.resultat) throw new Error(`creer_coffre : ${JSON.stringify(creation)}`);
  const mesures = await app.driver.executeAsyncScript(
    `const [tours, fini] = arguments;
     // About 10 MB of assessment-like JSON texts.
     const entrees = {};
     const fiche = JSON.stringify({ titre: 'Évaluation de mi-semestre', lignes: Array.from({ length: 15 }, (_, i) => ({ cle: 'one:C' + i, niveau: 'Maîtrisé', observation: 'Très bonne progression, à poursuivre.' })) });
     let taille = 0;
     for (let i = 0; taille < 10 * 1024 * 1024; i++) { entrees['dnmade.fiche.' + i] = fiche; taille += fiche.length; }
     (async () => {
       const ms = [];
       for (let t = 0; t < tours; t++) {
         const debut = performance.now();
         await window.orvelHote.invoquer('enregistrer_coffre', { entrees });
         ms.push(performance.now() - debut);
       }
       fini({ ms, taille });
     })().catch((e) => fini({ erreur: String(e) }));`,
    tours,
  );
  if (mesures.erreur) throw new Error(mesures.erreur);
  const tri = [...mesures.ms].sort((a, b) => a - b);
  console.log(`enregistrer_coffre de ${(mesures.taille / 1048576).toFixed(1)} Mo depuis la page : médiane ${tri[Math.floor(tri.length / 2)].toFixed(0)} ms (min ${tri[0].toFixed(0)}, ${tours} tours)`);
} finally {
  await app.fermer();
}
process.exit(0);
