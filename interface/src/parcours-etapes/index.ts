import type { IdParcours, Parcours } from '../parcours/types';
import { moduleEleves } from './eleves';
import { moduleNiveaux } from './niveaux';
import { priseEnMain } from './prise-en-main';

export const PARCOURS: Record<IdParcours, Parcours> = { 'prise-en-main': priseEnMain, eleves: moduleEleves, niveaux: moduleNiveaux };
