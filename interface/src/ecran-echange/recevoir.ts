// Receiving: a file (or a text from elsewhere), its password when it is protected, then the
// dialog "Ce que ce fichier changerait" where the teacher chooses what to keep.
import { html, nothing, type TemplateResult } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { champ, ligneMessage, soumettreAvecBouton, type Message } from '../commun/message';
import type { Acces } from '../demarrage/acces';
import type { EntreeCatalogue } from '../echange/catalogue';
import {
  comparerEvaluations,
  comparerReferentiels,
  type ComparaisonEvaluation,
  type ComparaisonReferentiel,
  type DifferencesType,
  type EtatReferentiel,
} from '../echange/comparaison';
import { acceptesParDefaut, apercuEleves, appliquerEleves, type LigneEleves } from '../echange/eleves-recus';
import { expediteurInconnu } from '../echange/fusion';
import { estEnveloppeProtegee, lirePaquet, messagesLecture, type Paquet } from '../echange/paquet';
import { appliquerChoix } from '../echange/reception';
import type { CommandesEchange } from '../hote/commandes-echange';
import { messageErreur } from '../hote/erreurs';
import { ouvrirErreur, type TitreErreur } from './dialogue-erreur';
import { dateHeureCourte, dateLongue, texteTampon } from './formats';

export interface DependancesReception {
  acces: Pick<Acces, 'lireEntrees' | 'remplacerEntrees' | 'dresserCatalogue'>;
  commandes: Pick<CommandesEchange, 'ouvrirFichierEchange' | 'dechiffrerFichier'>;
  maintenant(): Date;
}

export const messageVide = 'Ce fichier ne contient ni évaluation ni référentiel.';

/** "Recevoir": the open dialog, then the received text; a cancelled dialog ends silently. */
export async function recevoirFichier(d: DependancesReception): Promise<void> {
  let texte: string | null;
  try {
    texte = await d.commandes.ouvrirFichierEchange();
  } catch (erreur) {
    ouvrirErreur('Recevoir', messageErreur(erreur));
    return;
  }
  if (texte !== null) await recevoirTexte(d, texte);
}

/** A received text, from a file or from elsewhere: nothing in it can stop the application. */
export async function recevoirTexte(d: DependancesReception, texte: string, titreErreur: TitreErreur = 'Recevoir'): Promise<void> {
  try {
    const protege = estEnveloppeProtegee(texte);
    const clair = protege ? await demanderMotDePasse(d, texte) : texte;
    if (clair === null) return;
    const lu = lirePaquet(clair, protege);
    if ('erreur' in lu) return void ouvrirErreur(titreErreur, messagesLecture[lu.erreur]);
    if (lu.evaluations.length === 0 && lu.referentiels.length === 0) return void ouvrirErreur(titreErreur, messageVide);
    const entrees = d.acces.lireEntrees();
    const catalogue = await d.acces.dresserCatalogue(entrees);
    ouvrirReception(d, lu, catalogue, comparerEvaluations(entrees, lu, catalogue), comparerReferentiels(lu, catalogue), apercuEleves(entrees, lu, catalogue));
  } catch {
    ouvrirErreur(titreErreur, messagesLecture.illisible);
  }
}

/** "Fichier protégé": the plain text once the password opened it, or null when the teacher gave up. */
function demanderMotDePasse(d: DependancesReception, fichier: string): Promise<string | null> {
  return new Promise((resultat) => {
    let message: Message | undefined;
    let clair: string | null = null;
    const ouvrir = (e: Event) => {
      const formulaire = e.currentTarget as HTMLFormElement;
      void soumettreAvecBouton(e, async () => {
        try {
          clair = await d.commandes.dechiffrerFichier(fichier, champ(formulaire, 'motDePasse'));
          dialogue.fermer();
        } catch (erreur) {
          message = { texte: messageErreur(erreur), erreur: true };
          dialogue.rafraichir();
        }
      });
    };
    const dialogue = ouvrirDialogue({
      titre: 'Fichier protégé',
      classe: 'dialogue-fichier-protege',
      surFermeture: () => resultat(clair),
      contenu: () => html`
        <form @submit=${ouvrir}>
          <p>Ce fichier contient des élèves et leurs résultats. Saisissez le mot de passe que son expéditeur vous a communiqué.</p>
          <input type="password" name="motDePasse" required autocomplete="off" placeholder="Mot de passe du fichier" aria-label="Mot de passe du fichier" />
          ${ligneMessage(message, 'alert')}
          <div class="dialogue-actions boutons">
            <button type="button" @click=${() => dialogue.fermer()}>Renoncer</button>
            <button type="submit">Ouvrir</button>
          </div>
        </form>
      `,
    });
  });
}

