import { live } from 'lit-html/directives/live.js';
import { html, nothing, type TemplateResult } from 'lit-html';
import { estObjet, tableau, texte } from '../commun/objets';
import { pluriel } from '../commun/pluriel';
import { promoShort } from '../etablissement/cohortes';
import type { Ecole, Promo } from '../etablissement/types';
import { nivColor } from '../evaluations/pourcentage';
import { ANNEES, anneeOf } from '../referentiel/codes';
import { blocName } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import { titreOuSansTitre, type Fiche } from './fiche-lue';
import {
  dnPalier, ETAT_ELEVE_LBL, parBlocEtCode, progressionEleve, type AcquisCompetence, type AvancementFiche, type ProgressionEleve,
} from './progression-eleve';
import { fmtD, type ContexteSuivi } from './statut';
import './progression.css';

// The tab "Progression", view "Élève": one student of the promotion shown, against the others.

export const TITRE_PROGRESSION_ELEVE = 'Progression élève';

export function aideProgressionEleve(moduleDn: boolean): string {
  return (
    'Pour un élève : les évaluations du semestre et ce qu\'il y a obtenu, comparé au reste de la promotion — « Non évalué » signale une évaluation où les autres élèves ont déjà été saisis mais pas lui. ' +
    '« Non rendu » et « Dispensé » se renseignent dans l\'évaluation elle-même (étape Élèves) et comptent comme traités. ' +
    'En dessous, toutes les compétences sur lesquelles il a été évalué jusqu\'à ce semestre, avec l\'évolution de son niveau de maîtrise d\'une évaluation à l\'autre' +
    (moduleDn
      ? ' et sa progression dans les niveaux DN MADE : Initié (année 1) → Guidé (année 2) → Autonome (année 3), chaque niveau étant atteint dès qu\'il est évalué avec une maîtrise suffisante dans l\'année correspondante.'
      : '.')
  );
}

export interface EntreeVueEleve {
  REF: RefProjete;
  ecole: Ecole;
  promo: Promo;
  sem: string;
  fiches: Fiche[];
  niveaux: string[];
  ctx: ContexteSuivi;
  moduleDn: boolean;
  eleveId: string | null;
  choisir(id: string): void;
}

const elevesDePromo = (p: Promo) =>
  tableau<{ id?: unknown; nom?: unknown }>(p.liste).map((s) => ({ id: texte(s.id), nom: texte(s.nom) })).filter((s) => s.id);

/** The student shown: the one chosen before when still in the promotion, else the first. */
export function eleveMontre(p: Promo, choisi: string | null): string | null {
  const eleves = elevesDePromo(p);
  return eleves.find((s) => s.id === choisi)?.id ?? eleves[0]?.id ?? null;
}

/** The extra field of the filter bar: previous, the list of students, next, and the rank. */
export function champEleve(p: Promo, eleveId: string | null, choisir: (id: string) => void): TemplateResult | typeof nothing {
  const eleves = elevesDePromo(p);
  const i = eleves.findIndex((s) => s.id === eleveId);
  if (i < 0) return nothing;
  return html`<span class="champ-eleve">
    <label for="progression-eleve">Élève</label>
    <button type="button" class="eleve-precedent" title="Élève précédent" aria-label="Élève précédent" ?disabled=${i === 0}
      @click=${() => choisir(eleves[i - 1]!.id)}>‹</button>
    <span class="cadre-choix"><select id="progression-eleve" @change=${(e: Event) => choisir((e.target as HTMLSelectElement).value)}>
      ${eleves.map((s) => html`<option value=${s.id} .selected=${live(s.id === eleveId)}>${s.nom}</option>`)}
    </select></span>
    <button type="button" class="eleve-suivant" title="Élève suivant" aria-label="Élève suivant" ?disabled=${i === eleves.length - 1}
      @click=${() => choisir(eleves[i + 1]!.id)}>›</button>
    <span class="rang-eleve">${i + 1} / ${eleves.length}</span>
  </span>`;
}

const uneDecimale = (x: number) => x.toFixed(1).replace('.', ',');

