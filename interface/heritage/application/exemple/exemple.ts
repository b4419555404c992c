import { aujourdhuiISO } from '../commun/dates';
import { copieProfonde, dict, propre } from '../commun/objets';
import { SUPPORTS_DEF } from '../chargement/construction';
import { anneeScolaire, asOf, asStart, rangSemestre } from '../etablissement/annee-scolaire';
import { promoEcs } from '../etablissement/cohortes';
import { cleDiplome } from '../etablissement/diplomes';
import { composerNom, syncListe } from '../etablissement/personnes';
import { dipDuree, promoNomAuto } from '../etablissement/promotions';
import type { Ecole, Promo } from '../etablissement/types';
import { niveauxDe, type ReglagesEchelles } from '../evaluations/echelles';
import { studentsOf } from '../evaluations/eleves';
import { ouvrirFiche } from '../evaluations/enregistrement';
import { ficheVierge, setClasses, type Fiche, type Item, type Resultat } from '../evaluations/fiche';
import { ligKey, lignesOf, itemEcs } from '../evaluations/lignes';
import { pctLvl, pctSnap } from '../evaluations/pourcentage';
import type { Etat, Enregistrement } from '../etat/etat';
import { newId, uid } from '../etat/identifiants';
import { absorb, refOf } from '../referentiel/modele';
import { projeterReferentiel } from '../referentiel/projection';
import type { Diplome, Donnees, Enseignant, RefProjete } from '../referentiel/types';
import { GenerateurMasse, demoRng } from './generateurs';
import { installerReferentielIntegre, sansCompetence } from './referentiel-integre';
import {
  APPRECIATIONS, APPRECIATIONS_COURTES, ENSEIGNANTS_MAIN, ENSEIGNANTS_MASSE, MENTIONS, NOMS_FAMILLE, OBSERVATIONS, PRENOMS,
  THEME_ACTIF, TYPES,
} from './textes';

export const TITRES_MAIN = [
  'Évaluation intermédiaire — Mobilier modulaire en frêne',
  'Fiche de lecture — Objets du quotidien',
  'Soutenance intermédiaire — oral et planches',
] as const;

const JOUR_MS = 86_400_000;
const decaler = (d: Date, jours: number) => new Date(d.getTime() + jours * JOUR_MS);
const iso = (d: Date) => aujourdhuiISO(d);
const SEMS = ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'];

/** Students whose every name comes from the example's lists: a list the example may rewrite. */
export function listeExemple(p: Pick<Promo, 'liste'>): boolean {
  const prenoms = new Set<string>(PRENOMS);
  const noms = new Set<string>(NOMS_FAMILLE);
  return (Array.isArray(p.liste) ? p.liste : []).every((s) => prenoms.has(s.prenom) && noms.has(s.nomFam));
}

/**
 * The example school's promotion of a mention and start year: found when its students are the
 * example's (or it has none), else created; null when a promotion of the teacher's own holds that
 * place, which the example never takes over.
 */
function promotionExemple(data: Donnees, promos: Promo[], diplomeId: string, debut: number): Promo | null {
  const trouvee = promos.find((p) => p.diplomeId === diplomeId && p.debut === debut);
  if (trouvee) return listeExemple(trouvee) ? trouvee : null;
  const enUsage = new Set(promos.map((p) => p.id));
  const p: Promo = { id: uid((id) => enUsage.has(id)), nom: '', debut, diplomeId, liste: [], eleves: '' };
  p.nom = promoNomAuto(data, p);
  promos.push(p);
  return p;
}

function ajouterEnseignants(data: Donnees, qui: readonly (readonly [string, string, string])[]): Enseignant[] {
  return qui.map(([prenom, nomFam, discipline]) => {
    const nom = composerNom(prenom, nomFam);
    let e = data.enseignants.find((x) => x.nom === nom);
    if (!e) {
      e = { id: newId('t'), prenom, nomFam, nom, discipline };
      data.enseignants.push(e);
    }
    return e;
  });
}

/** The mention of the active diploma with that name, found or created as a copy of the active one. */
function mentionExemple(data: Donnees, source: Diplome, mention: string, code: string): Diplome {
  const trouvee = data.diplomes.find((d) => cleDiplome(d.nom) === cleDiplome(source.nom) && cleDiplome(d.mention) === cleDiplome(mention));
  if (trouvee) return trouvee;
  const d: Diplome = { id: newId('d'), nom: source.nom, mention, code, duree: dipDuree(data, source.id) };
  data.diplomes.push(d);
  data.refs[d.id] = copieProfonde(refOf(data, source.id));
  return d;
}

