// "Pour commencer": on a fresh installation, where to get a first referential.
import { html, nothing, render } from 'lit-html';
import { lectureImmediateMax } from '../commun/lecture-partagee';
import { adresseSite } from '../commun/projet';
import { enTempsLibre } from '../commun/temps-libre';
import type { ContextePanneaux } from '../demarrage/contexte-panneaux';
import { ouvrirAdresse } from '../hote/services';
import type { EntreeCatalogue } from '../echange/catalogue';
import { installationVide, unReferentielRempli } from '../echange/catalogue';
import type { Entrees } from '../stockage/entrees';
import { cleFiches, lireFichesPartagees } from '../stockage/journal';

export const idAccueil = 'accueil';

/** The two referentials published on the project's site, one per mention. */
export const referentielsPublies = [
  { mention: 'Objet', chemin: '/referentiels/dn-made-objet.orvel' },
  { mention: 'Espace', chemin: '/referentiels/dn-made-espace.orvel' },
] as const;

export const adresseReferentiel = (chemin: string): string => adresseSite + chemin;

export interface DependancesAccueil {
  lireEntrees(): Entrees;
  dresserCatalogue(entrees: Entrees): Promise<EntreeCatalogue[]>;
  /** Whether a referential holds a competency, found without the catalogue's fingerprints. */
  referentielRempli?(entrees: Entrees): boolean;
  /** Resolves once the browser was asked to open the address; rejects when it could not be. */
  ouvrirAdresse(adresse: string): Promise<void>;
  /** Starts receiving from a file; without it the panel offers only the downloads. */
  recevoirFichier?: () => void;
}

const lectureDifferee = (entrees: Entrees) => (entrees[cleFiches]?.length ?? 0) > lectureImmediateMax;

/** True when the installation holds nothing yet; a failure of the check shows no panel. */
export async function accueilAMontrer(d: Pick<DependancesAccueil, 'lireEntrees' | 'dresserCatalogue' | 'referentielRempli'>): Promise<boolean> {
  try {
    let entrees = d.lireEntrees();
    // An installed referential settles it without reading the saved assessments, the largest record.
    if (d.referentielRempli?.(entrees)) return false;
    // A large record is read only once the teacher is idle; the map is then taken again, since it may
    // have changed meanwhile.
    if (lectureDifferee(entrees)) {
      await new Promise<void>((fini) => enTempsLibre(fini));
      entrees = d.lireEntrees();
    }
    // A saved assessment settles it, without projecting every referential of the school.
    if (lireFichesPartagees(entrees[cleFiches]).length) return false;
    return installationVide(entrees, await d.dresserCatalogue(entrees));
  } catch {
    return false;
  }
}

/** Puts the panel at the top of `principal`. */
export function montrerAccueil(principal: HTMLElement, d: DependancesAccueil): HTMLElement {
  retirerAccueil();
  const section = document.createElement('section');
  section.id = idAccueil;
  section.className = 'accueil';
  section.setAttribute('aria-label', 'Pour commencer');
  principal.prepend(section);

  let adresseEchouee: string | null = null;
  let enCours = false;
  const ouvrir = async (adresse: string) => {
    if (enCours) return;
    enCours = true;
    adresseEchouee = null;
    peindre();
    try {
      await d.ouvrirAdresse(adresse);
    } catch {
      adresseEchouee = adresse;
    } finally {
      enCours = false;
      peindre();
    }
  };

  const peindre = () =>
    render(
      html`<h2>Pour commencer, il vous faut un référentiel</h2>
        <p>
          ORVEL démarre vide : aucun référentiel ni aucune donnée n'est installé d'office. Vous pouvez recevoir celui du DN MADE
          (mention Objet ou Espace), recevoir celui d'un autre enseignant, ou construire le vôtre dans l'onglet Référentiel.
        </p>
        <ol class="accueil-etapes">
          <li id="accueil-telecharger">
            <span>1. Téléchargez le référentiel de votre mention (votre navigateur l'enregistre).</span>
            <span class="accueil-boutons">
              ${referentielsPublies.map(
                (r) => html`<button type="button" ?disabled=${enCours} @click=${() => ouvrir(adresseReferentiel(r.chemin))}>${r.mention}</button>`,
              )}
            </span>
          </li>
          <li id="accueil-ouvrir">
            <span>2. Ouvrez le fichier téléchargé : ORVEL vous montre ce qu'il contient avant de l'installer.</span>
            ${d.recevoirFichier
              ? html`<span class="accueil-boutons"><button type="button" id="accueil-recevoir" @click=${d.recevoirFichier}>Recevoir le fichier…</button></span>`
              : nothing}
          </li>
        </ol>
        <p class="message erreur" role="alert" ?hidden=${adresseEchouee === null}>
          ${adresseEchouee === null ? nothing : "Le navigateur n'a pas pu être ouvert. Adresse du fichier : " + adresseEchouee}
        </p>
        <p>Pour simplement découvrir l'application, utilisez « charge un exemple » ci-dessous.</p>
        <button type="button" class="lien" @click=${retirerAccueil}>Masquer</button>`,
      section,
    );
  peindre();
  return section;
}

/** Removes the panel (hidden by the teacher, or an example was loaded). */
export function retirerAccueil(): void {
  document.getElementById(idAccueil)?.remove();
}

/** At start-up: shows the panel when the installation is still empty. */
export async function brancherAccueil(d: DependancesAccueil): Promise<void> {
  const principal = document.getElementById('principal');
  if (principal && (await accueilAMontrer(d))) montrerAccueil(principal, d);
}

/** The panel's entry in the start-up list. */
export function brancherPanneauAccueil(c: ContextePanneaux): Promise<void> {
  const differe = lectureDifferee(c.acces.lireEntrees());
  const branche = brancherAccueil({
    lireEntrees: () => c.acces.lireEntrees(),
    dresserCatalogue: (entrees) => c.acces.dresserCatalogue(entrees),
    referentielRempli: (entrees) => unReferentielRempli(entrees, window.orvelPont?.projeterReferentiel),
    ouvrirAdresse: (adresse) => ouvrirAdresse(c.hote, adresse),
    recevoirFichier: c.recevoirFichier,
  });
  // The panels after this one (the tour) wait for it, unless its check waits for idle time.
  return differe ? Promise.resolve() : branche;
}
