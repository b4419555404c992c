// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dialogueOuvert } from '../commun/dialogue';
import { parametres } from '../echange/direct/faux-pair';
import { SessionEnvoi, SessionReception } from '../echange/direct/session';
import { ouvrirChoixDirect, ouvrirEnvoiDirect, ouvrirReceptionDirect, type MinuterieInvitation } from './direct';

const ouvert = () => dialogueOuvert()!;
const statut = () => ouvert().querySelector('.echange-statut')!.textContent;
const bouton = (texte: string) => [...ouvert().querySelectorAll('button')].find((b) => b.textContent!.trim() === texte)!;
const quand = (condition: () => boolean) => vi.waitFor(() => expect(condition()).toBe(true), { timeout: 2000, interval: 5 });
function coller(texte: string) {
  const zone = ouvert().querySelector<HTMLTextAreaElement>('textarea:not([readonly])')!;
  zone.value = texte;
  zone.dispatchEvent(new Event('input'));
}

// A clock moved by hand; at most one timer, the invitation's.
function horloge() {
  let maintenant = 0;
  let minuterie: { action: () => void; a: number } | null = null;
  const armes: number[] = [];
  const m: MinuterieInvitation = {
    armer: (action, delaiMs) => (armes.push(delaiMs), (minuterie = { action, a: maintenant + delaiMs })),
    desarmer: () => (minuterie = null),
    maintenant: () => maintenant,
  };
  return {
    m,
    armes,
    avancer(ms: number) {
      maintenant += ms;
      if (minuterie && minuterie.a <= maintenant) minuterie.action();
    },
    arme: () => minuterie !== null,
  };
}

afterEach(() => document.body.replaceChildren());

describe('sending directly', () => {
  it('stops the invitation count while an answer is tried, and gives a refused one the time left', async () => {
    const p = { ...parametres(), delais: { ...parametres().delais!, attenteCorrespondant: 900_000 } };
    const h = horloge();
    ouvrirEnvoiDirect('le paquet', false, p, h.m);
    await quand(() => statut() === "1. Transmettez ce code d'invitation à votre collègue (messagerie, copier-coller).");
    const invitation = ouvert().querySelector<HTMLTextAreaElement>('textarea[readonly]')!.value;
    expect(h.armes).toEqual([900_000]);

    h.avancer(899_000);
    coller('pas un code');
    bouton('Se connecter et envoyer').click();
    await quand(() => statut() === "Le code de réponse n'a pas été accepté.");
    expect(ouvert().querySelector('.message')!.textContent).toBe("Ce texte n'est pas un code d'échange en direct ORVEL.");
    expect(h.armes).toEqual([900_000, 1_000]);

    const reception = await SessionReception.rejoindre(invitation, p);
    const recu = reception.recevoir(() => undefined);
    coller(reception.reponse);
    bouton('Se connecter et envoyer').click();
    expect(h.arme()).toBe(false);
    h.avancer(5_000); // past the 900 s: the transfer is not cut
    expect(await recu).toBe('le paquet');
    await quand(() => statut() === "Envoyé. Votre collègue voit maintenant ce que l'envoi changerait chez lui, et choisit ce qu'il garde.");
    expect(bouton('Fermer')).toBeDefined();
    reception.fermer();
  });

  it('fails with the reminder when the colleague never answers, and closes what it opened', async () => {
    const p = parametres();
    const h = horloge();
    ouvrirEnvoiDirect('x', true, p, h.m);
    await quand(() => h.arme());
    expect(ouvert().textContent).toContain('Le contenu comprend des élèves : il part chiffré.');
    h.avancer(900_000);
    expect(statut()).toBe("L'échange en direct a échoué.");
    expect(ouvert().querySelector('.message')!.textContent).toBe(
      "Votre collègue ne s'est pas manifesté à temps. Recommencez l'échange quand vous êtes prêts tous les deux. L'échange par fichier reste disponible : « Échanger… » → « Envoyer » ou « Recevoir ».",
    );
    expect(p.connexions.every((c) => c.fermee)).toBe(true);
  });
});

describe('receiving directly', () => {
  it('asks again after a bad invitation, shows the answer, and hands the text over once closed', async () => {
    const p = parametres();
    const recu = vi.fn();
    ouvrirReceptionDirect(p, recu);
    expect(document.activeElement).toBe(ouvert().querySelector('textarea[placeholder="Code d\'invitation"]'));
    coller('ORVEL-DIRECT:2:abc');
    bouton('Valider le code').click();
    await quand(() => ouvert().querySelector('.message')!.textContent!.startsWith("Ce code vient d'une autre version"));
    expect(statut()).toBe("1. Collez le code d'invitation que votre collègue vous a transmis.");

    const envoi = await SessionEnvoi.preparer(p);
    coller(envoi.invitation);
    bouton('Valider le code').click();
    await quand(() => ouvert().textContent!.includes('En attente de votre collègue…'));
    const reponse = ouvert().querySelector<HTMLTextAreaElement>('textarea[readonly]')!.value;
    await envoi.envoyer(reponse, 'reçu en direct', () => undefined);
    await quand(() => recu.mock.calls.length === 1);
    expect(recu).toHaveBeenCalledWith('reçu en direct');
    expect(dialogueOuvert()).toBeNull();
    envoi.fermer();
  });
});

describe('the STUN servers setting', () => {
  it('shows the list, refuses a bad line keeping the stored one, saves a good one, and restores the default', async () => {
    let stocke: string[] | null = null;
    const defaut = ['stun:a.fr:3478', 'stun:b.fr:3478', 'stun:c.fr:3478'];
    const enregistrer = vi.fn(async (texte: string) => {
      if (texte.includes('turn:')) return 'Adresse non reconnue : « turn:x ».';
      stocke = texte.split('\n').filter((l) => l.trim());
      return null;
    });
    ouvrirChoixDirect({
      disponible: true,
      envoyer: () => undefined,
      recevoir: () => undefined,
      serveurs: { lire: () => stocke ?? defaut, parDefaut: () => stocke === null, enregistrer, retablir: () => (stocke = null) },
    });
    const zone = ouvert().querySelector<HTMLTextAreaElement>('details textarea')!;
    expect(zone.value).toBe(defaut.join('\n'));
    expect(bouton('Rétablir les serveurs par défaut')).toBeUndefined();

    zone.value = 'turn:x';
    bouton('Enregistrer les serveurs').click();
    await quand(() => ouvert().querySelector('details [role="alert"]')?.textContent === 'Adresse non reconnue : « turn:x ».');
    expect(stocke).toBeNull();

    zone.value = '';
    bouton('Enregistrer les serveurs').click();
    await quand(() => stocke !== null);
    await quand(() => ouvert().querySelector('details [role="status"]:not([hidden])')?.textContent?.startsWith('Aucun serveur') === true);

    bouton('Rétablir les serveurs par défaut').click();
    expect(stocke).toBeNull();
    expect(zone.value).toBe(defaut.join('\n'));
  });

  it('is not offered when the web view cannot connect', () => {
    ouvrirChoixDirect({
      disponible: false,
      envoyer: () => undefined,
      recevoir: () => undefined,
      serveurs: { lire: () => [], parDefaut: () => true, enregistrer: async () => null, retablir: () => undefined },
    });
    expect(ouvert().querySelector('details')).toBeNull();
  });
});
