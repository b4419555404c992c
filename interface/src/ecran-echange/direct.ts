// The direct exchange's dialogs: the choice, sending with an invitation code, receiving with a
// response code. The received text then takes the same path as an opened file.
import { html, nothing, type TemplateResult } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { ligneMessage, type Message } from '../commun/message';
import { ErreurDirect, SessionEnvoi, SessionReception, type ParametresDirect } from '../echange/direct/session';
import { texteServeursMaximal } from '../echange/direct/serveurs';
import { messageErreur } from '../hote/erreurs';

const rappel = "L'échange par fichier reste disponible : « Échanger… » → « Envoyer » ou « Recevoir ».";

const messagesCode: Record<string, string> = {
  vide: 'Collez d\'abord le code reçu.',
  'prefixe-inconnu': "Ce texte n'est pas un code d'échange en direct ORVEL.",
  'version-inconnue': "Ce code vient d'une autre version de ORVEL. Utilisez tous deux la même version, ou passez par un fichier.",
  incomplet: 'Ce code est incomplet ou a été modifié en route. Recopiez-le en entier, sans rien y ajouter.',
  'mauvais-role': "Ce code n'est pas celui attendu à cette étape : vérifiez que vous ne collez pas votre propre code.",
};

export const messageIndisponible = "L'échange en direct n'est pas possible sur cet ordinateur : son afficheur web ne le permet pas.";

export function messageDirect(erreur: unknown): string {
  if (!(erreur instanceof ErreurDirect)) return messageErreur(erreur);
  switch (erreur.code) {
    case 'indisponible':
      return messageIndisponible;
    case 'code-invalide':
      return messagesCode[erreur.detail ?? ''] ?? 'Ce code ne peut pas être lu. Demandez-en un nouveau.';
    case 'autre-seance':
      return 'Ce code de réponse correspond à une autre invitation. Demandez la réponse à l\'invitation affichée ici.';
    case 'delai-depasse':
      return "Votre collègue ne s'est pas manifesté à temps. Recommencez l'échange quand vous êtes prêts tous les deux. " + rappel;
    case 'connexion-impossible':
      return "La connexion directe entre vos deux ordinateurs n'a pas pu s'établir, souvent à cause d'un pare-feu ou d'un réseau d'établissement. Rien n'est passé par un intermédiaire. " + rappel;
    case 'transfert-interrompu':
      return "La connexion s'est interrompue pendant le transfert. Rien n'a été modifié chez le destinataire. " + rappel;
    case 'contenu-refuse':
      return "Le contenu reçu n'est pas complet ou n'a pas la forme attendue : il a été refusé, rien n'a été modifié.";
    case 'annule':
      return 'Échange annulé.';
  }
}

export const pourcentage = (fait: number, total: number) => Math.floor((fait * 100) / total);

/** The STUN setting as the choice dialog edits it. */
export interface ReglageServeurs {
  lire(): readonly string[];
  /** Whether the list in use is the default one. */
  parDefaut(): boolean;
  /** Checks the text (one address a line) and stores it; the refusal's message otherwise. */
  enregistrer(texte: string): Promise<string | null>;
  retablir(): void;
}

/** The choice "Échange en direct": both ways are disabled when the web view cannot connect. */
export function ouvrirChoixDirect(a: {
  disponible: boolean;
  envoyer(): void;
  recevoir(): void;
  serveurs?: ReglageServeurs;
}): Dialogue {
  let dialogue: Dialogue;
  const etatServeurs: { message?: Message } = {};
  const choix = (titre: string, sousTitre: string, action: () => void) => html`
    <button type="button" class="choix-echange" ?disabled=${!a.disponible} @click=${() => (dialogue.fermer(), action())}>
      <strong>${titre}</strong><span>${sousTitre}</span>
    </button>
  `;
  dialogue = ouvrirDialogue({
    titre: 'Échange en direct',
    classe: 'dialogue-echange',
    contenu: () => html`
      <p><span class="badge">BÊTA</span></p>
      <p>En direct d'ordinateur à ordinateur : rien ne passe par un serveur. Des serveurs publics français servent seulement à ce que vos deux ordinateurs se trouvent ; ils voient vos adresses Internet, jamais le contenu. Selon les réseaux (pare-feu d'établissement notamment), la connexion peut échouer : l'échange par fichier reste disponible.</p>
      ${a.disponible ? nothing : ligneMessage({ texte: messageIndisponible + ' ' + rappel, erreur: true }, 'alert')}
      <div class="choix-echange-liste">
        ${choix('Envoyer en direct', "Choisir ce que vous envoyez, comme pour un fichier, puis transmettre un code d'invitation.", a.envoyer)}
        ${choix('Recevoir en direct', "Coller le code d'invitation d'un collègue, lui renvoyer un code de réponse, puis choisir ce que vous gardez.", a.recevoir)}
      </div>
      ${a.serveurs && a.disponible ? reglageServeurs(a.serveurs, etatServeurs, () => dialogue.rafraichir()) : nothing}
      <div class="dialogue-actions"><button type="button" @click=${() => dialogue.fermer()}>Fermer</button></div>
    `,
  });
  return dialogue;
}

