// The interface's start-up, run at every page load: the vault screens first, with as little as
// they need, then the session, loaded while the teacher types the password.
import { commandesCoffre, type CommandesCoffre, type EtatCoffre } from '../hote/commandes-coffre';
import { hoteDisponible, type Hote } from '../hote/hote';
import { montrerEcransCoffre } from '../ecrans-coffre/ecrans-coffre';
import { EchecChargement } from '../pont/chargement';
import { signalerEchecDemarrage } from './echec';
import { suivreHauteur } from './hauteur';
import { chargerStyleEcrans } from './style-ecrans';

let session: Promise<typeof import('./session')> | undefined;

// The session and the assessment screens' style sheet, once; a failure shows when they are used.
function chargerSession(): Promise<typeof import('./session')> {
  if (!session) {
    // A module the web view could not fetch fails with a TypeError; any other error is the module's own.
    session = import('./session').catch((e: unknown) => {
      throw e instanceof TypeError ? new EchecChargement() : e;
    });
    chargerStyleEcrans().catch(() => undefined);
  }
  return session;
}

export async function demarrer(): Promise<void> {
  const hote = hoteDisponible();
  const coffre = hote && commandesCoffre(hote);
  // The first command leaves before the bar's height makes the engine lay out the page.
  const etat = coffre?.etat();
  suivreHauteur(document.getElementById('barre'), '--hauteur-barre');
  try {
    if (hote && coffre && etat) await demarrerAvecHote(hote, coffre, await etat);
    else await (await chargerSession()).demarrerSansHote();
  } catch (erreur) {
    signalerEchecDemarrage(erreur);
  }
}

async function demarrerAvecHote(hote: Hote, coffre: CommandesCoffre, etat: EtatCoffre): Promise<void> {
  if (etat === 'ouvert') {
    const [{ ouvrirSession }, entrees] = await Promise.all([chargerSession(), coffre.lire()]);
    return ouvrirSession(hote, coffre, entrees);
  }
  // The first key or click on the vault screen starts loading what follows it.
  const precharger = () => void chargerSession().catch(() => undefined);
  document.addEventListener('keydown', precharger, { once: true, capture: true });
  document.addEventListener('pointerdown', precharger, { once: true, capture: true });
  const entrees = await montrerEcransCoffre(etat, coffre);
  document.removeEventListener('keydown', precharger, { capture: true });
  document.removeEventListener('pointerdown', precharger, { capture: true });
  const { ouvrirSession } = await chargerSession();
  return ouvrirSession(hote, coffre, entrees);
}