function chiffre(label: string, valeur: number, affiche: string, moyenne: number | null): TemplateResult {
  const ecart = moyenne === null ? 0 : valeur - moyenne;
  const classe = Math.abs(ecart) >= 0.5 ? (ecart > 0 ? 'alerte' : 'bien') : '';
  return html`<div class="chiffre ${classe}"><span class="chiffre-label">${label}</span> <strong>${affiche}</strong>${moyenne === null
    ? nothing
    : html` <span class="sous">classe : ${uneDecimale(moyenne)} en moyenne</span>`}</div>`;
}

function ligneRetards(pe: ProgressionEleve, sem: string): TemplateResult | string {
  const n = (etat: AvancementFiche['etat']) => pe.avancement.filter((a) => a.etat === etat).length;
  const [part, nr, disp, miss, wait] = [n('part'), n('nr'), n('disp'), n('miss'), n('wait')];
  const parties: (TemplateResult | string)[] = [];
  if (part) parties.push(`${part} partielle${pluriel(part, '', 's')}`);
  if (nr) parties.push(html`<strong>${nr} non rendu${pluriel(nr, '', 's')}</strong>`);
  if (disp) parties.push(`${disp} dispensé${pluriel(disp, 'e', 'es')}`);
  if (miss) parties.push(html`<strong>${miss} non évaluée${pluriel(miss, '', 's')} alors que d'autres élèves l'ont été</strong>`);
  if (wait) parties.push(`${wait} pas encore évaluée${pluriel(wait, '', 's')} (pour personne)`);
  if (!parties.length) return pe.avancement.length ? 'Rien en retard.' : `Aucune évaluation au ${sem} pour cet élève.`;
  return html`${parties.map((p, i) => html`${i ? ' · ' : ''}${p}`)}`;
}

function rangeeAvancement(a: AvancementFiche): TemplateResult {
  const f = a.fiche;
  const suivi = estObjet(f.suivi) ? f.suivi : {};
  const distribuee = texte(f.distribPrev);
  const rendu = texte(f.renduPrev) || texte(suivi.butoir);
  const dates = [distribuee ? `distribuée le ${fmtD(distribuee)}` : '', rendu ? `rendu le ${fmtD(rendu)}` : ''].filter(Boolean).join(' · ');
  return html`<div class="avancement" data-id=${f.id}>
    <span class="etat-eleve etat-eleve-${a.etat}">${ETAT_ELEVE_LBL[a.etat]}</span>
    <span>${titreOuSansTitre(f)}${dates ? html` <span class="sous">${dates}</span>` : nothing}</span>
    <span>${a.etat === 'nr' || a.etat === 'disp' ? '—' : `${a.remplies} / ${a.lignes} ligne${pluriel(a.lignes, '', 's')}`}</span>
    <span class="sous">Promo : ${a.saisie.full}/${a.saisie.tot} évalués</span>
  </div>`;
}

function rangeeCompetence(c: AcquisCompetence, e: EntreeVueEleve, seuil: number): TemplateResult {
  const NL = e.niveaux.length;
  const label = (v: number) => e.niveaux[v] ?? '';
  const premier = c.releves[0]!.niveau;
  const tendance = c.dernier > premier ? 'en progrès' : c.dernier < premier ? 'en recul' : 'stable';
  const anneeS = anneeOf(e.sem);
  const position = c.classe
    ? c.dernier > c.classe.niveau ? '▲ au-dessus' : c.dernier < c.classe.niveau ? '▼ en dessous' : '= dans la moyenne'
    : '';
  return html`<div class="acquis" data-code=${c.code}>
    <span class="badge-niveau" style=${`background: ${nivColor(c.dernier, NL)}`}>${label(c.dernier)}</span>
    <div>
      <div><strong>${c.code}</strong> ${c.comp?.libelle ?? ''}</div>
      ${c.classe
        ? html`<div class="sous classe-position">Classe : en moyenne « ${label(c.classe.niveau)} » (${c.classe.eleves} élèves) <span class="position">${position}</span></div>`
        : nothing}
    </div>
    <div>
      <div class="trajectoire">${c.releves.map((r, i) => {
        const avant = i ? c.releves[i - 1]!.niveau : r.niveau;
        const fleche = i ? (r.niveau > avant ? '↗' : r.niveau < avant ? '↘' : '→') : '';
        return html`${fleche ? html` <span class="fleche">${fleche}</span> ` : nothing}<span class="releve" title=${`${titreOuSansTitre(r.fiche)} — ${label(r.niveau)}`}>
          <span class="point" style=${`background: ${nivColor(r.niveau, NL)}`}></span>${r.sem} · ${label(r.niveau)}</span>`;
      })}</div>
      <div class="sous">${c.releves.length > 1 ? `${tendance} sur ${c.releves.length} évaluations` : '1 évaluation'}</div>
    </div>
    ${e.moduleDn
      ? html`<div class="paliers">${ANNEES.map((a) => {
          const etat = c.releves.some((r) => r.annee === a && r.niveau >= seuil) ? 'atteint'
            : c.releves.some((r) => r.annee === a) ? 'vu'
            : a > anneeS ? 'futur' : 'aucun';
          const texteEtat = { atteint: 'atteint', vu: 'évalué, maîtrise pas encore suffisante', futur: 'année à venir', aucun: 'pas encore évalué cette année' }[etat];
          const nom = dnPalier(e.REF, a);
          return html`<span class="palier palier-${etat}" title=${`${nom} (année ${a}) : ${texteEtat}`}>${nom}</span>`;
        })}</div>`
      : nothing}
  </div>`;
}

