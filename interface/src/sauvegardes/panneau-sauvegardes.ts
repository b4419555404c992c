// The backups panel of "Paramètres": the list the host keeps, and going back to one of them.
import { html, render } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { ligneMessage, type Message } from '../commun/message';
import { messageErreur } from '../hote/erreurs';
import type { Sauvegarde } from '../hote/sauvegardes';
import type { Issue } from '../stockage/planificateur';
import { dateSauvegarde, libelleSauvegarde, tailleLisible } from './libelles';

export interface DependancesSauvegardes {
  lister(): Promise<Sauvegarde[]>;
  restaurer(nom: string): Promise<void>;
  enregistrerMaintenant(): Promise<Issue>;
  /** Rebuilds the interface from the vault, which the host has locked. */
  recharger(): void;
}

export const texteAucuneSauvegarde =
  "Aucune sauvegarde pour l'instant : la première sera faite à la prochaine ouverture de ORVEL.";

export function brancherSauvegardes(d: DependancesSauvegardes): void {
  const panneau = document.getElementById('panneau-sauvegardes');
  const nombre = document.getElementById('nombre-sauvegardes');
  const liste = document.getElementById('liste-sauvegardes');
  const message = document.getElementById('message-sauvegardes');
  if (!panneau || !nombre || !liste || !message) return;

  const charger = async (): Promise<void> => {
    let sauvegardes: Sauvegarde[];
    try {
      sauvegardes = await d.lister();
    } catch (erreur) {
      // The list and the counter keep what they showed.
      message.textContent = "La liste des sauvegardes n'a pas pu être lue. " + messageErreur(erreur);
      message.classList.add('erreur');
      message.hidden = false;
      return;
    }
    message.hidden = true;
    nombre.textContent = String(sauvegardes.length);
    render(
      sauvegardes.length
        ? sauvegardes.map(
            (s) => html`<li>
              <span class="sauvegarde-libelle">${libelleSauvegarde(s)}</span>
              <span class="sauvegarde-taille">${tailleLisible(s.taille)}</span>
              <button type="button" @click=${() => ouvrirRestauration(s, d, charger)}>Restaurer…</button>
            </li>`,
          )
        : html`<li class="sauvegarde-vide">${texteAucuneSauvegarde}</li>`,
      liste,
    );
  };

  panneau.hidden = false;
  void charger();
}

function ouvrirRestauration(s: Sauvegarde, d: DependancesSauvegardes, rechargerListe: () => Promise<void>): Dialogue {
  const date = dateSauvegarde(s);
  let erreur: Message | undefined;
  let enCours = false;

  const restaurer = async (dialogue: Dialogue) => {
    if (enCours) return;
    enCours = true;
    erreur = undefined;
    dialogue.rafraichir();
    // The state set aside must hold the latest changes: nothing is restored while they are unsaved.
    const enregistre = await d.enregistrerMaintenant();
    if (!enregistre.ok) {
      erreur = {
        texte: "Vos dernières modifications n'ont pas pu être enregistrées : rien n'a été restauré. " + messageErreur(enregistre.erreur),
        erreur: true,
      };
      enCours = false;
      return dialogue.rafraichir();
    }
    try {
      await d.restaurer(s.nom);
    } catch (e) {
      erreur = { texte: messageErreur(e), erreur: true };
      enCours = false;
      dialogue.rafraichir();
      return rechargerListe();
    }
    // The host has locked the vault: reload even if the dialog was closed meanwhile.
    d.recharger();
  };

  return ouvrirDialogue({
    titre: 'Restaurer une sauvegarde',
    classe: 'dialogue-restauration',
    contenu: (dialogue) => html`
      <p>Vos données actuelles vont être remplacées par celles du ${date}. Ce que vous avez saisi depuis n'apparaîtra plus dans ORVEL.</p>
      <p>Rien n'est perdu pour autant : l'état actuel est d'abord mis de côté dans les sauvegardes (« État mis de côté avant la restauration… »). Vous pourrez y revenir de la même façon.</p>
      <p>ORVEL se rechargera ensuite et vous demandera le mot de passe qui était en vigueur le ${date} : celui d'aujourd'hui si vous ne l'avez pas changé depuis. Votre code de secours reste valable.</p>
      ${ligneMessage(erreur, 'alert')}
      <div class="dialogue-actions">
        <button type="button" @click=${() => dialogue.fermer()}>Annuler</button>
        <button type="button" class="bouton-principal" ?disabled=${enCours} @click=${() => restaurer(dialogue)}>Restaurer et recharger</button>
      </div>
    `,
  });
}
