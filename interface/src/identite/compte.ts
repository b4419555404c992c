// "Mon compte": rename, guided tours, password change, about. Rebuilt at each opening.
import { html, nothing } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { champ, ligneMessage, soumettreAvecBouton, type Message } from '../commun/message';
import { adresseSite, adresseSources, licence } from '../commun/projet';
import type { Acces } from '../demarrage/acces';
import { verifierMotDePasse } from '../ecrans-coffre/regle-mot-de-passe';
import { messageErreur } from '../hote/erreurs';
import { longueurNomMaximale } from './identite';
import { adressePageIdees } from './liens';

export type IdParcours = 'prise-en-main' | 'eleves' | 'niveaux';

export interface DependancesCompte {
  acces: Acces;
  changerMotDePasse(ancien: string, nouveau: string): Promise<void>;
  version(): Promise<string>;
  ouvrirAdresse(adresse: string): Promise<void>;
  /** Absent until the guided tour is wired: the section is then not shown. */
  demarrerParcours?: (id: IdParcours) => void;
  agentUtilisateur: string;
}

const parcours: [IdParcours, string][] = [
  ['prise-en-main', 'Prise en main'],
  ['eleves', 'Module Élèves'],
  ['niveaux', 'Module Niveaux DN MADE'],
];

export function ouvrirCompte(d: DependancesCompte): Dialogue {
  const messages: { nom?: Message; motDePasse?: Message; aPropos?: Message } = {};
  let version = '';
  let dialogue: Dialogue;
  const dire = (section: keyof typeof messages, message: Message) => {
    messages[section] = message;
    dialogue.rafraichir();
  };

  const renommer = (e: Event) => {
    e.preventDefault();
    const f = e.currentTarget as HTMLFormElement;
    if (!d.acces.renommer(champ(f, 'prenom'), champ(f, 'nomFamille')))
      return dire('nom', { texte: 'Indiquez votre prénom et votre nom.', erreur: true });
    const { prenom, nomFamille, nom } = d.acces.identite;
    (f.elements.namedItem('prenom') as HTMLInputElement).value = prenom;
    (f.elements.namedItem('nomFamille') as HTMLInputElement).value = nomFamille;
    dire('nom', { texte: `Enregistré : ${nom}. Ce nom accompagnera vos prochaines modifications et vos prochains envois.` });
  };

  const changerMotDePasse = (e: Event) => {
    const f = e.currentTarget as HTMLFormElement;
    const ancien = champ(f, 'ancien');
    const nouveau = champ(f, 'nouveau');
    const verdict = verifierMotDePasse(nouveau, champ(f, 'confirmation'));
    if (verdict !== 'accepte') {
      e.preventDefault();
      return dire('motDePasse', {
        texte:
          verdict === 'trop-court'
            ? 'Le nouveau mot de passe doit compter au moins 8 caractères.'
            : 'Les deux saisies du nouveau mot de passe ne sont pas identiques.',
        erreur: true,
      });
    }
    void soumettreAvecBouton(e, async () => {
      try {
        // The vault is sealed again: it must hold the latest changes first.
        const issue = await d.acces.enregistrerMaintenant();
        if (!issue.ok) throw issue.erreur;
        await d.changerMotDePasse(ancien, nouveau);
        f.reset();
        dire('motDePasse', { texte: 'Mot de passe changé. Votre code de secours reste le même.' });
      } catch (erreur) {
        dire('motDePasse', { texte: messageErreur(erreur), erreur: true });
      }
    });
  };

  const ouvrirLien = (adresse: () => string) => (e: Event) => {
    e.preventDefault();
    const cible = adresse();
    d.ouvrirAdresse(cible).catch(() =>
      dire('aPropos', { texte: `Le navigateur n'a pas pu être ouvert. Adresse : ${cible}`, erreur: true }),
    );
  };
  const lienIdees = () => adressePageIdees(version, d.agentUtilisateur);
  const { demarrerParcours } = d;

  dialogue = ouvrirDialogue({
    titre: 'Mon compte',
    classe: 'dialogue-compte',
    contenu: () => {
      const { prenom, nomFamille } = d.acces.identite;
      return html`
        <section>
          <h3>Votre nom</h3>
          <form @submit=${renommer}>
            <label>Votre prénom<input type="text" name="prenom" maxlength=${longueurNomMaximale} .defaultValue=${prenom} /></label>
            <label>Votre nom<input type="text" name="nomFamille" maxlength=${longueurNomMaximale} .defaultValue=${nomFamille} /></label>
            <button type="submit">Enregistrer le nom</button>
          </form>
          ${ligneMessage(messages.nom)}
        </section>
        ${demarrerParcours
          ? html`<section>
              <h3>Visites guidées</h3>
              <p>Relancez une visite pas à pas : elle éclaire là où cliquer et repère ce que vous avez déjà fait.</p>
              <div class="boutons">
                ${parcours.map(
                  ([id, libelle]) => html`<button type="button" @click=${() => (dialogue.fermer(), demarrerParcours(id))}>${libelle}</button>`,
                )}
              </div>
            </section>`
          : nothing}
        <section>
          <h3>Mot de passe</h3>
          <form @submit=${changerMotDePasse}>
            <label>Mot de passe actuel<input type="password" name="ancien" required autocomplete="current-password" /></label>
            <label>Nouveau mot de passe (8 caractères au moins)<input type="password" name="nouveau" required autocomplete="new-password" /></label>
            <label>Nouveau mot de passe, une seconde fois<input type="password" name="confirmation" required autocomplete="new-password" /></label>
            <button type="submit">Changer le mot de passe</button>
          </form>
          ${ligneMessage(messages.motDePasse)}
        </section>
        <section>
          <h3>À propos</h3>
          <p class="a-propos-version">${version ? `ORVEL, version ${version}` : 'ORVEL'}</p>
          <p>ORVEL est un logiciel libre, publié sous la licence ${licence} : vous pouvez l'utiliser, l'étudier, le modifier et le redistribuer. Vos données restent sur cet ordinateur ; ces liens s'ouvrent dans votre navigateur.</p>
          <ul class="liens">
            <li><a href=${lienIdees()} @click=${ouvrirLien(lienIdees)}>Proposer une idée ou signaler un bug</a></li>
            <li><a href=${adresseSite} @click=${ouvrirLien(() => adresseSite)}>Site et documentation</a></li>
            <li><a href=${adresseSources} @click=${ouvrirLien(() => adresseSources)}>Code source</a></li>
          </ul>
          ${ligneMessage(messages.aPropos)}
        </section>
        <div class="dialogue-actions"><button type="button" @click=${() => dialogue.fermer()}>Fermer</button></div>
      `;
    },
  });
  void d.version().then((v) => {
    version = v;
    dialogue.rafraichir();
  });
  return dialogue;
}