// The servers, folded away: most teachers never need them.
function reglageServeurs(r: ReglageServeurs, etat: { message?: Message }, rafraichir: () => void): TemplateResult {
  const enregistrer = async (e: Event) => {
    e.preventDefault();
    const formulaire = e.currentTarget as HTMLFormElement;
    const bouton = formulaire.querySelector<HTMLButtonElement>('button[type="submit"]')!;
    if (bouton.disabled) return;
    bouton.disabled = true;
    const texte = formulaire.querySelector('textarea')!.value;
    try {
      const refus = await r.enregistrer(texte);
      etat.message = refus
        ? { texte: refus, erreur: true }
        : { texte: r.lire().length === 0 ? sansServeur : 'Serveurs enregistrés.' };
    } catch (erreur) {
      etat.message = { texte: messageErreur(erreur), erreur: true };
    } finally {
      bouton.disabled = false;
    }
    rafraichir();
  };
  const retablir = (e: Event) => {
    r.retablir();
    const zone = (e.currentTarget as HTMLElement).closest('form')!.querySelector('textarea')!;
    zone.value = r.lire().join('\n');
    etat.message = { texte: 'Serveurs par défaut rétablis.' };
    rafraichir();
  };
  return html`<details class="echange-reglages" @toggle=${() => (etat.message = undefined)}>
    <summary>Serveurs de découverte</summary>
    <form @submit=${enregistrer}>
      <label>Serveurs publics de découverte (STUN), un par ligne
        <textarea name="serveurs" rows="3" spellcheck="false" maxlength=${texteServeursMaximal} .value=${r.lire().join('\n')}></textarea>
      </label>
      <p class="echange-detail-reglage">Sans serveur, ou sans accès à Internet, l'échange direct fonctionne encore entre deux ordinateurs du même réseau local.</p>
      ${ligneMessage(etat.message, etat.message?.erreur ? 'alert' : 'status')}
      <div class="dialogue-actions boutons">
        ${r.parDefaut() ? nothing : html`<button type="button" @click=${retablir}>Rétablir les serveurs par défaut</button>`}
        <button type="submit">Enregistrer les serveurs</button>
      </div>
    </form>
  </details>`;
}
const sansServeur = "Aucun serveur : l'échange direct ne fonctionnera qu'entre deux ordinateurs du même réseau local.";

// The code box: read-only, selected whole on focus, and a copy button with a fallback.
function boiteCode(code: string, copie: { etat: string }, rafraichir: () => void): TemplateResult {
  const copier = (e: Event) => {
    const zone = (e.currentTarget as HTMLElement).parentElement!.querySelector('textarea')!;
    zone.focus();
    zone.select();
    navigator.clipboard
      .writeText(code)
      .then(() => (copie.etat = 'Copié'))
      .catch(() => (copie.etat = 'Sélectionné : Ctrl+C pour copier'))
      .finally(rafraichir);
  };
  return html`<div class="echange-code">
    <label>Code à transmettre
      <textarea rows="4" readonly spellcheck="false" .value=${code} @focus=${(e: Event) => (e.target as HTMLTextAreaElement).select()}></textarea>
    </label>
    <button type="button" @click=${copier}>${copie.etat}</button>
  </div>`;
}