/** Replaces the results of an assessment: levels on its own scale, a few unfinished students at the end. */
export function fillRes(f: Fiche, graine: number, inacheves: number, promos: readonly Promo[]): void {
  const tirer = demoRng(graine);
  const eleves = studentsOf(f, promos);
  const cles = lignesOf(f).map(ligKey);
  const N = f.niveaux.length || 4;
  f.res = dict<Resultat>();
  eleves.forEach((e, i) => {
    const reste = eleves.length - 1 - i;
    const partiel = inacheves > 0 && reste < inacheves;
    if (partiel && reste % 2 === 0) return;
    const r: Resultat = { n: dict(), obs: dict(), appr: '' };
    const fin = partiel ? Math.max(1, Math.floor(cles.length / 2)) : cles.length;
    for (let j = 0; j < fin; j++) {
      const a = tirer();
      const b = tirer();
      r.n[cles[j]!] = Math.min(N - 1, Math.max(0, 1 + Math.floor(a * (N - 1) + b * 0.8)));
    }
    if (!partiel) {
      if (tirer() < 0.45) {
        const cle = cles[Math.floor(tirer() * cles.length)];
        const obs = OBSERVATIONS[Math.floor(tirer() * OBSERVATIONS.length)]!;
        if (cle) r.obs[cle] = obs;
      }
      if (tirer() < 0.5) r.appr = APPRECIATIONS[Math.floor(tirer() * APPRECIATIONS.length)]!;
    }
    f.res[e.id] = r;
  });
}

interface Contexte {
  data: Donnees;
  promos: Promo[];
  aujourdhui: Date;
  ech: ReglagesEchelles;
  enUsage: Set<string>;
}

function nouvelleFiche(c: Contexte, semestre: string, date: Date): Fiche {
  const f = ficheVierge({ semestre, ech: c.ech, aujourdhui: date, enUsage: (id) => c.enUsage.has(id) });
  c.enUsage.add(f.id);
  return f;
}

function attacher(f: Fiche, p: Promo): void {
  f.promoId = p.id;
  setClasses(f, [p.nom]);
}

const item = (REF: RefProjete, code: string, sem: string, livrables: string[], op = '', libelle = ''): Item | null => {
  const ecs = itemEcs(REF, code, sem, []);
  return ecs === null ? null : { code, ecs, op, libelle, livrables };
};

interface LigneMain { codes: string[]; livrable: string; groupe?: string; formulation?: string }
interface Modele {
  titre: string; annee: 1 | 2; sem: string; livrables: string[]; ue: string; ecCodes: string[];
  lignes: LigneMain[]; graine: number; inacheves: number; jours: number; consignes: string;
}

const MODELES: Modele[] = [
  {
    titre: TITRES_MAIN[0], annee: 2, sem: 'S3', livrables: ['Carnet de projet', 'Maquettes de recherches', 'Planches de projet'],
    ue: 'UE ATELIERS DE CREATION', ecCodes: ['EC 11.1', 'EC 11.2'], graine: 11, inacheves: 3, jours: 0,
    consignes: "Concevoir une famille de mobilier modulaire en frêne massif pour un espace de coworking : recherches, maquettes à l'échelle 1/5 et planches de présentation.",
    lignes: [
      { codes: ['C4.1', 'C4.3'], livrable: 'Carnet de projet', groupe: 'Mener une recherche documentée et en rendre compte' },
      { codes: ['C10.3', 'C11.2'], livrable: 'Maquettes de recherches', groupe: 'Expérimenter la matière par la maquette' },
      { codes: ['C10.6'], livrable: 'Planches de projet', formulation: 'Présenter les intentions du projet par des planches lisibles' },
      { codes: ['C2.1'], livrable: 'Carnet de projet' },
    ],
  },
  {
    titre: TITRES_MAIN[1], annee: 1, sem: 'S1', livrables: ['Fiche de lecture'], ue: 'UE HUMANITES et CULTURE', ecCodes: ['EC 1.1'],
    graine: 29, inacheves: 0, jours: -21,
    consignes: "Choisir un objet du quotidien, en retracer l'histoire et en analyser les usages dans une fiche de deux pages appuyée sur deux lectures.",
    lignes: [
      { codes: ['C4.2'], livrable: 'Fiche de lecture' },
      { codes: ['C4.4'], livrable: 'Fiche de lecture' },
      { codes: ['C2.1'], livrable: 'Fiche de lecture' },
    ],
  },
  {
    titre: TITRES_MAIN[2], annee: 2, sem: 'S4', livrables: ['Oral de présentation de projet', 'Planches de projet'],
    ue: 'UE ATELIERS DE CREATION', ecCodes: [], graine: 47, inacheves: 8, jours: -6,
    consignes: "Présenter oralement l'état du projet en dix minutes, planches à l'appui, puis échanger avec le jury.",
    lignes: [
      { codes: ['C10.6'], livrable: 'Oral de présentation de projet', formulation: "Défendre ses choix à l'oral avec clarté" },
      { codes: ['C2.2'], livrable: 'Oral de présentation de projet' },
      { codes: ['C11.5'], livrable: 'Planches de projet', formulation: 'Rendre compte de la mise en œuvre technique' },
    ],
  },
];