// ---------------------------------------------------------------------------------------------
// The dialog's texts, computed apart from the drawing.

const badgesEvaluation = { creer: 'Nouvelle', modifier: 'Modifiée', aucune: 'Identique' } as const;
const badgesReferentiel = { ajouter: 'Nouvelle version', aucune: 'Identique', 'creer-diplome': 'Nouveau diplôme' } as const;
const ordreActions = { creer: 0, modifier: 1, aucune: 2 } as const;

const textesEtat: Record<EtatReferentiel['etat'], string> = {
  identique: 'Même référentiel que le vôtre.',
  different: 'Référentiel différent du vôtre : certaines compétences peuvent ne pas correspondre.',
  'diplome-absent': "Ce diplôme ou cette mention n'existe pas dans votre établissement.",
  inconnue: 'Le fichier ne précise pas sur quel référentiel elle a été construite.',
};

const libellesTypes = [
  ['competences', 'Compétences'],
  ['ecs', 'Enseignements constitutifs'],
  ['ues', "Unités d'enseignement"],
  ['blocs', 'Blocs'],
] as const;

/** Assessments grouped new, changed, identical, each group in package order. */
export function ordonnerEvaluations(evaluations: readonly ComparaisonEvaluation[]): ComparaisonEvaluation[] {
  return [...evaluations].sort((a, b) => ordreActions[a.action] - ordreActions[b.action]);
}

function cles(liste: readonly string[]): string {
  return liste.slice(0, 6).join(', ') + (liste.length > 6 ? '…' : '');
}

/** One line per kind that differs, e.g. "Compétences : 2 en plus (C1, C2) · 1 en moins (C9)." */
export function lignesDifferences(r: ComparaisonReferentiel): string[] {
  if (!r.differences) return [];
  const lignes: string[] = [];
  for (const [type, libelle] of libellesTypes) {
    const d: DifferencesType = r.differences[type];
    const parties = [
      d.ajoutes.length ? `${d.ajoutes.length} en plus (${cles(d.ajoutes)})` : '',
      d.retires.length ? `${d.retires.length} en moins (${cles(d.retires)})` : '',
      d.modifies.length ? `${d.modifies.length} modifié(s) (${cles(d.modifies)})` : '',
    ].filter((p) => p !== '');
    if (parties.length) lignes.push(libelle + ' : ' + parties.join(' · ') + '.');
  }
  return lignes;
}

export function texteLigneEleves(l: LigneEleves): string {
  const suite = l.promotionCreee
    ? ' · la promotion sera créée'
    : l.elevesAjoutes > 0
      ? ` · ${l.elevesAjoutes} élève(s) ajouté(s) à votre promotion`
      : '';
  return (
    `Recevoir les résultats des élèves : ${l.bilan.nouveaux} élève(s) sans résultat chez vous, ` +
    `${l.bilan.differents} aux résultats différents des vôtres, ${l.bilan.identiques} identiques${suite}.`
  );
}

export interface SelectionReception {
  evaluations: Set<string>;
  referentiels: Set<string>;
  acceptes: Set<string>;
  aRemplacer: Set<string>;
}

