// The dialogs of the student-data panel. Every change is computed on a fresh copy of the entry map
// when the teacher confirms, and applied whole; nothing is written before.
import { html, nothing } from 'lit-html';
import { dateCourte, dateLocale } from '../commun/dates';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';
import { ligneMessage, type Message } from '../commun/message';
import { normaliserComparaison } from '../commun/texte';
import { messageErreur } from '../hote/erreurs';
import type { Entrees } from '../stockage/entrees';
import type { Issue } from '../stockage/planificateur';
import { lignesConservation, resultatsOrphelins, type LigneConservation } from './conservation';
import { diplomes, lireDonneesPartagees, modifierCarte } from './donnees';
import { effacer, type Comptes } from './effacement';
import { elevesConnus, libelleEleve, type EleveConnu } from './eleves-connus';
import { exportEleve, nomFichierExport, texteExport } from './export';
import { traiterPromotions, type Traitement } from './traitement';

export interface DependancesDonneesEleves {
  lireEntrees(): Entrees;
  /** Saves the new map and reloads; on failure nothing has changed. */
  remplacerEntrees(entrees: Entrees): Promise<Issue>;
  /** True when written, false when the teacher cancelled the save dialog. */
  enregistrerFichier(octets: Uint8Array, nomFichier: string): Promise<boolean>;
  aujourdhui(): Date;
}

/** A second press confirms only this long after the one that asked for it: a double-click never does. */
const delaiConfirmationMs = 500;