function ficheMain(c: Contexte, m: Modele, p: Promo, REF: RefProjete, prof: string): Fiche {
  const f = nouvelleFiche(c, m.sem, decaler(c.aujourdhui, m.jours));
  f.titre = m.titre;
  f.consignes = m.consignes;
  f.livrables = m.livrables.slice();
  f.preset = 'acq';
  f.niveaux = niveauxDe('acq', c.ech);
  f.ues = [m.ue];
  f.ecCodes = m.ecCodes.slice();
  f.prof = prof;
  f.profs = [prof];
  attacher(f, p);
  for (const l of m.lignes) {
    const op = l.groupe ? uid((id) => f.ops.some((g) => g.id === id)) : '';
    const items = l.codes.map((code) => item(REF, code, m.sem, [l.livrable], op, l.formulation ?? '')).filter((x): x is Item => !!x);
    if (!items.length) continue;
    if (l.groupe) f.ops.push({ id: op, libelle: l.groupe, livrables: [l.livrable] });
    f.items.push(...items);
  }
  return f;
}

/** The school year (start year) and the month of a generated date, by semester and position. */
function dateMasse(g: GenerateurMasse, debutPromo: number, sem: number, e: number, n: number): Date {
  const anneeEtude = Math.ceil(sem / 2);
  const automne = sem % 2 === 1;
  const an = debutPromo + anneeEtude - 1;
  const idx = Math.min(4, Math.floor(((e + 0.5) * 5) / n));
  const mois = automne ? [9, 10, 11, 0, 0][idx]! : [1, 2, 3, 4, 5][idx]!;
  const annee = automne && mois >= 8 ? an : an + 1;
  return new Date(annee, mois, 3 + Math.floor(24 * g.tirer()), 12);
}