const zoneCollage = (libelle: string, lectureSeule: boolean, surSaisie: (v: string) => void, valeur: string) => html`
  <label>${libelle}
    <textarea rows="4" spellcheck="false" placeholder=${libelle} ?readonly=${lectureSeule} .value=${valeur}
      @input=${(e: Event) => surSaisie((e.target as HTMLTextAreaElement).value)}></textarea>
  </label>`;

export interface MinuterieInvitation {
  armer(action: () => void, delaiMs: number): unknown;
  desarmer(poignee: unknown): void;
  maintenant(): number;
}

const minuterieNavigateur: MinuterieInvitation = {
  armer: (action, delaiMs) => setTimeout(action, delaiMs),
  desarmer: (p) => clearTimeout(p as ReturnType<typeof setTimeout>),
  maintenant: () => Date.now(),
};

/**
 * "Envoyer en direct (bêta)". The colleague has 900 s to answer; the count stops while a pasted
 * answer is being tried, so a long transfer is never cut short as "not on time".
 */
export function ouvrirEnvoiDirect(
  texte: string,
  scelle: boolean,
  parametres: ParametresDirect,
  minuterie: MinuterieInvitation = minuterieNavigateur,
): Dialogue {
  type Etape = 'preparation' | 'invitation' | 'envoi' | 'fini' | 'echec';
  let etape: Etape = 'preparation';
  let statut = "Préparation du code d'invitation…";
  let message: Message | undefined;
  let reponse = '';
  let enCours = false;
  let session: SessionEnvoi | null = null;
  let ouvert = true;
  const copie = { etat: 'Copier le code' };
  let reste = parametres.delais?.attenteCorrespondant ?? 900_000;
  let echeance = 0;
  let poignee: unknown = null;
  let dialogue: Dialogue;
  const rafraichir = () => dialogue.rafraichir();

  const armer = () => {
    echeance = minuterie.maintenant() + reste;
    poignee = minuterie.armer(() => echouer(new ErreurDirect('delai-depasse')), reste);
  };
  const suspendre = () => {
    if (poignee === null) return;
    minuterie.desarmer(poignee);
    poignee = null;
    reste = Math.max(0, echeance - minuterie.maintenant());
  };
  const echouer = (erreur: unknown) => {
    suspendre();
    session?.fermer();
    session = null;
    etape = 'echec';
    statut = "L'échange en direct a échoué.";
    message = { texte: messageDirect(erreur), erreur: true };
    rafraichir();
  };

  const envoyer = async () => {
    if (enCours || !session) return;
    enCours = true;
    suspendre();
    message = undefined;
    statut = "Connexion à l'ordinateur de votre collègue…";
    rafraichir();
    try {
      await session.envoyer(reponse, texte, (fait, total) => {
        etape = 'envoi';
        statut = total === 0 ? 'Envoi…' : `Envoi : ${pourcentage(fait, total)} %`;
        rafraichir();
      });
      session.fermer();
      session = null;
      etape = 'fini';
      statut = "Envoyé. Votre collègue voit maintenant ce que l'envoi changerait chez lui, et choisit ce qu'il garde.";
      rafraichir();
    } catch (erreur) {
      if (!ouvert) return;
      if (erreur instanceof ErreurDirect && (erreur.code === 'code-invalide' || erreur.code === 'autre-seance')) {
        statut = "Le code de réponse n'a pas été accepté.";
        message = { texte: messageDirect(erreur), erreur: true };
        armer();
        rafraichir();
      } else echouer(erreur);
    } finally {
      enCours = false;
      if (ouvert) rafraichir();
    }
  };

  dialogue = ouvrirDialogue({
    titre: 'Envoyer en direct (bêta)',
    classe: 'dialogue-direct',
    surFermeture: () => {
      ouvert = false;
      suspendre();
      session?.fermer();
    },
    contenu: () => html`
      <p class="echange-statut" role="status">${statut}</p>
      ${etape === 'invitation' && session
        ? html`${boiteCode(session.invitation, copie, rafraichir)}
            <p>Il le colle dans « Échanger… » → « Échange en direct » → « Recevoir en direct », puis vous renvoie un code de réponse.</p>
            ${scelle ? html`<p class="echange-avertissement">Le contenu comprend des élèves : il part chiffré. Communiquez le mot de passe par un autre moyen que ce code.</p>` : nothing}
            ${zoneCollage('2. Collez ici le code de réponse de votre collègue', enCours, (v) => (reponse = v), reponse)}`
        : nothing}
      ${ligneMessage(message, 'alert')}
      <div class="dialogue-actions boutons">
        <button type="button" @click=${() => dialogue.fermer()}>${etape === 'fini' || etape === 'echec' ? 'Fermer' : 'Annuler'}</button>
        ${etape === 'invitation'
          ? html`<button type="button" class="principal" ?disabled=${enCours} @click=${envoyer}>Se connecter et envoyer</button>`
          : nothing}
      </div>
    `,
  });

  SessionEnvoi.preparer(parametres).then(
    (s) => {
      // Ready after the dialog was closed: closed at once.
      if (!ouvert) return s.fermer();
      session = s;
      etape = 'invitation';
      statut = "1. Transmettez ce code d'invitation à votre collègue (messagerie, copier-coller).";
      armer();
      rafraichir();
    },
    (erreur) => ouvert && echouer(erreur),
  );
  return dialogue;
}

