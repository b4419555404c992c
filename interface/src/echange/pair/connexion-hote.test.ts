import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Hote } from '../../hote/hote';
import { ConnexionHote, octetsUtf8 } from './connexion-hote';

// A host that answers each service from a table and lets the test push events.
function faux(reponses: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const appels: { nom: string; args: Record<string, unknown> }[] = [];
  const ecouteurs = new Map<string, Set<(d: unknown) => void>>();
  const hote: Hote = {
    async invoquer(nom, args = {}) {
      appels.push({ nom, args });
      await Promise.resolve();
      if (nom === 'pair_creer') return { id: 'pair-1' };
      const r = reponses[nom];
      return r ? r(args) : null;
    },
    invoquerOctets: async () => null,
    ecouter(nom, rappel) {
      const s = ecouteurs.get(nom) ?? new Set();
      ecouteurs.set(nom, s.add(rappel));
      return () => s.delete(rappel);
    },
  };
  const emettre = (nom: string, donnees: Record<string, unknown>) => ecouteurs.get(nom)?.forEach((f) => f({ id: 'pair-1', ...donnees }));
  return { hote, appels, emettre, noms: () => appels.map((a) => a.nom), ecoutes: () => [...ecouteurs.values()].reduce((n, s) => n + s.size, 0) };
}

const attendre = () => new Promise((ok) => setTimeout(ok, 0));
const offre = { type: 'offer', sdp: 'v=0\r\n' };

async function canalOuvert(reponses: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const f = faux(reponses);
  const pc = new ConnexionHote({}, f.hote);
  const canal = pc.createDataChannel('orvel-echange');
  await attendre();
  f.emettre('pair-canal', { etat: 'open', etiquette: 'orvel-echange', ordonne: true });
  await attendre();
  return { f, pc, canal };
}

afterEach(() => vi.restoreAllMocks());

describe('ConnexionHote', () => {
  it('enchaîne les opérations dans l’ordre et passe les serveurs STUN', async () => {
    const f = faux({ pair_offre: () => offre });
    const pc = new ConnexionHote({ iceServers: [{ urls: 'stun:a.fr' }, { urls: ['stun:b.fr:3478', 'turn:c.fr'] }], iceTransportPolicy: 'all' }, f.hote);
    pc.createDataChannel('orvel-echange');
    const o = await pc.createOffer();
    await pc.setLocalDescription(o);
    expect(f.noms()).toEqual(['pair_creer', 'pair_canal', 'pair_offre', 'pair_description_locale']);
    expect(f.appels[0]!.args).toEqual({ serveursStun: ['stun:a.fr', 'stun:b.fr:3478', 'turn:c.fr'], politique: 'all' });
    expect(f.appels[1]!.args).toEqual({ id: 'pair-1', etiquette: 'orvel-echange', ordonne: true });
    expect(pc.localDescription).toEqual(offre);
  });

  it('tient la description locale à jour avant d’annoncer la fin du rassemblement', async () => {
    const f = faux({ pair_offre: () => offre });
    const pc = new ConnexionHote({}, f.hote);
    await pc.setLocalDescription(await pc.createOffer());
    const vus: [string, string | undefined][] = [];
    pc.onicegatheringstatechange = () => vus.push([pc.iceGatheringState, pc.localDescription?.sdp]);
    f.emettre('pair-rassemblement', { etat: 'gathering', description: null });
    f.emettre('pair-rassemblement', { etat: 'gathering', description: { type: 'offer', sdp: 'v=0\r\na=candidate:1' } });
    f.emettre('pair-rassemblement', { etat: 'complete', description: { type: 'offer', sdp: 'v=0\r\na=candidate:1\r\na=candidate:2' } });
    f.emettre('pair-rassemblement', { id: 'pair-2', etat: 'new', description: null }); // another connection's
    expect(vus).toEqual([['gathering', 'v=0\r\n'], ['complete', 'v=0\r\na=candidate:1\r\na=candidate:2']]);
  });

  it('refuse une description par une DOMException portant le message de l’hôte', async () => {
    const f = faux({ pair_description_distante: () => Promise.reject("description illisible : ce n'est pas du SDP") });
    const pc = new ConnexionHote({}, f.hote);
    const e = await pc.setRemoteDescription({ type: 'offer', sdp: 'bonjour' }).catch((x: unknown) => x);
    expect(e).toBeInstanceOf(DOMException);
    expect((e as DOMException).name).toBe('OperationError');
    expect((e as DOMException).message).toContain('SDP');
    await expect(pc.setRemoteDescription({ type: 'rollback' } as RTCSessionDescriptionInit)).rejects.toThrow(TypeError);
  });

  it('annonce le canal ouvert par le pair, puis son ouverture', async () => {
    const f = faux();
    const pc = new ConnexionHote({}, f.hote);
    await attendre();
    const ordre: string[] = [];
    pc.ondatachannel = (e) => {
      ordre.push('datachannel:' + e.channel.label + ':' + e.channel.readyState);
      e.channel.onopen = () => ordre.push('open');
    };
    f.emettre('pair-canal', { etat: 'open', etiquette: 'orvel-echange', ordonne: true });
    expect(ordre).toEqual(['datachannel:orvel-echange:connecting', 'open']);
  });

  it('close ferme tout chez l’hôte, sans plus rien annoncer', async () => {
    const { f, pc, canal } = await canalOuvert({ pair_offre: () => offre });
    const evenements: string[] = [];
    canal.onclose = () => evenements.push('close');
    pc.onconnectionstatechange = () => evenements.push('etat');
    pc.close();
    expect([pc.connectionState, canal.readyState]).toEqual(['closed', 'closed']);
    expect(f.ecoutes()).toBe(0);
    await expect(pc.createOffer()).rejects.toMatchObject({ name: 'InvalidStateError' });
    expect(() => canal.send('x')).toThrow(DOMException);
    await attendre();
    expect(f.appels.at(-1)).toEqual({ nom: 'pair_fermer', args: { id: 'pair-1' } });
    expect(evenements).toEqual([]);
  });
});