/** paintProgEleve: the view below the filter bar. */
export function vueProgressionEleve(e: EntreeVueEleve): TemplateResult {
  const eleves = elevesDePromo(e.promo);
  const eleveId = eleveMontre(e.promo, e.eleveId);
  if (!eleveId) return html`<p class="progression-vide">Aucun élève dans ${e.promo.nom}. Ajoute-les dans Mon établissement › Promotions.</p>`;
  const eleve = eleves.find((s) => s.id === eleveId)!;
  const pe = progressionEleve({ REF: e.REF, promo: e.promo, sem: e.sem, eleveId, fiches: e.fiches, niveaux: e.niveaux, ctx: e.ctx });
  const m = pe.avancement.length;
  const k = pe.avancement.filter((a) => a.etat === 'ok').length;
  const pourcent = m ? Math.round((k / m) * 100) : 0;
  const acquises = pe.competences.filter((c) => c.acquise).length;
  const dn = e.moduleDn && pe.competences.length
    ? ' · niveaux DN MADE : ' + ANNEES.map((a) => `${pe.competences.filter((c) => c.palier === a).length} ${dnPalier(e.REF, a)}`).join(', ')
    : '';
  const r = pe.rendus;
  return html`<div class="progression-eleve">
    <div class="progression-resume">
      <p><strong class="nom-eleve">${eleve.nom}</strong> · ${promoShort(e.ecole, e.promo) || e.promo.nom}</p>
      <p class="resume-eleve">${k} / ${m} ${pluriel(m, 'évaluation', 'évaluations')} du ${e.sem} ${pluriel(k, 'complète', 'complètes')} pour cet élève</p>
      <div class="resume-barre" role="img" aria-label=${`${pourcent} %`}><span style=${`width: ${pourcent}%`}></span></div>
      ${r.tot > 0
        ? html`<div class="chiffres">
            ${chiffre('Rendus', r.rendu, `${r.rendu} / ${r.tot}`, null)}
            ${chiffre('Non rendus', r.nr, String(r.nr), pe.moyennes.nr)}
            ${chiffre(`Dispensé${pluriel(r.disp, '', 's')}`, r.disp, String(r.disp), pe.moyennes.disp)}
          </div>`
        : nothing}
      <p class="retards">${ligneRetards(pe, e.sem)}</p>
    </div>
    <section class="bloc">
      <h3>Avancement du ${e.sem}</h3>
      ${m ? pe.avancement.map(rangeeAvancement) : html`<p>Aucune évaluation de ${e.promo.nom} au ${e.sem}.</p>`}
    </section>
    <section class="bloc">
      <h3>Acquisition des compétences <span class="sous">— ${acquises} / ${pe.competences.length} acquises (dernier niveau ≥ « ${e.niveaux[pe.seuil] ?? ''} »), jusqu'au ${e.sem}${dn}</span></h3>
      ${pe.competences.length
        ? parBlocEtCode(pe.competences).map((b) => html`<div class="bloc-acquis">
            <h4>${b.bloc ? `${b.bloc} - ${blocName(e.REF, b.bloc)}` : 'Hors référentiel'}</h4>
            ${b.competences.map((c) => rangeeCompetence(c, e, pe.seuil))}
          </div>`)
        : html`<p class="acquis-vide">Pas encore de niveau saisi pour cet élève.</p>`}
    </section>
  </div>`;
}
