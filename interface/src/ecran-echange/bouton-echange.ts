// The header button "Échanger…", shown once an identity exists.
import type { ContextePanneaux } from '../demarrage/demarrage';
import { commandesEchange } from '../hote/commandes-echange';
import { ouvrirChoixEchange } from './choix';
import { ouvrirTransfert } from './transfert';
import './echange.css';

export function brancherBoutonEchange(c: ContextePanneaux): void {
  const bouton = document.getElementById('bouton-echange');
  if (!bouton) return;
  const commandes = commandesEchange(c.hote);
  bouton.title = 'Vous êtes identifié·e comme ' + c.acces.identite.nom;
  bouton.hidden = false;
  bouton.addEventListener('click', () =>
    ouvrirChoixEchange({
      changerOrdinateur: () =>
        ouvrirTransfert({ enregistrerMaintenant: () => c.acces.enregistrerMaintenant(), exporterCoffre: () => commandes.exporterCoffre() }),
    }),
  );
}