describe('CanalHote', () => {
  it('compte les octets UTF-8 comme un navigateur', () => {
    expect([octetsUtf8('abc'), octetsUtf8('é'), octetsUtf8('€'), octetsUtf8('😀'), octetsUtf8('\ud800')]).toEqual([3, 2, 3, 4, 3]);
  });

  it('envoie par lots, un appel à la fois, dans l’ordre', async () => {
    let liberer: () => void = () => {};
    const lots: string[][] = [];
    const { f, canal } = await canalOuvert({
      pair_envoyer: (a) => {
        lots.push(a.messages as string[]);
        return new Promise((ok) => (liberer = () => ok({ tampon: { octets: 0, marque: lots.length } })));
      },
    });
    canal.send('1');
    canal.send('2');
    await attendre();
    canal.send('3');
    canal.send('4');
    expect(canal.bufferedAmount).toBe(4);
    await attendre();
    expect(lots).toEqual([['1', '2']]); // the second batch waits for the first
    liberer();
    await attendre();
    expect(lots).toEqual([['1', '2'], ['3', '4']]);
    liberer();
    await attendre();
    expect(canal.bufferedAmount).toBe(0);
    expect(f.noms().filter((n) => n === 'pair_envoyer')).toHaveLength(2);
  });

  it('signale le tampon bas au passage du seuil et ignore une mesure périmée', async () => {
    const { f, canal } = await canalOuvert({ pair_envoyer: () => ({ tampon: { octets: 900_000, marque: 5 } }), pair_seuil: () => null });
    canal.bufferedAmountLowThreshold = 65_536;
    let bas = 0;
    canal.onbufferedamountlow = () => bas++;
    canal.send('x'.repeat(1_000_000));
    expect(canal.bufferedAmount).toBe(1_000_000);
    await attendre();
    expect(canal.bufferedAmount).toBe(900_000);
    f.emettre('pair-tampon-bas', { tampon: { octets: 10_000, marque: 4 } }); // measured before the answer
    expect([canal.bufferedAmount, bas]).toEqual([900_000, 0]);
    f.emettre('pair-tampon-bas', { tampon: { octets: 60_000, marque: 6 } });
    expect([canal.bufferedAmount, bas]).toEqual([60_000, 1]);
    f.emettre('pair-tampon-bas', { tampon: { octets: 0, marque: 7 } });
    expect(bas).toBe(1); // no new crossing
  });

  it('un envoi refusé par l’hôte ferme le canal', async () => {
    const { f, canal } = await canalOuvert({ pair_envoyer: () => Promise.reject('file d’envoi pleine') });
    canal.send('x');
    await attendre();
    await attendre();
    expect(canal.readyState).toBe('closing');
    expect(f.noms()).toContain('pair_fermer_canal');
  });

  it('lit ce qui attend dans l’hôte, dans l’ordre, et le livre avant la fermeture', async () => {
    const lots = [
      { messages: ['a', 'b'], reste: true },
      { messages: ['c', { octets: btoa('\x00\xff') }], reste: false },
      { messages: ['d'], reste: false },
    ];
    const { f, canal } = await canalOuvert({ pair_lire: () => lots.shift() ?? { messages: [], reste: false } });
    const recus: unknown[] = [];
    canal.onmessage = (e) => recus.push(e.data);
    canal.addEventListener('close', () => recus.push('close'));
    f.emettre('pair-messages', {});
    f.emettre('pair-canal', { etat: 'closed', etiquette: 'orvel-echange', ordonne: true });
    for (let i = 0; i < 10; i++) await attendre();
    expect(recus.slice(0, 3)).toEqual(['a', 'b', 'c']);
    expect([...new Uint8Array(recus[3] as ArrayBuffer)]).toEqual([0, 255]);
    expect(recus.slice(4)).toEqual(['d', 'close']);
    expect(canal.readyState).toBe('closed');
  });
});