/** "Recevoir en direct (bêta)": `recu` gets the text once the dialog has closed. */
export function ouvrirReceptionDirect(parametres: ParametresDirect, recu: (texte: string) => void): Dialogue {
  const statutInitial = "1. Collez le code d'invitation que votre collègue vous a transmis.";
  let statut = statutInitial;
  let message: Message | undefined;
  let invitation = '';
  let enCours = false;
  let echec = false;
  let session: SessionReception | null = null;
  let ouvert = true;
  const copie = { etat: 'Copier le code' };
  let dialogue: Dialogue;
  const rafraichir = () => dialogue.rafraichir();

  const echouer = (erreur: unknown) => {
    session?.fermer();
    session = null;
    echec = true;
    statut = "L'échange en direct a échoué.";
    message = { texte: messageDirect(erreur), erreur: true };
    rafraichir();
  };

  const valider = async () => {
    if (enCours) return;
    enCours = true;
    message = undefined;
    statut = 'Préparation du code de réponse…';
    rafraichir();
    let s: SessionReception;
    try {
      s = await SessionReception.rejoindre(invitation, parametres);
    } catch (erreur) {
      enCours = false;
      if (!ouvert) return;
      if (erreur instanceof ErreurDirect && erreur.code === 'code-invalide') {
        statut = statutInitial;
        message = { texte: messageDirect(erreur), erreur: true };
        return rafraichir();
      }
      return echouer(erreur);
    }
    if (!ouvert) return s.fermer();
    session = s;
    statut = '2. Renvoyez ce code de réponse à votre collègue. Gardez cette fenêtre ouverte : la réception commence dès qu\'il l\'a collé.';
    rafraichir();
    try {
      const texte = await s.recevoir((fait, total) => {
        statut = total === 0 ? 'Réception…' : `Réception : ${pourcentage(fait, total)} %`;
        rafraichir();
      });
      dialogue.fermer(); // closes the session gracefully: the acknowledgement leaves first
      recu(texte);
    } catch (erreur) {
      if (ouvert) echouer(erreur);
    }
  };

  dialogue = ouvrirDialogue({
    titre: 'Recevoir en direct (bêta)',
    classe: 'dialogue-direct',
    surFermeture: () => {
      ouvert = false;
      session?.fermer();
    },
    contenu: () => html`
      <p class="echange-statut" role="status">${statut}</p>
      ${echec
        ? nothing
        : session
          ? html`${boiteCode(session.reponse, copie, rafraichir)}<p>En attente de votre collègue…</p>`
          : zoneCollage("Code d'invitation", enCours, (v) => (invitation = v), invitation)}
      ${ligneMessage(message, 'alert')}
      <div class="dialogue-actions boutons">
        <button type="button" @click=${() => dialogue.fermer()}>${echec ? 'Fermer' : 'Annuler'}</button>
        ${session || echec ? nothing : html`<button type="button" class="principal" ?disabled=${enCours} @click=${valider}>Valider le code</button>`}
      </div>
    `,
  });
  return dialogue;
}
