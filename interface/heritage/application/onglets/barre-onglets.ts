import { TAB_SHORT, type Appareil } from '../parametres/appareil';

// The five tabs of the header: one view shown at a time. A view that is opened receives the event
// "vue-ouverte", on which its screen repaints. A help text leads to another view with "ouvrir-vue",
// whose detail the opened view receives (a pane to show, for instance).

export const EVENEMENT_VUE_OUVERTE = 'vue-ouverte';
export const EVENEMENT_OUVRIR_VUE = 'ouvrir-vue';

export interface DemandeVue { vue: string; [precision: string]: unknown }

export function ouvrirVue(cible: EventTarget, demande: DemandeVue): void {
  cible.dispatchEvent(new CustomEvent<DemandeVue>(EVENEMENT_OUVRIR_VUE, { detail: demande, bubbles: true }));
}

export function brancherOnglets(doc: Document, appareil: Appareil): void {
  const onglets = [...doc.querySelectorAll<HTMLButtonElement>('[role="tab"][data-vue]')];
  const vues = [...doc.querySelectorAll<HTMLElement>('section.vue[data-vue]')];
  const ouvrir = (nom: string, detail: DemandeVue | null = null) => {
    for (const o of onglets) o.setAttribute('aria-selected', String(o.dataset.vue === nom));
    for (const v of vues) v.hidden = v.dataset.vue !== nom;
    vues.find((v) => v.dataset.vue === nom)?.dispatchEvent(new CustomEvent(EVENEMENT_VUE_OUVERTE, { detail }));
    if (detail) window.scrollTo(0, 0);
  };
  doc.addEventListener(EVENEMENT_OUVRIR_VUE, (e) => {
    const demande = (e as CustomEvent<DemandeVue>).detail;
    if (demande && vues.some((v) => v.dataset.vue === demande.vue)) ouvrir(demande.vue, demande);
  });
  for (const o of onglets) {
    const long = o.textContent?.trim() ?? '';
    if (appareil.phone && TAB_SHORT[long]) {
      o.title = long;
      o.textContent = TAB_SHORT[long];
    }
    o.addEventListener('click', () => ouvrir(o.dataset.vue ?? ''));
  }
  const visible = vues.find((v) => !v.hidden)?.dataset.vue;
  for (const o of onglets) o.setAttribute('aria-selected', String(o.dataset.vue === visible));
}
