// The project's web presence, as the host allows the browser to be sent to it. The site's address
// is set at build time.
declare const __ORVEL_ADRESSE_SITE__: string;
export const adresseSite: string = __ORVEL_ADRESSE_SITE__;
export const adresseIdees = adresseSite + '/idees';
export const adresseSources = 'https://forge.orvel.fr/orvel';
export const adresseConfidentialite = adresseSite + '/confidentialite';
export const licence = 'EUPL-1.2';
