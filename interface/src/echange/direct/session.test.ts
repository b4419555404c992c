import { describe, expect, it } from 'vitest';
import { messageRefus, messagesEnvoi } from './morceaux';
import { courts, parametres, type FauxCanal } from './faux-pair';
import { configuration, ErreurDirect, SessionEnvoi, SessionReception } from './session';

async function erreurDe(promesse: Promise<unknown>): Promise<[string, string | undefined]> {
  try {
    await promesse;
  } catch (e) {
    if (e instanceof ErreurDirect) return [e.code, e.detail];
    throw e;
  }
  throw new Error('aucune erreur');
}

describe('direct sessions', () => {
  it('carry a long text with surrogate pairs both ways of the handshake, with progress', async () => {
    const texte = '😀é'.repeat(400_000) + 'fin'; // over the 1 MiB the sender lets wait in the buffer
    const p = parametres();
    p.delais = { ...courts, inactivite: 10_000, tampon: 10_000, reponse: 10_000 }; // a loaded machine is slow
    const envoi = await SessionEnvoi.preparer(p);
    const reception = await SessionReception.rejoindre(envoi.invitation, p);
    const progresEnvoi: number[] = [];
    const progresReception: number[] = [];
    let plusHautTampon = 0;
    const canal = p.connexions[0]!.canal!;
    const envoyer = canal.send.bind(canal);
    canal.send = (m: string) => (envoyer(m), (plusHautTampon = Math.max(plusHautTampon, canal.bufferedAmount)));
    const [, recu] = await Promise.all([
      envoi.envoyer(reception.reponse, texte, (fait, total) => progresEnvoi.push(fait / total)),
      reception.recevoir((fait, total) => progresReception.push(fait / total)),
    ]);
    expect(recu).toBe(texte);
    expect(plusHautTampon).toBeGreaterThan(1_048_576);
    expect(plusHautTampon).toBeLessThan(1_048_576 + 3 * 2_100);
    expect(progresEnvoi.at(-1)).toBe(1);
    expect(progresReception.at(-1)).toBe(1);
    reception.fermer();
    envoi.fermer();
    expect(p.connexions.every((c) => c.fermee)).toBe(true);
  });

  it('lets another answer be pasted after a bad or foreign one', async () => {
    const p = parametres();
    const envoi = await SessionEnvoi.preparer(p);
    const autre = await SessionEnvoi.preparer(p);
    const pourAutre = await SessionReception.rejoindre(autre.invitation, p);
    expect(await erreurDe(envoi.envoyer('', 'x', () => undefined))).toEqual(['code-invalide', 'vide']);
    expect(await erreurDe(envoi.envoyer(envoi.invitation, 'x', () => undefined))).toEqual(['code-invalide', 'mauvais-role']);
    expect(await erreurDe(envoi.envoyer(pourAutre.reponse, 'x', () => undefined))).toEqual(['autre-seance', undefined]);
    const reception = await SessionReception.rejoindre(envoi.invitation, p);
    const [, recu] = await Promise.all([envoi.envoyer(reception.reponse, 'bonjour', () => undefined), reception.recevoir(() => undefined)]);
    expect(recu).toBe('bonjour');
    for (const s of [envoi, autre, pourAutre, reception]) s.fermer();
  });

  it('refuses an invitation before creating anything, and goes on after a gathering that never ends', async () => {
    const p = parametres({ rassemblementSansFin: true });
    expect(await erreurDe(SessionReception.rejoindre('ORVEL-DIRECT:2:x', p))).toEqual(['code-invalide', 'version-inconnue']);
    expect(p.connexions).toHaveLength(0);
    const envoi = await SessionEnvoi.preparer(p);
    expect(envoi.invitation).toMatch(/^ORVEL-DIRECT:1:/);
    envoi.fermer();
  });

  it('sends the refusal back for content the reassembler rejects, and the sender reports it', async () => {
    const p = parametres();
    const envoi = await SessionEnvoi.preparer(p);
    const reception = await SessionReception.rejoindre(envoi.invitation, p);
    const recevoir = erreurDe(reception.recevoir(() => undefined));
    // A sender whose pieces come out of order.
    const canal = p.connexions[0]!.canal!;
    const envoyer = canal.send.bind(canal);
    let n = 0;
    canal.send = (m: string) => envoyer(n++ === 1 ? messagesEnvoi('y'.repeat(4000))[2]! : m);
    const envoye = erreurDe(envoi.envoyer(reception.reponse, 'x'.repeat(4000), () => undefined));
    expect(await recevoir).toEqual(['contenu-refuse', 'message-invalide']);
    expect(await envoye).toEqual(['contenu-refuse', undefined]);
    expect((canal.autre as FauxCanal).envoyes).toEqual([messageRefus]);
    reception.fermer();
    envoi.fermer();
  });

  // Here an answer that reached the sender is dropped by a close that overtakes it.
  it('leaves the sender to close once answered, so an acknowledged transfer is never reported as interrupted', async () => {
    const p = parametres({ remiseDifferee: true });
    const envoi = await SessionEnvoi.preparer(p);
    const reception = await SessionReception.rejoindre(envoi.invitation, p);
    const envoye = envoi.envoyer(reception.reponse, 'bonjour', () => undefined);
    envoye.catch(() => undefined); // awaited below
    expect(await reception.recevoir(() => undefined)).toBe('bonjour');
    reception.fermer(); // as the dialog does, the moment the text is in
    await expect(envoye).resolves.toBeUndefined();
    expect(p.connexions.map((c) => c.fermee)).toEqual([false, false]);
    envoi.fermer();
    expect(p.connexions.map((c) => c.fermee)).toEqual([true, true]);
  });

  it('closes at once when it has not answered, and gives a silent sender as long as the sender gives an answer', async () => {
    const p = parametres({ remiseDifferee: true });
    const envoi = await SessionEnvoi.preparer(p);
    const reception = await SessionReception.rejoindre(envoi.invitation, p);
    const canal = p.connexions[0]!.canal!;
    const envoyer = canal.send.bind(canal);
    canal.send = (m: string) => (canal.envoyes.length < 1 ? envoyer(m) : undefined); // the header, then nothing
    const envoye = erreurDe(envoi.envoyer(reception.reponse, 'bonjour', () => undefined));
    const recu = erreurDe(reception.recevoir(() => undefined));
    await new Promise((r) => setTimeout(r, 20));
    reception.fermer();
    expect(await recu).toEqual(['annule', undefined]);
    expect(await envoye).toEqual(['transfert-interrompu', undefined]);
    expect(p.connexions[1]!.fermee).toBe(true);
    envoi.fermer();

    const envoi2 = await SessionEnvoi.preparer(p);
    const reception2 = await SessionReception.rejoindre(envoi2.invitation, p);
    const [, texte] = await Promise.all([envoi2.envoyer(reception2.reponse, 'x', () => undefined), reception2.recevoir(() => undefined)]);
    expect(texte).toBe('x');
    reception2.fermer(); // the sender never closes
    await new Promise((r) => setTimeout(r, courts.reponse / 2));
    expect(p.connexions.at(-1)!.fermee).toBe(false);
    await new Promise((r) => setTimeout(r, courts.reponse + courts.fermeture));
    expect(p.connexions.at(-1)!.fermee).toBe(true);
    envoi2.fermer();
  });

  it('ends every wait: the peer never comes, the sender goes silent, the dialog is closed', async () => {
    const p = parametres();
    const envoi = await SessionEnvoi.preparer(p);
    const reception = await SessionReception.rejoindre(envoi.invitation, p);
    expect(await erreurDe(reception.recevoir(() => undefined))).toEqual(['delai-depasse', undefined]);

    const envoi2 = await SessionEnvoi.preparer(p);
    const reception2 = await SessionReception.rejoindre(envoi2.invitation, p);
    const canal = p.connexions.at(-2)!.canal!;
    canal.send = () => undefined; // nothing reaches the receiver
    const [silence, sansReponse] = await Promise.all([
      erreurDe(reception2.recevoir(() => undefined)),
      erreurDe(envoi2.envoyer(reception2.reponse, 'x', () => undefined)),
    ]);
    expect(silence).toEqual(['transfert-interrompu', undefined]);
    expect(sansReponse).toEqual(['transfert-interrompu', undefined]);

    const envoi3 = await SessionEnvoi.preparer(p);
    const reception3 = await SessionReception.rejoindre(envoi3.invitation, p);
    const attente = erreurDe(reception3.recevoir(() => undefined));
    reception3.fermer();
    expect(await attente).toEqual(['annule', undefined]);
    for (const s of [envoi, reception, envoi2, reception2, envoi3]) s.fermer();
  });

  it('keeps only well-formed STUN addresses and allows every candidate', () => {
    expect(configuration(['stun:stun.exemple.fr:3478', 'stun:a.b', 'turn:x.fr', 'stun:x.fr:123456', 'stun:x.fr?transport=tcp'])).toEqual({
      iceServers: [{ urls: 'stun:stun.exemple.fr:3478' }, { urls: 'stun:a.b' }],
      iceTransportPolicy: 'all',
    });
  });
});
