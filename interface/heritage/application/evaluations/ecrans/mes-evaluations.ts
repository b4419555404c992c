import { apresImage } from '../../../../src/commun/apres-image';
import { Assistant } from './assistant';
import type { Etat } from '../../etat/etat';
import { ficheCourante, nouvelleFiche, ouvrirFiche } from '../enregistrement';
import { quitterBrouillon } from './quitter';
import { EVENEMENT_VUE_OUVERTE } from '../../onglets/barre-onglets';

// The tab "Mes évaluations": the list of saved assessments and the wizard share it, one shown at a time.

export interface MesEvaluations {
  /** Where the list of saved assessments paints itself. */
  readonly conteneurListe: HTMLElement;
  /** The list's repaint, called each time the list is shown. */
  brancherListe(peindre: () => void): void;
  /** Back to the list; unsaved input in the draft is saved or dropped only on the teacher's answer. */
  montrerListe(): void;
  /** Runs `suite`, which replaces the draft, once the teacher has saved or dropped its unsaved input. */
  avantRemplacement(suite: () => void): void;
  /** "+ Nouvelle évaluation": a blank assessment, wizard at step 1. */
  nouvelle(): void;
  /** A click on a row: the saved assessment in the wizard, at the step last shown. */
  ouvrir(id: string): void;
  /** The draft was replaced (opened, duplicated): the wizard, at step 4 with no student chosen when asked. */
  afficherAssistant(etape?: 4): void;
  /** Repaints what is shown, after a change made elsewhere (settings, school, example data). */
  repeindre(): void;
}

export interface OptionsMesEvaluations {
  /** The list is plugged in at once: the wizard behind it need not be in the first frame. */
  assistantApresImage?: boolean;
}

export function monterMesEvaluations(etat: Etat, racine: HTMLElement, options: OptionsMesEvaluations = {}): MesEvaluations {
  const conteneurListe = document.createElement('div');
  conteneurListe.className = 'mes-evaluations-liste';
  const conteneurAssistant = document.createElement('div');
  conteneurAssistant.className = 'assistant';
  racine.append(conteneurListe, conteneurAssistant);

  let peindreListe: (() => void) | null = null;
  const montrer = (liste: boolean) => {
    conteneurListe.hidden = !liste;
    conteneurAssistant.hidden = liste;
  };
  const afficherListe = () => {
    montrer(true);
    peindreListe?.();
  };
  const vue: MesEvaluations = {
    conteneurListe,
    brancherListe(peindre) {
      peindreListe = peindre;
      afficherListe();
    },
    montrerListe() {
      // Until a list is there, the wizard is the whole tab.
      if (!peindreListe) return;
      quitterBrouillon(etat, (abandon) => {
        // Dropped: the draft goes back to its saved record, or to a blank assessment.
        if (abandon && !ouvrirFiche(etat, ficheCourante(etat).id)) nouvelleFiche(etat);
        afficherListe();
      });
    },
    avantRemplacement(suite) {
      quitterBrouillon(etat, () => suite());
    },
    nouvelle() {
      vue.avantRemplacement(() => {
        nouvelleFiche(etat);
        assistant.coches = [];
        assistant.eleveChoisi = null;
        montrer(false);
        assistant.goStep(1);
      });
    },
    ouvrir(id) {
      // The draft's own record: its unsaved input stays and the teacher goes on with it.
      if (id === ficheCourante(etat).id) return vue.afficherAssistant();
      vue.avantRemplacement(() => {
        if (ouvrirFiche(etat, id)) vue.afficherAssistant();
      });
    },
    afficherAssistant(etape) {
      assistant.coches = [];
      montrer(false);
      if (etape === 4) assistant.evaluer();
      else assistant.goStep(assistant.etape);
    },
    repeindre() {
      if (!conteneurAssistant.hidden) assistant.peindre();
      else peindreListe?.();
    },
  };
  const assistant = new Assistant(etat, conteneurAssistant, vue);
  etat.surRepeinte(() => vue.repeindre());
  // Settings and the school may have changed while another tab was shown.
  racine.addEventListener(EVENEMENT_VUE_OUVERTE, () => vue.repeindre());
  montrer(false);
  // Behind a list plugged in at once, the wizard is drawn once the list is out: after the first frame,
  // and after the one where the list shows the saved assessments read after the first.
  if (options.assistantApresImage) apresImage(() => apresImage(() => assistant.peindre()));
  else assistant.peindre();
  return vue;
}