export function ouvrirDonneesEleve(d: DependancesDonneesEleves): Dialogue {
  // Read only, like the export below: the text is parsed once for both and for the panels.
  const connus = elevesConnus(lireDonneesPartagees(d.lireEntrees()));
  let choisi = 0;
  let message: Message | undefined;
  let exportEnCours = false;

  const exporter = async (dialogue: Dialogue) => {
    const eleve = connus[choisi];
    if (exportEnCours || !eleve) return;
    exportEnCours = true;
    message = undefined;
    dialogue.rafraichir();
    const date = dateLocale(d.aujourdhui());
    const donnees = exportEleve(lireDonneesPartagees(d.lireEntrees()), eleve, date);
    try {
      if (await d.enregistrerFichier(new TextEncoder().encode(texteExport(donnees)), nomFichierExport(eleve.nom, date)))
        message = {
          texte: `Données de ${eleve.nom} enregistrées (${donnees.evaluations.length} évaluation(s)). Ce fichier n'est pas protégé : remettez-le directement à l'élève ou à sa famille.`,
        };
    } catch (erreur) {
      message = { texte: messageErreur(erreur), erreur: true };
    }
    exportEnCours = false;
    dialogue.rafraichir();
  };

  return ouvrirDialogue({
    titre: "Données d'un élève",
    classe: 'dialogue-donnees-eleve',
    contenu: (dialogue) => html`
      <p>Un élève ou sa famille peut demander à consulter ses données ou à les faire effacer. Choisissez l'élève, puis exportez ses données pour les lui remettre, ou effacez-le de ORVEL.</p>
      ${connus.length
        ? html`
            <label>Élève
              <select name="eleve" @change=${(e: Event) => ((choisi = Number((e.target as HTMLSelectElement).value)), (message = undefined), dialogue.rafraichir())}>
                ${connus.map((e, i) => html`<option value=${i} ?selected=${i === choisi}>${libelleEleve(e)}</option>`)}
              </select>
            </label>
            <div class="boutons">
              <button type="button" ?disabled=${exportEnCours} @click=${() => exporter(dialogue)}>Exporter ses données…</button>
              <button type="button" @click=${() => {
                const eleve = connus[choisi];
                if (eleve) ouvrirEffacement(d, eleve);
              }}>Effacer cet élève…</button>
            </div>
            ${ligneMessage(message)}
            <p class="note-aide">Pour corriger le nom d'un élève, utilisez l'écran Promotions : la correction s'applique à toutes ses évaluations.</p>
          `
        : html`<p>Aucun élève n'est enregistré dans ORVEL.</p>`}
      <div class="dialogue-actions"><button type="button" @click=${() => dialogue.fermer()}>Fermer</button></div>
    `,
  });
}

function effacement(entrees: Entrees, eleve: EleveConnu): { entrees: Entrees; comptes: Comptes } {
  let comptes: Comptes = { promotions: 0, evaluations: 0, listes: 0 };
  const ids = new Set(eleve.identifiants);
  const nom = normaliserComparaison(eleve.nom);
  const apres = modifierCarte(entrees, (donnees, principale) => {
    const c = effacer(donnees, ids, nom);
    if (principale) comptes = c;
  });
  return { entrees: apres, comptes };
}

function ouvrirEffacement(d: DependancesDonneesEleves, eleve: EleveConnu): Dialogue {
  const { comptes } = effacement(d.lireEntrees(), eleve);
  let erreur: Message | undefined;
  let enCours = false;

  const confirmer = async (dialogue: Dialogue) => {
    if (enCours) return;
    enCours = true;
    erreur = undefined;
    dialogue.rafraichir();
    // From the map as it is now: anything written since the dialog opened is kept.
    const issue = await d.remplacerEntrees(effacement(d.lireEntrees(), eleve).entrees);
    if (issue.ok) return;
    erreur = { texte: messageErreur(issue.erreur), erreur: true };
    enCours = false;
    dialogue.rafraichir();
  };

  return ouvrirDialogue({
    titre: `Effacer ${eleve.nom}`,
    classe: 'dialogue-effacement',
    contenu: (dialogue) => html`
      <p>${eleve.nom} sera retiré(e) de ${comptes.promotions} promotion(s) et de ${comptes.evaluations} évaluation(s), brouillon en cours compris.</p>
      ${comptes.listes > 0
        ? html`<p>Son nom sera aussi retiré de ${comptes.listes} liste(s) saisie(s) à la main : vérifiez qu'il ne s'agit pas d'un homonyme.</p>`
        : nothing}
      <p>Cet effacement est définitif. Les sauvegardes automatiques de ORVEL, chiffrées, en gardent une trace jusqu'à leur remplacement : il en reste une par jour d'utilisation, pour les dix derniers.</p>
      <p>Un nom cité dans un texte libre (appréciation, consignes) n'est pas recherché : relisez-les si besoin.</p>
      ${ligneMessage(erreur, 'alert')}
      <div class="dialogue-actions">
        <button type="button" @click=${() => dialogue.fermer()}>Annuler</button>
        <button type="button" class="bouton-danger" ?disabled=${enCours} @click=${() => confirmer(dialogue)}>Effacer définitivement</button>
      </div>
    `,
  });
}

function texteLigne(l: LigneConservation): string {
  const debut = `${l.nom} : ${l.eleves} élève(s), `;
  if (!l.sortie) return debut + "année d'entrée inconnue";
  if (l.echue) return debut + `sortie le ${dateCourte(l.sortie)}, durée de conservation dépassée depuis le ${dateCourte(l.echeance)}`;
  return debut + `sortie le ${dateCourte(l.sortie)}, à conserver jusqu'au ${dateCourte(l.echeance)}`;
}

const libelles: Record<Traitement, string> = { anonymiser: 'Anonymiser', effacer: 'Effacer définitivement' };

export function ouvrirPromotions(d: DependancesDonneesEleves, horloge: () => number = Date.now): Dialogue {
  const entrees = d.lireEntrees();
  const donnees = lireDonneesPartagees(entrees);
  const lignes = lignesConservation(donnees, diplomes(entrees), dateLocale(d.aujourdhui()));
  const orphelins = resultatsOrphelins(donnees);
  const cochees = new Set(lignes.filter((l) => l.echue).map((l) => l.id));
  const gardes = new Set(lignes.flatMap((l) => l.redoublants.map((r) => r.id)));
  let orphelinsCoches = orphelins.length > 0;
  let armement: { traitement: Traitement; instant: number } | undefined;
  let erreur: Message | undefined;
  let enCours = false;

  const basculer = (ensemble: Set<string>, id: string) => (e: Event) => {
    if ((e.target as HTMLInputElement).checked) ensemble.add(id);
    else ensemble.delete(id);
    armement = undefined; // another choice asks again
  };

  const agir = async (traitement: Traitement, dialogue: Dialogue) => {
    if (enCours) return;
    const dire = (texte: string) => ((erreur = { texte, erreur: true }), dialogue.rafraichir());
    if (!cochees.size && !orphelinsCoches) {
      armement = undefined;
      return dire('Cochez au moins une promotion ou les résultats sans élève.');
    }
    const enDuree = lignes.filter((l) => cochees.has(l.id) && !l.echue).length;
    if (enDuree > 0) {
      const maintenant = horloge();
      if (armement?.traitement !== traitement) {
        armement = { traitement, instant: maintenant };
        return dire(
          `${enDuree} promotion(s) cochée(s) sont encore dans leur durée de conservation. Cliquez de nouveau sur « ${libelles[traitement]} » pour confirmer.`,
        );
      }
      if (maintenant - armement.instant < delaiConfirmationMs) return;
    }
    enCours = true;
    erreur = undefined;
    dialogue.rafraichir();
    const apres = traiterPromotions(d.lireEntrees(), { promotions: cochees, gardes, orphelins: orphelinsCoches }, traitement);
    const issue = await d.remplacerEntrees(apres);
    if (issue.ok) return;
    enCours = false;
    armement = undefined;
    dire(messageErreur(issue.erreur));
  };

  return ouvrirDialogue({
    titre: 'Anonymiser ou effacer des promotions',
    classe: 'dialogue-promotions',
    contenu: (dialogue) => html`
      <p>Les données d'élèves sont gardées 1 an(s) après la sortie de leur promotion ; ORVEL le rappelle ensuite. Vous pouvez aussi anonymiser ou effacer une promotion plus tôt. Les évaluations elles-mêmes (grilles, consignes) sont conservées.</p>
      ${!lignes.length && !orphelins.length
        ? html`<p>Aucune promotion ne compte d'élève identifiable.</p>
            <div class="dialogue-actions"><button type="button" @click=${() => dialogue.fermer()}>Fermer</button></div>`
        : html`
            <ul class="choix-promotions">
              ${lignes.map(
                (l) => html`<li>
                  <label class="case"><input type="checkbox" data-promotion=${l.id} .checked=${cochees.has(l.id)} @change=${basculer(cochees, l.id)} />${texteLigne(l)}</label>
                  ${l.redoublants.length
                    ? html`<ul>
                        ${l.redoublants.map(
                          (r) => html`<li><label class="case"><input type="checkbox" data-garder=${r.id} .checked=${gardes.has(r.id)} @change=${basculer(gardes, r.id)} />Garder ${r.nom} : redoublement probable, son nom figure aussi en ${r.autrePromotion}</label></li>`,
                        )}
                      </ul>`
                    : nothing}
                </li>`,
              )}
              ${orphelins.length
                ? html`<li><label class="case"><input type="checkbox" data-orphelins .checked=${orphelinsCoches} @change=${(e: Event) => ((orphelinsCoches = (e.target as HTMLInputElement).checked), (armement = undefined))} />Résultats de ${orphelins.length} élève(s) retiré(s) de toute promotion, restés dans des évaluations</label></li>`
                : nothing}
            </ul>
            <p class="note-aide">Anonymiser : chaque élève devient « Élève anonyme 1, 2… » ; ses niveaux et ses dates restent, ses observations et son appréciation sont retirées. Effacer : tout disparaît. Dans les deux cas c'est définitif : exportez auparavant ce que vous devez remettre. Les sauvegardes automatiques en gardent une trace jusqu'à leur remplacement.</p>
            ${ligneMessage(erreur, 'alert')}
            <div class="dialogue-actions">
              <button type="button" @click=${() => dialogue.fermer()}>Fermer</button>
              <button type="button" ?disabled=${enCours} @click=${() => agir('anonymiser', dialogue)}>Anonymiser</button>
              <button type="button" class="bouton-danger" ?disabled=${enCours} @click=${() => agir('effacer', dialogue)}>Effacer définitivement</button>
            </div>
          `}
    `,
  });
}
