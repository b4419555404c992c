// The header button "Échanger…", shown once an identity exists.
import type { ContextePanneaux } from '../demarrage/demarrage';
import { commandesEchange } from '../hote/commandes-echange';
import { messageErreur } from '../hote/erreurs';
import { ouvrirChoixEchange } from './choix';
import { ouvrirErreur } from './dialogue-erreur';
import { ouvrirEnvoi } from './envoi';
import { recevoirFichier, type DependancesReception } from './recevoir';
import { ouvrirTransfert } from './transfert';
import './echange.css';

export function brancherBoutonEchange(c: ContextePanneaux): void {
  const bouton = document.getElementById('bouton-echange');
  if (!bouton) return;
  const commandes = commandesEchange(c.hote);
  const maintenant = () => new Date();
  const reception: DependancesReception = { acces: c.acces, commandes, maintenant };

  const envoyer = async () => {
    const entrees = c.acces.lireEntrees();
    try {
      const catalogue = await c.acces.dresserCatalogue(entrees);
      ouvrirEnvoi({ entrees, catalogue, nom: c.acces.identite.nom, maintenant, commandes });
    } catch (erreur) {
      ouvrirErreur('Envoyer', messageErreur(erreur));
    }
  };

  bouton.title = 'Vous êtes identifié·e comme ' + c.acces.identite.nom;
  bouton.hidden = false;
  bouton.addEventListener('click', () =>
    ouvrirChoixEchange({
      envoyer: () => void envoyer(),
      recevoir: () => void recevoirFichier(reception),
      changerOrdinateur: () =>
        ouvrirTransfert({ enregistrerMaintenant: () => c.acces.enregistrerMaintenant(), exporterCoffre: () => commandes.exporterCoffre() }),
    }),
  );
}
