import { adresseIdees } from '../commun/projet';

/** The operating system named in a user-agent text, tested in a fixed order. */
export function systemeDe(agent: string): string | undefined {
  if (/windows/i.test(agent)) return 'Windows';
  if (/macintosh|mac os x/i.test(agent)) return 'macOS';
  if (/linux/i.test(agent)) return 'Linux';
  return undefined;
}

/** The ideas page, told which version and system the teacher runs when they are known. */
export function adressePageIdees(version: string, agent: string): string {
  const adresse = new URL(adresseIdees);
  const v = version.trim();
  if (/^\d+\.\d+\.\d+$/.test(v)) adresse.searchParams.set('version', v);
  const systeme = systemeDe(agent);
  if (systeme) adresse.searchParams.set('systeme', systeme);
  return adresse.toString();
}
