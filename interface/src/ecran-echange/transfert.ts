// "Changer d'ordinateur": writes the transfer file, a copy of the vault file as it is on disk.
import { html } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { ligneMessage, type Message } from '../commun/message';
import { messageErreur } from '../hote/erreurs';
import type { Issue } from '../stockage/planificateur';

export interface DependancesTransfert {
  enregistrerMaintenant(): Promise<Issue>;
  exporterCoffre(): Promise<boolean>;
}

export function ouvrirTransfert(d: DependancesTransfert): Dialogue {
  let message: Message | undefined;
  let enCours = false;
  let dialogue: Dialogue;

  const creer = async () => {
    if (enCours) return;
    enCours = true;
    message = undefined;
    dialogue.rafraichir();
    try {
      // The host copies the file on disk: without the latest changes saved, the copy would lack them.
      const issue = await d.enregistrerMaintenant();
      if (!issue.ok) throw issue.erreur;
      if (await d.exporterCoffre()) return dialogue.fermer();
    } catch (erreur) {
      message = { texte: messageErreur(erreur), erreur: true };
    } finally {
      enCours = false;
    }
    dialogue.rafraichir();
  };

  dialogue = ouvrirDialogue({
    titre: "Changer d'ordinateur",
    classe: 'dialogue-transfert',
    contenu: () => html`
      <p>Le fichier de transfert contient toutes vos données. Il reste chiffré : il s'ouvre avec votre mot de passe actuel, ou votre code de secours.</p>
      <p>Sur le nouvel ordinateur, installez ORVEL puis, au premier lancement, choisissez « J'ai déjà mes données sur un autre ordinateur ». Cela n'est possible que sur une installation qui ne contient encore rien.</p>
      ${ligneMessage(message, 'alert')}
      <div class="dialogue-actions boutons">
        <button type="button" @click=${() => dialogue.fermer()}>Fermer</button>
        <button type="button" class="principal" ?disabled=${enCours} @click=${creer}>Créer le fichier de transfert</button>
      </div>
    `,
  });
  return dialogue;
}
