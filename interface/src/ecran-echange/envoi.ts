// The send dialog: the teacher ticks assessments and referentials, optionally with students
// (then the file is protected by a password), and the package is written as a file.
import { html, nothing } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { ligneMessage, type Message } from '../commun/message';
import { entreeDuDiplome, type EntreeCatalogue } from '../echange/catalogue';
import { contenuVide } from '../echange/empreinte';
import { construirePaquet, ecrirePaquet, envoiTropVolumineux, nomFichierPaquet } from '../echange/paquet';
import { verifierMotDePasse } from '../ecrans-coffre/regle-mot-de-passe';
import type { CommandesEchange } from '../hote/commandes-echange';
import { ErreurCoffre, messageErreur } from '../hote/erreurs';
import type { Entrees } from '../stockage/entrees';
import { cleFiches, cleJournal, lireFichesPartagees, lireJournal } from '../stockage/journal';
import { ouvrirErreur } from './dialogue-erreur';
import { dateLongue, texteTampon } from './formats';

export interface DependancesEnvoi {
  /** The snapshot the dialog is built from. */
  entrees: Entrees;
  catalogue: readonly EntreeCatalogue[];
  /** The teacher's display name, which signs the package. */
  nom: string;
  maintenant(): Date;
  commandes: Pick<CommandesEchange, 'enregistrerFichier' | 'enregistrerFichierProtege' | 'protegerTexte'>;
  /** Direct mode: the package text (sealed when it holds students) goes to the direct sending dialog. */
  direct?: (texte: string, scelle: boolean) => void;
}

export interface LigneReferentiel {
  diplomeId: string;
  titre: string;
  detail: string;
}

export interface LigneEvaluation {
  id: string;
  titre: string;
  detail: string;
}

export const messageMotDePasseEnvoi =
  "Choisissez un mot de passe d'au moins 8 caractères et saisissez-le deux fois à l'identique.";

/**
 * One row per diploma (its version in force, else its working referential), in catalogue order.
 * A referential with no content is not offered: there is nothing in it to send.
 */
export function lignesReferentiels(catalogue: readonly EntreeCatalogue[]): LigneReferentiel[] {
  const vus = new Set<string>();
  const lignes: LigneReferentiel[] = [];
  for (const { diplomeId } of catalogue) {
    if (vus.has(diplomeId)) continue;
    vus.add(diplomeId);
    const e = entreeDuDiplome(catalogue, diplomeId);
    if (!e || contenuVide(e.contenu)) continue;
    lignes.push({
      diplomeId,
      titre: e.diplome + ' — ' + e.mention,
      detail: e.versionId === '' ? 'Référentiel de travail, non validé.' : 'Version en vigueur, validée le ' + dateLongue(e.dateVersion) + '.',
    });
  }
  return lignes;
}

export function lignesEvaluations(entrees: Entrees): LigneEvaluation[] {
  const journal = lireJournal(entrees[cleJournal]);
  return lireFichesPartagees(entrees[cleFiches]).map(({ id, fiche }) => {
    const titre = typeof fiche.titre === 'string' && fiche.titre.trim() !== '' ? fiche.titre : '(sans intitulé)';
    const classes = Array.isArray(fiche.classes) ? fiche.classes.filter((c): c is string => typeof c === 'string' && c !== '').join(', ') : '';
    const tampon = journal.get(id);
    const parties = [classes, typeof fiche.semestre === 'string' ? fiche.semestre : '', tampon ? 'modifiée le ' + texteTampon(tampon.le, tampon.par) : ''];
    return { id, titre, detail: parties.filter((p) => p !== '').join(' · ') };
  });
}

/** Whether a row shows under the query: plain lower-casing, no accent folding. */
export function visible(ligne: LigneEvaluation, requete: string): boolean {
  const q = requete.trim().toLowerCase();
  return q === '' || (ligne.titre + ' ' + ligne.detail).toLowerCase().includes(q);
}

