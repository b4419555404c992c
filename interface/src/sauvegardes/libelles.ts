// What the backups panel writes for each backup: its date, its label and its size.
import type { Sauvegarde } from '../hote/sauvegardes';

// A daily copy is a calendar day: read at noon UTC and written in UTC, it never shifts with the zone.
const jourUtc = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });
const instantLocal = () =>
  new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', hour: '2-digit', minute: '2-digit' });

/** The date or instant of a backup as the teacher reads it. */
export function dateSauvegarde(s: Sauvegarde): string {
  return s.nature === 'quotidienne'
    ? jourUtc.format(new Date(`${s.horodatage}T12:00:00Z`))
    : instantLocal().format(new Date(s.horodatage));
}

export function libelleSauvegarde(s: Sauvegarde): string {
  const prefixe = s.nature === 'quotidienne' ? 'Sauvegarde du ' : 'État mis de côté avant la restauration du ';
  return prefixe + dateSauvegarde(s);
}

const ko = 1024;
const mo = 1024 * 1024;

export function tailleLisible(octets: number): string {
  if (octets < ko) return `${octets} octet${octets > 1 ? 's' : ''}`;
  if (octets < mo) return `${Math.floor(octets / ko + 0.5)} Ko`;
  return `${(Math.round((octets / mo) * 10) / 10).toFixed(1).replace('.', ',')} Mo`;
}