export function selectionInitiale(
  evaluations: readonly ComparaisonEvaluation[],
  referentiels: readonly ComparaisonReferentiel[],
  eleves: ReadonlyMap<string, LigneEleves>,
): SelectionReception {
  return {
    evaluations: new Set(evaluations.filter((e) => e.proposee).map((e) => e.identifiant)),
    referentiels: new Set(referentiels.filter((r) => r.action !== 'aucune').map((r) => r.identifiant)),
    acceptes: acceptesParDefaut(eleves),
    aRemplacer: new Set(),
  };
}

/**
 * What "Appliquer" counts. A students' row counts only when its assessment will exist: one of a
 * new assessment left unticked would change nothing.
 */
export function compteAppliquer(s: SelectionReception, evaluations: readonly ComparaisonEvaluation[]): number {
  const ticked = evaluations.filter((e) => e.action !== 'aucune' && s.evaluations.has(e.identifiant)).length;
  const creees = new Set(evaluations.filter((e) => e.action === 'creer').map((e) => e.identifiant));
  const eleves = [...s.acceptes].filter((id) => !creees.has(id) || s.evaluations.has(id)).length;
  return ticked + s.referentiels.size + eleves;
}

// ---------------------------------------------------------------------------------------------
// The dialog

function ouvrirReception(
  d: DependancesReception,
  paquet: Paquet,
  catalogue: readonly EntreeCatalogue[],
  evaluations: ComparaisonEvaluation[],
  referentiels: ComparaisonReferentiel[],
  eleves: Map<string, LigneEleves>,
): Dialogue {
  const s = selectionInitiale(evaluations, referentiels, eleves);
  const expediteur = paquet.expediteur || expediteurInconnu;
  let enCours = false;
  let message: Message | undefined;
  let dialogue: Dialogue;
  const rafraichir = () => dialogue.rafraichir();
  const basculer = (ensemble: Set<string>, id: string) => (e: Event) => {
    if ((e.target as HTMLInputElement).checked) ensemble.add(id);
    else ensemble.delete(id);
    rafraichir();
  };
  const nombre = (action: ComparaisonEvaluation['action']) => evaluations.filter((e) => e.action === action).length;
  const bilan =
    `${nombre('creer')} nouvelle(s) · ${nombre('modifier')} modifiée(s) · ${nombre('aucune')} identique(s). ` +
    "Rien n'est changé tant que vous n'avez pas validé. Vos évaluations absentes de ce fichier ne sont pas touchées.";

  const appliquer = async () => {
    if (enCours) return;
    enCours = true;
    message = undefined;
    rafraichir();
    // Applied to the map as it is now, not to the snapshot shown: nothing saved meanwhile is lost.
    const issue = await appliquerChoix(
      d.acces,
      evaluations,
      referentiels,
      { evaluations: s.evaluations, referentiels: s.referentiels },
      {
        instant: d.maintenant(),
        expediteur: paquet.expediteur,
        etapeEleves: (e) => appliquerEleves(e, paquet, catalogue, { acceptes: s.acceptes, aRemplacer: s.aRemplacer }),
      },
    );
    // On success the interface restarts from the saved map.
    if (issue.ok) return;
    message = { texte: messageErreur(issue.erreur), erreur: true };
    enCours = false;
    rafraichir();
  };

  const caseACocher = (coche: boolean, desactive: boolean, changer: (e: Event) => void) =>
    html`<input type="checkbox" .checked=${coche} ?disabled=${desactive} @change=${changer} />`;
  const detail = (texte: string, alerte = false) => html`<p class="echange-detail ${alerte ? 'alerte' : ''}">${texte}</p>`;

  const ligneReferentiel = (r: ComparaisonReferentiel): TemplateResult => {
    const differences = lignesDifferences(r);
    return html`<li class=${r.action === 'aucune' ? 'inactif' : ''}>
      <label>
        ${caseACocher(s.referentiels.has(r.identifiant), r.action === 'aucune', basculer(s.referentiels, r.identifiant))}
        <span class="badge ${r.action}">${badgesReferentiel[r.action]}</span>
        <span class="echange-ligne-titre">${'Référentiel ' + r.diplome + ' — ' + r.mention}</span>
      </label>
      ${detail(r.dateVersion === '' ? 'Référentiel de travail, non validé par son auteur.' : 'Version validée le ' + dateLongue(r.dateVersion) + '.')}
      ${r.action === 'ajouter'
        ? html`${(differences.length ? differences : ['Écarts limités aux niveaux ou aux réglages du diplôme.']).map((l) => detail('Par rapport au vôtre — ' + l))}
          ${detail('Il sera ajouté comme nouvelle version, sans être activé : votre référentiel et vos promotions ne changent pas.')}`
        : nothing}
      ${r.action === 'creer-diplome' ? detail("Ce diplôme n'existe pas encore chez vous : il sera créé avec ce référentiel, prêt à l'emploi.") : nothing}
    </li>`;
  };

  const ligneEleves = (id: string): TemplateResult | typeof nothing => {
    const l = eleves.get(id);
    if (!l) return nothing;
    if (!l.possible)
      return detail("Résultats d'élèves non importables : la promotion concernée relève d'un diplôme absent de votre établissement.", true);
    return html`<div class="echange-detail">
      <label>${caseACocher(s.acceptes.has(id), false, basculer(s.acceptes, id))} <span>${texteLigneEleves(l)}</span></label>
      ${l.bilan.differents > 0
        ? html`<label>${caseACocher(s.aRemplacer.has(id), false, basculer(s.aRemplacer, id))}
            <span>Remplacer mes résultats différents par ceux du fichier (sinon les miens sont gardés).</span></label>`
        : nothing}
    </div>`;
  };

  const ligneEvaluation = (e: ComparaisonEvaluation): TemplateResult => {
    const dansFichier = 'Dans le fichier : ' + texteTampon(e.modifieDansFichierLe, e.modifieDansFichierPar);
    return html`<li class=${e.action === 'aucune' ? 'inactif' : ''}>
      <label>
        ${caseACocher(s.evaluations.has(e.identifiant), e.action === 'aucune', basculer(s.evaluations, e.identifiant))}
        <span class="badge ${e.action}">${badgesEvaluation[e.action]}</span>
        <span class="echange-ligne-titre">${e.titre}</span>
      </label>
      ${detail(e.action === 'creer' ? dansFichier : 'Chez vous : ' + texteTampon(e.modifieIciLe, e.modifieIciPar) + ' · ' + dansFichier)}
      ${e.rubriquesModifiees.length ? detail('Ce qui change : ' + e.rubriquesModifiees.join(', ') + '.') : nothing}
      ${e.action === 'modifier' ? detail('Vos élèves, leurs résultats et votre suivi sont conservés.') : nothing}
      ${e.versionLocalePlusRecente ? detail('Votre version est plus récente que celle du fichier : elle serait remplacée.', true) : nothing}
      ${e.action !== 'aucune' ? detail(textesEtat[e.referentiel.etat], e.referentiel.etat !== 'identique') : nothing}
      ${ligneEleves(e.identifiant)}
    </li>`;
  };

  dialogue = ouvrirDialogue({
    titre: 'Ce que ce fichier changerait',
    classe: 'dialogue-reception',
    contenu: () => {
      const n = compteAppliquer(s, evaluations);
      return html`
        <p class="echange-entete">${'Fichier créé par ' + expediteur + ' le ' + dateHeureCourte(paquet.creeLe) + '.'}</p>
        <p class="echange-bilan">${bilan}</p>
        <ul class="echange-liste">
          ${referentiels.map(ligneReferentiel)} ${ordonnerEvaluations(evaluations).map(ligneEvaluation)}
        </ul>
        ${ligneMessage(message, 'alert')}
        <div class="dialogue-actions boutons">
          <button type="button" @click=${() => dialogue.fermer()}>Annuler</button>
          <button type="button" class="principal" ?disabled=${enCours || n === 0} @click=${appliquer}>Appliquer (${n})</button>
        </div>
      `;
    },
  });
  return dialogue;
}
