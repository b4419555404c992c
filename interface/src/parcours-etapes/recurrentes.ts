// Steps several tours share.
import type { Etape, Indicateurs } from '../parcours/types';

export const visible = (doc: Document, selecteur: string): boolean => {
  const el = doc.querySelector<HTMLElement>(selecteur);
  return !!el && el.getClientRects().length > 0 && !el.closest('[hidden]');
};

type Condition = (i: Indicateurs) => boolean;

export const ongletEtablissement = (groupeFait?: Condition): Etape => ({
  titre: 'Mon établissement',
  texte: "Ouvrez l'onglet « Mon établissement » : c'est là que vous décrivez vos promotions, vos collègues et qui enseigne quoi.",
  cibles: ['#t-org'], geste: 'cliquer', atteinte: (d) => visible(d, '#v-org'), avancerAuClic: true, groupeFait,
});

export const ongletParametres = (groupeFait?: Condition): Etape => ({
  titre: 'Paramètres',
  texte: "Ouvrez l'onglet « Paramètres », où se trouvent les modules de l'application.",
  cibles: ['#t-set'], geste: 'cliquer', atteinte: (d) => visible(d, '#v-set'), avancerAuClic: true, groupeFait,
});

export const ongletEvaluations = (groupeFait?: Condition): Etape => ({
  titre: 'Mes évaluations',
  texte: "Revenez à l'onglet « Mes évaluations ».",
  cibles: ['#t-saved'], geste: 'cliquer', atteinte: (d) => visible(d, '#v-saved'), avancerAuClic: true, groupeFait,
});

export const volet = (cle: string, titre: string, groupeFait?: Condition): Etape => ({
  titre,
  texte: `Choisissez le volet « ${titre} ».`,
  cibles: [`#v-org [data-volet="${cle}"]`], geste: 'cliquer',
  atteinte: (d) => visible(d, '#v-org') && !!d.querySelector(`#v-org [data-volet="${cle}"][aria-pressed="true"]`),
  avancerAuClic: true, groupeFait,
});

export const VOLET_ORG = '#v-org .volet';
export const DIALOGUE = '[role="dialog"][aria-modal="true"]';
