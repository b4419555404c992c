// The project's web presence, as the host allows the browser to be sent to it.
export const adresseSite = 'https://orvel.fr';
export const adresseIdees = 'https://orvel.fr/idees';
export const adresseSources = 'https://forge.orvel.fr/orvel';
export const adresseConfidentialite = 'https://orvel.fr/confidentialite';
export const licence = 'EUPL-1.2';
