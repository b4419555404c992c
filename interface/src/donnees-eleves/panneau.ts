// The panel "Données des élèves" of "Paramètres", and the start-up notice of expired promotions.
import { html, render } from 'lit-html';
import { dateLocale } from '../commun/dates';
import { estObjet } from '../commun/json';
import { lectureImmediateMax, lirePartage } from '../commun/lecture-partagee';
import { enTempsLibre } from '../commun/temps-libre';
import type { Entrees } from '../stockage/entrees';
import { lignesConservation, promotionsEchues } from './conservation';
import { ouvrirDonneesEleve, ouvrirPromotions, type DependancesDonneesEleves } from './dialogues';
import { cleBrouillon, cleFiches, cleModules, clePromos, diplomes, lireDonneesPartagees } from './donnees';
import { unEleveConnu } from './eleves-connus';

/**
 * Shown with the students module on, or while ORVEL knows any student; undefined when only a large
 * record of saved assessments can tell and `toutLire` is false. Every text is read through the shared
 * reader, the assessments last and only when the rest does not settle it.
 */
function panneauUtile(entrees: Entrees, toutLire: boolean): boolean | undefined {
  const modules = lirePartage(cleModules, entrees[cleModules]);
  if (estObjet(modules) && modules.eleves === true) return true;
  if (unEleveConnu(lireDonneesPartagees(entrees, ['promos', 'brouillon']))) return true;
  if (!toutLire && (entrees[cleFiches]?.length ?? 0) > lectureImmediateMax) return undefined;
  return unEleveConnu(lireDonneesPartagees(entrees, ['fiches']));
}

export function brancherPanneauDonneesEleves(d: DependancesDonneesEleves): void {
  const panneau = document.getElementById('panneau-donnees-eleves');
  const boutonEleve = document.getElementById('bouton-donnees-eleve');
  const boutonPromotions = document.getElementById('bouton-donnees-promotions');
  if (!panneau || !boutonEleve || !boutonPromotions) return;
  boutonEleve.addEventListener('click', () => ouvrirDonneesEleve(d));
  boutonPromotions.addEventListener('click', () => ouvrirPromotions(d));

  // Tested again after every click and change, from the texts: unchanged texts are not read again.
  let lues: (string | undefined)[] | undefined;
  let enAttente = false;
  const tester = (toutLire = false) => {
    const entrees = d.lireEntrees();
    const textes = [cleModules, clePromos, cleFiches, cleBrouillon].map((cle) => entrees[cle]);
    if (lues && textes.every((t, i) => t === lues![i])) return;
    const utile = panneauUtile(entrees, toutLire);
    if (utile === undefined) {
      // Left as it is until the teacher is idle, then tested on the map of that moment.
      if (!enAttente) {
        enAttente = true;
        enTempsLibre(() => {
          enAttente = false;
          tester(true);
        });
      }
      return;
    }
    lues = textes;
    panneau.hidden = !utile;
  };
  let prevu = false;
  const differer = () => {
    if (prevu) return;
    prevu = true;
    setTimeout(() => {
      prevu = false;
      tester();
    }, 0);
  };
  document.addEventListener('click', differer, true);
  document.addEventListener('change', differer, true);
  tester();
}

export function brancherAvisConservation(d: DependancesDonneesEleves): void {
  const entrees = d.lireEntrees();
  // Only the promotions are read: parsing every saved assessment here would weigh on each start.
  const promos = lirePartage(clePromos, entrees[clePromos]);
  const donnees = { promos: Array.isArray(promos) ? promos : undefined };
  const nombre = promotionsEchues(lignesConservation(donnees, diplomes(entrees), dateLocale(d.aujourdhui())));
  if (!nombre) return;
  const avis = document.createElement('div');
  avis.className = 'avis-conservation';
  avis.setAttribute('role', 'status');
  render(
    html`<p>${nombre} promotion(s) sont sorties depuis plus de 1 an(s) : leurs données d'élèves sont à effacer ou à anonymiser.</p>
      <div class="avis-boutons">
        <button type="button" @click=${() => avis.remove()}>Plus tard</button>
        <button type="button" @click=${() => (avis.remove(), ouvrirPromotions(d))}>Voir</button>
      </div>`,
    avis,
  );
  const principal = document.getElementById('principal');
  if (principal) principal.prepend(avis);
  else document.body.append(avis);
}
