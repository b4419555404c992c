// End-to-end cost of saving a 10 MB entry map from the page through the desktop bridge to the
// vault file (enregistrer_coffre), and of reading it back (lire_coffre), in the real orvel; the
// page's own share (the call's JSON text) is measured apart, the rest is the bridge and the host.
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
       const ms = [], page = [], lecture = [];
       for (let t = 0; t < tours; t++) {
         let debut = performance.now();
         JSON.stringify({ nom: 'enregistrer_coffre', arguments: { entrees } });
         page.push(performance.now() - debut);
         debut = performance.now();
         await window.orvelHote.invoquer('enregistrer_coffre', { entrees });
         ms.push(performance.now() - debut);
         debut = performance.now();
         const lu = await window.orvelHote.invoquer('lire_coffre');
         lecture.push(performance.now() - debut);
         if (Object.keys(lu).length !== Object.keys(entrees).length) throw new Error('carte relue incomplète');
       }
       fini({ ms, page, lecture, taille });
     })().catch((e) => fini({ erreur: String(e) }));`,
    tours,
  );
  if (mesures.erreur) throw new Error(mesures.erreur);
  const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const mo = (mesures.taille / 1048576).toFixed(1);
  console.log(`enregistrer_coffre de ${mo} Mo depuis la page : médiane ${mediane(mesures.ms).toFixed(0)} ms, dont texte JSON de l'appel dans la page ${mediane(mesures.page).toFixed(0)} ms (min ${Math.min(...mesures.ms).toFixed(0)}, ${tours} tours)`);
  console.log(`lire_coffre de ${mo} Mo depuis la page : médiane ${mediane(mesures.lecture).toFixed(0)} ms`);
} finally {
  await app.fermer();
}
process.exit(0);