function masse(c: Contexte, mentions: { d: Diplome; theme: string }[], six: Enseignant[]): Fiche[] {
  const g = new GenerateurMasse();
  const { data, aujourdhui } = c;
  const Y = asStart(anneeScolaire(null, aujourdhui))!;
  const rang = rangSemestre(null, aujourdhui);
  const livrables = data.livrables.map((l) => l.nom);
  const ecole: Ecole = { data, promos: c.promos, aujourdhui, anneeCourante: asOf(Y) };
  const fiches: Fiche[] = [];
  const tous = new Set(c.promos.flatMap((p) => p.liste.map((s) => s.nom)));
  mentions.forEach(({ d, theme }, im) => {
    const REF = projeterReferentiel(data, d.id, '');
    const L = dipDuree(data, d.id);
    const profs = im < 2 ? six : six.slice(1);
    for (let k = 0; k <= L; k++) {
      const p = promotionExemple(data, c.promos, d.id, Y - k);
      if (!p) continue;
      // Service allocation, year by year, where nobody teaches yet.
      for (let y = p.debut; y <= Math.min(Y, p.debut + L - 1); y++) {
        const an = (data.affectH ??= dict())[asOf(y)] ??= dict();
        const parCours = (an[p.id] ??= dict());
        promoEcs(ecole, p, asOf(y)).forEach((ec, j) => {
          if (propre(parCours, ec.id)?.length) return;
          parCours[ec.id] = g.tirer() < 0.2
            ? [profs[j % profs.length]!.id, profs[(j + 2) % profs.length]!.id]
            : [profs[(j + Math.floor(3 * g.tirer())) % profs.length]!.id];
        });
      }
      // Students: new example names in place, ids (and results) kept.
      const effectif = p.liste.length || g.entre(12, 16);
      const noms: string[] = [];
      while (noms.length < effectif) {
        const nom = g.choisir(PRENOMS) + ' ' + g.choisir(NOMS_FAMILLE);
        if (!noms.includes(nom) && !tous.has(nom)) noms.push(nom);
      }
      for (const nom of noms) tous.add(nom);
      p.liste = p.liste.map((s, i) => {
        const [prenom, ...reste] = noms[i]!.split(' ');
        return { ...s, prenom: prenom!, nomFam: reste.join(' '), nom: noms[i]! };
      });
      syncListe(p, noms.join('\n'));
      const ouverts = Math.min(6, k >= L ? 2 * L : 2 * k + rang);
      for (let s = 1; s <= ouverts; s++) {
        const sem = SEMS[s - 1]!;
        const comps = REF ? REF.competences.filter((x) => x.ecs.some((e) => e.sem === sem)) : [];
        if (!comps.length) continue;
        const n = g.entre(2, 3);
        for (let e = 0; e < n; e++) {
          const [type, livrable0] = g.choisir(TYPES);
          const livrable = livrables.includes(livrable0) ? livrable0 : g.choisir(livrables.length ? livrables : SUPPORTS_DEF);
          const choisies = g.melanger(comps).slice(0, g.entre(3, 6));
          const date = dateMasse(g, p.debut, s, e, n);
          if (date.getTime() - aujourdhui.getTime() > 40 * JOUR_MS) continue;
          const f = nouvelleFiche(c, sem, date);
          f.demo = true;
          f.titre = `${type} — ${theme} (${sem})`;
          f.consignes = `${type} portant sur ${theme}.`;
          f.livrables = [livrable];
          const prof = g.choisir(six);
          f.prof = prof.nom;
          f.profs = [prof.nom];
          attacher(f, p);
          for (const comp of choisies) f.items.push({ code: comp.code, ecs: itemEcs(REF!, comp.code, sem, []) ?? [], op: '', libelle: '', livrables: [livrable] });
          suiviMasse(g, f, date, aujourdhui, p, s);
          fiches.push(f);
        }
      }
    }
  });
  return fiches.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}

function suiviMasse(g: GenerateurMasse, f: Fiche, date: Date, aujourdhui: Date, p: Promo, sem: number): void {
  const hier = decaler(aujourdhui, -1);
  const saisie = decaler(date, -g.entre(14, 23));
  const distrib = decaler(date, -g.entre(9, 12));
  const passe = date.getTime() <= aujourdhui.getTime();
  const recente = aujourdhui.getTime() - date.getTime() < 20 * JOUR_MS;
  const suivi: Record<string, unknown> = { saisie: iso(saisie < hier ? saisie : hier) };
  if (passe || distrib.getTime() <= aujourdhui.getTime()) {
    suivi.distrib = iso(distrib);
    suivi.butoir = iso(date);
  }
  const main = passe && g.tirer() < 0.28;
  if (main) {
    suivi.mode = 'main';
    if (!recente) suivi.evalue = iso(decaler(date, g.entre(2, 6)));
  }
  f.suivi = suivi;
  if (!passe) return;
  const cles = lignesOf(f).map(ligKey);
  // Levels on the record's own scale, whatever the default scale is.
  const N = f.niveaux.length || 4;
  if (!main) {
    for (const s of p.liste) {
      const base = 18 + 11 * (sem - 1) + g.entre(-15, 15);
      const r: Resultat = { n: dict(), p: dict(), obs: dict(), appr: '' };
      for (const cle of cles) {
        const pos = pctSnap(Math.min(100, Math.max(0, base + g.entre(0, 40) - 12)), N);
        if (recente && g.tirer() < 0.35) continue;
        r.p![cle] = pos;
        r.n[cle] = pctLvl(pos, N);
      }
      if (g.tirer() < 0.25) r.appr = g.choisir(APPRECIATIONS_COURTES);
      f.res[s.id] = r;
    }
  }
  const restit = decaler(date, g.entre(7, 16));
  if (!recente && !(main && !suivi.evalue) && restit.getTime() < aujourdhui.getTime()) {
    f.restit = dict();
    f.restit[p.nom] = iso(restit);
    for (const r of Object.values(f.res)) if (g.tirer() < 0.92) r.rest = iso(restit);
  }
}

