import './parametres.css';
import { render, type TemplateResult } from 'lit-html';
import { message } from '../commun/message';
import type { Etat } from '../etat/etat';
import { EVENEMENT_VUE_OUVERTE } from '../onglets/barre-onglets';
import { panneauEchelles } from './panneau-echelles';
import { panneauExemple } from './panneau-exemple';
import { panneauModules } from './panneau-modules';
import { panneauVocabulaire } from './panneau-vocabulaire';
import type { ContexteReglages } from './contexte-reglages';

// The tab "Paramètres". The shell's panels "Données des élèves" and "Sauvegardes" already sit in the
// view: the modules go before them, the scales, the example slot and the vocabulary after them.

export const ID_PANNEAU_EXEMPLE = 'panneau-exemple';

export class Parametres implements ContexteReglages {
  autreChoisi = false;
  noteModule: ContexteReglages['noteModule'] = null;
  private readonly hotes: [HTMLElement, (c: ContexteReglages) => TemplateResult][];

  constructor(
    readonly etat: Etat,
    readonly racine: HTMLElement,
  ) {
    const hote = (classe: string) => Object.assign(document.createElement('div'), { className: classe });
    const modules = hote('hote-modules');
    const echelles = hote('hote-echelles');
    const vocabulaire = hote('hote-vocabulaire');
    const exemple = hote('hote-exemple');
    exemple.id = ID_PANNEAU_EXEMPLE;
    racine.prepend(modules);
    racine.append(echelles, exemple, vocabulaire);
    this.hotes = [[modules, panneauModules], [echelles, panneauEchelles], [exemple, panneauExemple], [vocabulaire, panneauVocabulaire]];
    racine.addEventListener(EVENEMENT_VUE_OUVERTE, () => {
      this.autreChoisi = false;
      this.noteModule = null;
      this.peindre();
    });
  }

  peindre(): void {
    for (const [hote, panneau] of this.hotes) render(panneau(this), hote);
  }

  annoncer(texte: string): void {
    message(texte);
  }
}

export function monterParametres(etat: Etat, racine: HTMLElement): Parametres {
  const p = new Parametres(etat, racine);
  // A hidden tab is drawn when it is opened.
  if (!racine.hidden) p.peindre();
  return p;
}
