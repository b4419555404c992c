import type { OrvelPont } from '../../src/pont/pont';
import './application.css';
import { apresImage } from '../../src/commun/apres-image';
import { avertirMisesDeCote } from './chargement/avis-mise-de-cote';
import { charger } from './chargement/demarrage';
import { normaliserEchelles } from './evaluations/echelles';
import { brancherFiches } from './evaluations/enregistrement';
import { chargerExemple } from './exemple/exemple';
import { message } from './commun/message';
import { monterMesEvaluations } from './evaluations/ecrans/mes-evaluations';
import './evaluations/ecrans/evaluations.css';
import { brancherOnglets } from './onglets/barre-onglets';
import { indicesDuNavigateur, detecterAppareil, publierAppareil } from './parametres/appareil';
import { normaliserModules } from './parametres/modules';
import { monterParametres } from './parametres/parametres';
import { monterEtablissement } from './panneaux-etablissement/mon-etablissement';
import { monterReferentiel } from './onglet-referentiel/referentiel';
import { projeterReferentiel } from './referentiel/projection';
import { MesEvaluations } from './suivi/mes-evaluations';
import { ProgressionPromotion } from './suivi/progression-promotion';

performance.mark('orvel-ecrans-debut');
// For the load benchmark: each step of the start; the next frame's callbacks, then the task that
// follows that frame once drawn.
const etape = (nom: string) => performance.mark(`orvel-ecrans:${nom}`);
const marquerImage = (nom: string, peinte: string) =>
  requestAnimationFrame(() => {
    performance.mark(`orvel-ecrans-${nom}`);
    setTimeout(() => performance.mark(`orvel-ecrans-${peinte}`), 0);
  });
// Asked first, so that work the screens put off until after the first frame comes after its mark.
marquerImage('image', 'peints');

// The store is taken once, at the start, and used for every read and write.
const pont: OrvelPont | undefined = window.orvelPont;
if (!pont?.stockage) throw new Error('orvelPont absent : les écrans d’évaluation ne peuvent pas démarrer');

const appareil = publierAppareil(document.documentElement, detecterAppareil(indicesDuNavigateur(window)));
const etat = charger(pont.stockage, { normaliserEchelles, normaliserModules, evaluationsDifferees: true });
brancherFiches(etat);
// The saved assessments, by far the largest record, are read first once the first frame is out; the
// list shows its head until then.
apresImage(() => {
  etape('image');
  etat.evaluations.lire();
  etape('évaluations lues');
});
etape('données');

const vueEvaluations = document.getElementById('v-saved');
// The tab "Mes évaluations"; the list of saved assessments plugs into `mesEvaluations`.
const mesEvaluations = vueEvaluations ? monterMesEvaluations(etat, vueEvaluations, { assistantApresImage: true }) : null;
if (mesEvaluations) {
  const liste = new MesEvaluations(etat, mesEvaluations.conteneurListe, {
    ouvrir: (id) => mesEvaluations.ouvrir(id),
    afficherAssistant: (etape) => mesEvaluations.afficherAssistant(etape),
    nouvelle: () => mesEvaluations.nouvelle(),
    avantRemplacement: (suite) => mesEvaluations.avantRemplacement(suite),
    // Loading the example replaces the draft: unsaved input is asked about first.
    chargerExemple: () =>
      mesEvaluations.avantRemplacement(() => {
        const texte = chargerExemple(etat);
        mesEvaluations.montrerListe();
        message(texte);
      }),
    telechargements: pont.telechargements,
  });
  etape('montage');
  mesEvaluations.brancherListe(() => liste.peindre());
  etape('liste');
}
const vueProgression = document.getElementById('v-prog');
if (vueProgression) {
  const progression = new ProgressionPromotion(etat, vueProgression);
  // The tab repaints each time it is opened, and after changes to the school or the referential.
  vueProgression.addEventListener('vue-ouverte', () => progression.peindre());
  const peindreSiVisible = () => {
    if (!vueProgression.hidden) progression.peindre();
  };
  etat.surRepeinte(peindreSiVisible);
  // Hidden at start as a rule: then it is painted when first opened, not before the first frame.
  peindreSiVisible();
  etape('progression');
}
const vueReferentiel = document.getElementById('v-ref');
if (vueReferentiel) monterReferentiel(etat, vueReferentiel);
etape('référentiel');
const vueEtablissement = document.getElementById('v-org');
if (vueEtablissement) monterEtablissement(etat, vueEtablissement);
etape('établissement');
const vueParametres = document.getElementById('v-set');
if (vueParametres) monterParametres(etat, vueParametres);
etape('paramètres');
brancherOnglets(document, appareil);
etape('onglets');

pont.projeterReferentiel = (diplomeId, versionId) => projeterReferentiel(etat.DATA, diplomeId, versionId);

// The school data record exists in the store from the first start on: the exchange reads it there.
etat.donnees.modifier(() => {}, { projection: false });
performance.mark('orvel-ecrans-charges');
// The notice of unreadable records waits for the saved assessments to be read.
apresImage(() => {
  marquerImage('liste', 'liste-peinte');
  avertirMisesDeCote(etat.misesDeCote);
});