/** Invented students of a hand-made promotion, the same at every loading. */
const nomsMain = (depart: number, n: number) =>
  Array.from({ length: n }, (_, i) => `${PRENOMS[(depart + i * 3) % PRENOMS.length]} ${NOMS_FAMILLE[(depart + i * 7) % NOMS_FAMILLE.length]}`);

export interface BilanExemple { mentions: number; promotions: number; evaluations: number; moduleActive: boolean }

/** Fills the school with the example, through the record accessors; returns the message to show. */
export function chargerExemple(etat: Etat): string {
  const bilan = appliquerExemple(etat);
  return `Exemple chargé : ${bilan.mentions} mentions, ${bilan.promotions} promotions, ${bilan.evaluations} évaluations, résultats saisis` +
    (bilan.moduleActive ? ' · module Élèves activé' : '') + '.';
}

export function appliquerExemple(etat: Etat): BilanExemple {
  const aujourdhui = etat.aujourdhui();
  const Y = asStart(anneeScolaire(null, aujourdhui))!;
  const promos = copieProfonde(etat.promos);
  const ech = etat.ECH as unknown as ReglagesEchelles;
  const enUsage = new Set(etat.fiches.map((f) => String(f.id)));
  const contexte: Contexte = { data: etat.DATA, promos, aujourdhui, ech, enUsage };
  let principales: Fiche[] = [];
  let generees: Fiche[] = [];
  const promosExemple = new Set<string>();
  let nbMentions = 0;

  etat.donnees.modifier((data) => {
    contexte.data = data;
    if (sansCompetence(data, data.activeDiplome))
      installerReferentielIntegre(data, !promos.some((p) => p.diplomeId === data.activeDiplome));
    else absorb(data);
    const actif = data.diplomes.find((d) => d.id === data.activeDiplome)!;
    ajouterEnseignants(data, ENSEIGNANTS_MAIN);
    const mentions = [{ d: actif, theme: THEME_ACTIF }, ...MENTIONS.map(([m, code, theme]) => ({ d: mentionExemple(data, actif, m, code), theme }))];
    nbMentions = mentions.length;
    const six = ajouterEnseignants(data, ENSEIGNANTS_MASSE);
    // Being a fictitious teacher would hide the teacher's own promotions from them: only on a school of the example's alone.
    if (!data.moi && promos.every(listeExemple)) data.moi = six[0]!.id;
    const prof = six[0]!.nom;

    // The hand-made promotions, in the first mention where no promotion of the teacher's holds the place.
    const place = (debut: number, noms: string[]) => {
      for (const { d } of mentions) {
        const p = promotionExemple(data, promos, d.id, debut);
        if (!p) continue;
        syncListe(p, noms.join('\n'));
        return p;
      }
      return null;
    };
    const deuxieme = place(Y - 1, nomsMain(0, 14));
    const premiere = place(Y, nomsMain(5, 12));
    for (const m of MODELES) {
      const p = m.annee === 2 ? deuxieme : premiere;
      if (!p) continue;
      const REF = projeterReferentiel(data, p.diplomeId, '');
      if (!REF) continue;
      const f = ficheMain(contexte, m, p, REF, prof);
      fillRes(f, m.graine, m.inacheves, promos);
      principales.push(f);
    }
    generees = masse(contexte, mentions, six);
    for (const f of [...principales, ...generees]) promosExemple.add(f.promoId);
  }, { depuisDico: true });

  etat.promotions.remplacer(promos);
  // First, third, second; then the generated set; then the teacher's own.
  principales = [principales[0], principales[2], principales[1]].filter((f): f is Fiche => !!f);
  const titres = new Set<string>(TITRES_MAIN);
  const anciennes = etat.fiches.filter((f) => f.demo !== true && !titres.has(String(f.titre)));
  etat.evaluations.remplacer([...principales, ...generees, ...anciennes] as unknown as Enregistrement[]);
  if (principales[0]) ouvrirFiche(etat, principales[0].id);
  const moduleActive = etat.MOD.eleves !== true;
  if (moduleActive) etat.modules.modifier((m) => void (m.eleves = true));
  return { mentions: nbMentions, promotions: promosExemple.size, evaluations: principales.length + generees.length, moduleActive };
}
