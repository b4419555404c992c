// "Échanger avec d'autres enseignants": the four ways to exchange; each closes this dialog first.
import { html, nothing } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';

export interface ActionsEchange {
  envoyer?(): void;
  recevoir?(): void;
  /** Absent when the direct exchange is not offered by this build. */
  direct?: { disponible: boolean; ouvrir(): void };
  changerOrdinateur(): void;
}

const sousTitreDirect = {
  oui: "D'ordinateur à ordinateur, sans fichier : rien ne passe par un serveur. Des serveurs publics français servent seulement à vous trouver. Peut échouer selon les réseaux ; l'échange par fichier reste disponible.",
  non: "Indisponible sur cet ordinateur : son afficheur web ne permet pas les connexions directes. Utilisez l'échange par fichier.",
};

export function ouvrirChoixEchange(a: ActionsEchange): Dialogue {
  let dialogue: Dialogue;
  const choisir = (action: () => void) => () => {
    dialogue.fermer();
    action();
  };
  const choix = (titre: unknown, sousTitre: string, action: () => void, desactive = false) => html`
    <button type="button" class="choix-echange" ?disabled=${desactive} @click=${choisir(action)}>
      <strong>${titre}</strong><span>${sousTitre}</span>
    </button>
  `;
  dialogue = ouvrirDialogue({
    titre: "Échanger avec d'autres enseignants",
    classe: 'dialogue-echange',
    contenu: () => html`
      <div class="choix-echange-liste">
        ${a.envoyer
          ? choix(
              'Envoyer',
              "Créer un fichier d'évaluations et de référentiels à transmettre par courriel, clé USB ou l'ENT. Élèves et résultats sur option, dans un fichier chiffré.",
              a.envoyer,
            )
          : nothing}
        ${a.recevoir ? choix('Recevoir', 'Ouvrir un fichier reçu et choisir, ligne par ligne, ce que vous en gardez.', a.recevoir) : nothing}
        ${a.direct
          ? choix(
              html`Échange en direct (bêta) <span class="badge">BÊTA</span>`,
              a.direct.disponible ? sousTitreDirect.oui : sousTitreDirect.non,
              a.direct.ouvrir,
              !a.direct.disponible,
            )
          : nothing}
        ${choix(
          "Changer d'ordinateur",
          'Emporter toutes vos données, élèves et résultats compris, vers une nouvelle installation de ORVEL.',
          a.changerOrdinateur,
        )}
      </div>
      <div class="dialogue-actions"><button type="button" @click=${() => dialogue.fermer()}>Fermer</button></div>
    `,
  });
  return dialogue;
}