export function ouvrirEnvoi(d: DependancesEnvoi): Dialogue | null {
  const referentiels = lignesReferentiels(d.catalogue);
  const evaluations = lignesEvaluations(d.entrees);
  const direct = d.direct;
  if (referentiels.length === 0 && evaluations.length === 0) {
    ouvrirErreur(direct ? 'Envoyer en direct' : 'Envoyer', "Vous n'avez encore ni évaluation enregistrée ni référentiel à envoyer.");
    return null;
  }

  const cochees = new Set<string>();
  const diplomes: string[] = []; // in the order they were ticked
  let requete = '';
  let avecEleves = false;
  let motDePasse = '';
  let confirmation = '';
  let enCours = false;
  let message: Message | undefined;
  let dialogue: Dialogue;

  const compte = () => cochees.size + diplomes.length;
  const rafraichir = () => dialogue.rafraichir();
  const basculerEvaluation = (id: string, oui: boolean) => (oui ? cochees.add(id) : cochees.delete(id), rafraichir());
  const basculerDiplome = (id: string, oui: boolean) => {
    const i = diplomes.indexOf(id);
    if (i >= 0) diplomes.splice(i, 1);
    if (oui) diplomes.push(id);
    rafraichir();
  };
  const toutes = (oui: boolean) => {
    for (const l of evaluations) if (visible(l, requete)) (oui ? cochees.add(l.id) : cochees.delete(l.id));
    rafraichir();
  };

  const envoyer = async () => {
    if (enCours || compte() === 0) return;
    message = undefined;
    if (avecEleves && verifierMotDePasse(motDePasse, confirmation) !== 'accepte') {
      message = { texte: messageMotDePasseEnvoi, erreur: true };
      return rafraichir();
    }
    enCours = true;
    rafraichir();
    try {
      const paquet = construirePaquet({
        entrees: d.entrees,
        evaluations: cochees,
        diplomes,
        instant: d.maintenant(),
        expediteur: d.nom,
        catalogue: d.catalogue,
        eleves: avecEleves,
      });
      const texte = ecrirePaquet(paquet);
      // What the colleague could not open is not sent.
      const forme = direct ? (avecEleves ? 'direct-protege' : 'direct') : avecEleves ? 'protege' : 'fichier';
      if (envoiTropVolumineux(texte, forme)) throw new ErreurCoffre('fichier-trop-volumineux');
      if (direct) {
        const envoye = avecEleves ? await d.commandes.protegerTexte(texte, motDePasse) : texte;
        enCours = false;
        dialogue.fermer();
        return direct(envoye, avecEleves);
      }
      const ecrit = avecEleves
        ? await d.commandes.enregistrerFichierProtege(nomFichierPaquet, texte, motDePasse)
        : await d.commandes.enregistrerFichier(new TextEncoder().encode(texte), nomFichierPaquet);
      if (ecrit) {
        enCours = false;
        return dialogue.fermer();
      }
    } catch (erreur) {
      message = { texte: messageErreur(erreur), erreur: true };
    }
    enCours = false;
    rafraichir();
  };

  dialogue = ouvrirDialogue({
    titre: direct ? 'Envoyer en direct (bêta)' : 'Envoyer des évaluations et des référentiels',
    classe: 'dialogue-envoi',
    contenu: () => html`
      <p>
        Cochez ce que vous envoyez. ${direct ? "L'envoi" : 'Le fichier'} sera signé de votre nom (${d.nom}) et ne contient ni noms d'élèves, ni résultats, ni votre suivi, sauf si vous cochez l'option en bas de cette fenêtre. Chaque évaluation emporte l'empreinte de son référentiel, que vous envoyiez le référentiel ou non.
      </p>
      <div class="echange-outils">
        <input
          type="search"
          placeholder="Filtrer par intitulé ou promotion"
          aria-label="Filtrer par intitulé ou promotion"
          .value=${requete}
          @input=${(e: Event) => ((requete = (e.target as HTMLInputElement).value), rafraichir())}
        />
        <button type="button" @click=${() => toutes(true)}>Toutes les évaluations</button>
        <button type="button" @click=${() => toutes(false)}>Aucune</button>
      </div>
      <ul class="echange-liste">
        ${referentiels.map(
          (l) => html`<li>
            <label>
              <input type="checkbox" .checked=${diplomes.includes(l.diplomeId)} @change=${(e: Event) => basculerDiplome(l.diplomeId, (e.target as HTMLInputElement).checked)} />
              <span class="badge">Référentiel</span>
              <span class="echange-ligne-titre">${l.titre}</span>
            </label>
            <p class="echange-detail">${l.detail}</p>
          </li>`,
        )}
        ${evaluations.map(
          (l) => html`<li ?hidden=${!visible(l, requete)}>
            <label>
              <input type="checkbox" .checked=${cochees.has(l.id)} @change=${(e: Event) => basculerEvaluation(l.id, (e.target as HTMLInputElement).checked)} />
              <span class="echange-ligne-titre">${l.titre}</span>
            </label>
            ${l.detail ? html`<p class="echange-detail">${l.detail}</p>` : nothing}
          </li>`,
        )}
      </ul>
      <div class="echange-option">
        <label class="echange-case">
          <input type="checkbox" name="eleves" .checked=${avecEleves} @change=${(e: Event) => ((avecEleves = (e.target as HTMLInputElement).checked), rafraichir())} />
          <span>${direct
            ? "Inclure les élèves et leurs résultats. L'envoi est alors chiffré : communiquez son mot de passe par un autre moyen que le code d'invitation."
            : 'Inclure les élèves et leurs résultats. Le fichier est alors chiffré : communiquez son mot de passe par un autre moyen que le fichier.'}</span>
        </label>
        ${avecEleves
          ? html`<div class="echange-mots-de-passe">
              <input type="password" name="motDePasse" autocomplete="new-password" placeholder="Mot de passe du fichier" aria-label="Mot de passe du fichier"
                .value=${motDePasse} @input=${(e: Event) => (motDePasse = (e.target as HTMLInputElement).value)} />
              <input type="password" name="confirmation" autocomplete="new-password" placeholder="Mot de passe, une seconde fois" aria-label="Mot de passe, une seconde fois"
                .value=${confirmation} @input=${(e: Event) => (confirmation = (e.target as HTMLInputElement).value)} />
            </div>`
          : nothing}
      </div>
      ${ligneMessage(message, 'alert')}
      <div class="dialogue-actions boutons">
        <button type="button" @click=${() => dialogue.fermer()}>Annuler</button>
        <button type="button" class="principal" ?disabled=${enCours || compte() === 0} @click=${envoyer}>${direct ? "Préparer l'envoi" : 'Créer le fichier'} (${compte()})</button>
      </div>
    `,
  });
  return dialogue;
}
