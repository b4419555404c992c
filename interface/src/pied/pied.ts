// The footer: the application and its version, useful links, and the update check the teacher asks for.
import { html, nothing, render } from 'lit-html';
import { keyed } from 'lit-html/directives/keyed.js';
import { ligneMessage, type Message } from '../commun/message';
import { adresseConfidentialite, adresseSite, licence } from '../commun/projet';
import { messageErreur } from '../hote/erreurs';
import type { Verification } from '../hote/mises-a-jour';
import { adressePageIdees } from '../identite/liens';
import type { Issue } from '../stockage/planificateur';
import { notesAffichees } from './notes';

export interface DependancesPied {
  version(): Promise<string>;
  ouvrirAdresse(adresse: string): Promise<void>;
  verifier(): Promise<Verification>;
  installer(): Promise<'installee' | 'gestionnaire-de-paquets'>;
  enregistrerMaintenant(): Promise<Issue>;
  /** "À propos" opens "Mon compte" through its button. */
  ouvrirCompte(): void;
  agentUtilisateur: string;
}

interface Annonce {
  numero: number;
  version: string;
  notes: string;
  etat: 'proposee' | 'installation' | 'echec' | 'installee';
  message?: Message;
}

const infobulleRecherche =
  "ORVEL demande au dépôt du projet, chez son hébergeur, si une version plus récente est publiée. Aucune de vos données n'est transmise.";
const echecInstallation =
  "La mise à jour n'a pas pu être installée. Vérifiez votre connexion ; elle vous sera proposée de nouveau au prochain lancement.";

export function construirePied(d: DependancesPied): HTMLElement {
  const pied = document.createElement('footer');
  pied.id = 'pied';
  pied.className = 'pied';
  let version = '';
  let message: Message | undefined;
  let recherche = false;
  let annonce: Annonce | undefined;
  let numero = 0;

  const peindre = () => render(gabarit(), pied);

  const ouvrir = (adresse: () => string) => () => {
    message = undefined;
    peindre();
    d.ouvrirAdresse(adresse()).catch(() => {
      message = { texte: "Le navigateur n'a pas pu s'ouvrir.", erreur: true };
      peindre();
    });
  };

  const rechercher = async () => {
    if (recherche) return;
    recherche = true;
    message = { texte: "Recherche d'une mise à jour…" };
    peindre();
    const [v, verification] = await Promise.all([d.version(), d.verifier()]);
    if (v) version = v;
    if (verification.issue === 'disponible') {
      annonce = { numero: ++numero, version: verification.version, notes: verification.notes, etat: 'proposee' };
      message = { texte: 'Une nouvelle version vous est proposée.' };
    } else if (verification.issue === 'a-jour') {
      message = { texte: version ? `ORVEL est à jour (version ${version}).` : 'ORVEL est à jour.' };
    } else {
      message = { texte: "La vérification n'a pas abouti. Vérifiez votre connexion à Internet, puis réessayez.", erreur: true };
    }
    recherche = false;
    peindre();
  };

  const installer = async (a: Annonce) => {
    if (a.etat === 'installation' || a.etat === 'installee') return;
    a.etat = 'installation';
    a.message = undefined;
    peindre();
    // The application restarts on the new version: the latest changes must be in the vault first.
    const enregistre = await d.enregistrerMaintenant();
    if (!enregistre.ok) {
      a.etat = 'echec';
      a.message = {
        texte: "Vos dernières modifications n'ont pas pu être enregistrées : la mise à jour n'a pas été installée. " + messageErreur(enregistre.erreur),
        erreur: true,
      };
      return peindre();
    }
    try {
      if ((await d.installer()) === 'installee') {
        a.etat = 'installee';
        a.message = { texte: 'Mise à jour installée : ORVEL redémarre.' };
      } else {
        a.etat = 'proposee';
        a.message = {
          texte:
            "ORVEL a été installé par le gestionnaire de logiciels de votre système : c'est lui qui installe ses mises à jour. La page de cette version vient de s'ouvrir dans votre navigateur.",
        };
      }
    } catch {
      a.etat = 'echec';
      a.message = { texte: echecInstallation, erreur: true };
    }
    peindre();
  };

  const libelleInstaller = (a: Annonce) =>
    a.etat === 'installation' || a.etat === 'installee' ? 'Installation…' : a.etat === 'echec' ? 'Réessayer' : 'Installer et redémarrer';

  const gabaritAnnonce = (a: Annonce) => html`<div class="annonce-mise-a-jour" role="status">
    <p><strong>ORVEL ${a.version} est disponible</strong></p>
    <p class="annonce-notes">${notesAffichees(a.notes)}</p>
    ${ligneMessage(a.message, 'alert')}
    <div class="annonce-boutons">
      <button type="button" @click=${() => ((annonce = undefined), peindre())}>Plus tard</button>
      <button type="button" class="bouton-principal" ?disabled=${a.etat === 'installation' || a.etat === 'installee'} @click=${() => installer(a)}>
        ${libelleInstaller(a)}
      </button>
    </div>
  </div>`;

  const gabarit = () => html`
    ${annonce ? keyed(annonce.numero, gabaritAnnonce(annonce)) : nothing}
    <div class="pied-ligne">
      <span class="pied-identite">${version ? `ORVEL ${version}` : 'ORVEL'} · licence ${licence}</span>
      <nav class="pied-liens" aria-label="Liens utiles">
        <button type="button" class="lien" title=${infobulleRecherche} ?disabled=${recherche} @click=${rechercher}>Rechercher une mise à jour</button>
        <button type="button" class="lien" @click=${() => d.ouvrirCompte()}>À propos</button>
        <button type="button" class="lien" @click=${ouvrir(() => adresseConfidentialite)}>Confidentialité</button>
        <button type="button" class="lien" @click=${ouvrir(() => adresseSite)}>Site et documentation</button>
        <button type="button" class="lien" @click=${ouvrir(() => adressePageIdees(version, d.agentUtilisateur))}>Proposer une idée ou signaler un bug</button>
      </nav>
      ${ligneMessage(message, 'status', 'message pied-message')}
    </div>
  `;

  peindre();
  void d.version().then((v) => {
    version = v;
    peindre();
  });
  return pied;
}
