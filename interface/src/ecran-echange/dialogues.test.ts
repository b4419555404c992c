// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dialogueOuvert } from '../commun/dialogue';
import { dresserCatalogue } from '../echange/catalogue';
import { ecoleExpeditrice, ecoleNeuve, projeterDepuis } from '../echange/fixtures/ecoles';
import { ErreurCoffre } from '../hote/erreurs';
import type { Entrees } from '../stockage/entrees';
import { ouvrirEnvoi } from './envoi';
import { recevoirTexte } from './recevoir';

const attendre = () => new Promise((r) => setTimeout(r, 0));
const ouvert = () => dialogueOuvert()!;
const titre = () => ouvert().querySelector('h2')!.textContent;
const bouton = (texte: string | RegExp) =>
  [...ouvert().querySelectorAll('button')].find((b) => (typeof texte === 'string' ? b.textContent === texte : texte.test(b.textContent!)))!;
const message = () => ouvert().querySelector<HTMLElement>('.message')!;
function saisir(selecteur: string, valeur: string) {
  const champ = ouvert().querySelector<HTMLInputElement>(selecteur)!;
  champ.value = valeur;
  champ.dispatchEvent(new Event('input'));
}
function cocher(ligne: string, oui = true) {
  const li = [...ouvert().querySelectorAll('li')].find((l) => l.textContent!.replace(/\s+/g, ' ').includes(ligne))!;
  const c = li.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
  c.checked = oui;
  c.dispatchEvent(new Event('change'));
}

async function envoi(entrees: Entrees = ecoleExpeditrice()) {
  const commandes = {
    enregistrerFichier: vi.fn(async () => true),
    enregistrerFichierProtege: vi.fn(async () => true),
    protegerTexte: vi.fn(async () => ''),
  };
  const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
  ouvrirEnvoi({ entrees, catalogue, nom: 'Léa Martin', maintenant: () => new Date('2025-03-20T08:00:00.000Z'), commandes });
  return commandes;
}

afterEach(() => document.body.replaceChildren());

describe('send dialog', () => {
  it('filters assessment rows only, ticks visible rows, and counts hidden ticked ones', async () => {
    await envoi();
    const lignes = () => [...ouvert().querySelectorAll('li')].map((l) => [l.hidden, l.textContent!.replace(/\s+/g, ' ').trim()]);
    expect(lignes()).toEqual([
      [false, 'Référentiel DN MADE — Objet Version en vigueur, validée le 1 septembre 2025.'],
      [false, expect.stringMatching(/^Affiche DNO-2025-2028 · S1 · modifiée le \d\d\/03\/2025 \d\d:26, par Léa Martin$/)],
      [false, 'Sans promotion'],
    ]);
    expect(bouton(/^Créer le fichier/).disabled).toBe(true);
    cocher('Sans promotion');
    saisir('input[type="search"]', '  AFFICHE ');
    expect(lignes().map(([cache]) => cache)).toEqual([false, false, true]);
    bouton('Aucune').click(); // the hidden row stays ticked
    bouton('Toutes les évaluations').click();
    cocher('Référentiel DN MADE');
    expect(bouton(/^Créer le fichier/).textContent).toBe('Créer le fichier (3)');
  });

  it('writes the plain package, keeps the dialog open when cancelled, shows a host failure', async () => {
    const commandes = await envoi();
    cocher('Affiche');
    commandes.enregistrerFichier.mockResolvedValueOnce(false).mockRejectedValueOnce('Le fichier n’a pas pu être écrit.');
    bouton('Créer le fichier (1)').click();
    await attendre();
    expect(titre()).toBe('Envoyer des évaluations et des référentiels');
    const [octets, nom] = commandes.enregistrerFichier.mock.calls[0] as unknown as [Uint8Array, string];
    expect(nom).toBe('evaluations.orvel');
    const paquet = JSON.parse(new TextDecoder().decode(octets));
    expect(paquet).toMatchObject({ format: 'orvel-echange', expediteur: 'Léa Martin', creeLe: '2025-03-20T08:00:00.000Z', promotions: [] });
    expect(paquet.evaluations.map((e: { modele: { id: string }; donneesEleves: unknown }) => [e.modele.id, e.donneesEleves])).toEqual([['f1', null]]);
    bouton('Créer le fichier (1)').click();
    await attendre();
    expect(message().textContent).toBe("Une erreur inattendue s'est produite. Réessayez.");
    commandes.enregistrerFichier.mockResolvedValueOnce(true);
    bouton('Créer le fichier (1)').click();
    await attendre();
    expect(dialogueOuvert()).toBeNull();
  });

  it('with students, sends nothing until the password rule holds, then writes a protected file', async () => {
    const commandes = await envoi();
    cocher('Affiche');
    const option = ouvert().querySelector<HTMLInputElement>('input[name="eleves"]')!;
    option.checked = true;
    option.dispatchEvent(new Event('change'));
    for (const [mdp, conf] of [['7-chars', '7-chars'], ['huit-car', 'huit-caR'], ['🔑🔑🔑🔑🔑🔑🔑', '🔑🔑🔑🔑🔑🔑🔑']] as const) {
      saisir('input[name="motDePasse"]', mdp);
      saisir('input[name="confirmation"]', conf);
      bouton('Créer le fichier (1)').click();
      await attendre();
      expect(message().textContent).toBe("Choisissez un mot de passe d'au moins 8 caractères et saisissez-le deux fois à l'identique.");
    }
    expect(commandes.enregistrerFichierProtege).not.toHaveBeenCalled();
    commandes.enregistrerFichierProtege.mockRejectedValueOnce(new ErreurCoffre('disque-inaccessible'));
    saisir('input[name="motDePasse"]', 'huit-car');
    saisir('input[name="confirmation"]', 'huit-car');
    bouton('Créer le fichier (1)').click();
    await attendre();
    expect(message().textContent).toBe("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    bouton('Créer le fichier (1)').click();
    await attendre();
    expect(dialogueOuvert()).toBeNull();
    const [nom, texte, mdp] = commandes.enregistrerFichierProtege.mock.calls[1] as unknown as [string, string, string];
    expect([nom, mdp]).toEqual(['evaluations.orvel', 'huit-car']);
    expect(JSON.parse(texte).promotions.map((p: { id: string }) => p.id)).toEqual(['p1']);
  });

  it('says when there is nothing to send', async () => {
    await envoi(ecoleNeuve());
    expect(titre()).toBe('Envoyer');
    expect(ouvert().textContent).toContain("Vous n'avez encore ni évaluation enregistrée ni référentiel à envoyer.");
  });
});

describe('receiving', () => {
  async function paquetEnvoye(avecEleves: boolean): Promise<string> {
    const commandes = await envoi();
    cocher('Référentiel DN MADE');
    cocher('Affiche');
    cocher('Sans promotion');
    if (avecEleves) {
      const option = ouvert().querySelector<HTMLInputElement>('input[name="eleves"]')!;
      option.checked = true;
      option.dispatchEvent(new Event('change'));
      saisir('input[name="motDePasse"]', 'huit-car');
      saisir('input[name="confirmation"]', 'huit-car');
    }
    bouton('Créer le fichier (3)').click();
    await attendre();
    if (avecEleves) return (commandes.enregistrerFichierProtege.mock.calls[0] as unknown as [string, string])[1];
    return new TextDecoder().decode((commandes.enregistrerFichier.mock.calls[0] as unknown as [Uint8Array])[0]);
  }

  function receveur(entrees: Entrees, dechiffrer = vi.fn(async (_f: string, _m: string) => '')) {
    let courantes = entrees;
    const remplacerEntrees = vi.fn(async (e: Entrees) => ((courantes = e), { ok: true as const }));
    return {
      remplacerEntrees,
      dechiffrer,
      d: {
        acces: {
          lireEntrees: () => courantes,
          remplacerEntrees,
          dresserCatalogue: (e: Entrees) => dresserCatalogue(e, projeterDepuis(e)),
        },
        commandes: { ouvrirFichierEchange: async () => null, dechiffrerFichier: dechiffrer },
        maintenant: () => new Date('2025-03-21T10:00:00.000Z'),
      },
    };
  }

  it('shows what a plain file would change on a fresh installation and applies the ticked rows', async () => {
    const texte = await paquetEnvoye(false);
    const r = receveur(ecoleNeuve());
    await recevoirTexte(r.d, texte);
    expect(titre()).toBe('Ce que ce fichier changerait');
    expect(ouvert().querySelector('.echange-entete')!.textContent).toMatch(/^Fichier créé par Léa Martin le 20\/03\/2025 \d\d:00\.$/);
    expect(ouvert().querySelector('.echange-bilan')!.textContent).toBe(
      "2 nouvelle(s) · 0 modifiée(s) · 0 identique(s). Rien n'est changé tant que vous n'avez pas validé. Vos évaluations absentes de ce fichier ne sont pas touchées.",
    );
    const badges = [...ouvert().querySelectorAll('li .badge')].map((b) => b.textContent);
    expect(badges).toEqual(['Nouveau diplôme', 'Nouvelle', 'Nouvelle']);
    expect(ouvert().textContent).toContain("Ce diplôme n'existe pas encore chez vous : il sera créé avec ce référentiel, prêt à l'emploi.");
    expect(ouvert().textContent).not.toContain('Recevoir les résultats'); // a plain file carries no students
    cocher('Sans promotion', false);
    bouton('Appliquer (2)').click();
    await attendre();
    const apres = r.remplacerEntrees.mock.calls[0]![0];
    expect(JSON.parse(apres['dnmade.fiches']!).map((f: { id: string }) => f.id)).toEqual(['f1']);
    expect(JSON.parse(apres['dnmade.data']!).diplomes[0]).toMatchObject({ id: 'd0', nom: 'DN MADE', mention: 'Objet' });
  });

  it('asks the password of a protected file until it opens, then offers the students', async () => {
    const texte = await paquetEnvoye(true);
    const enveloppe = JSON.stringify({ format: 'orvel-coffre', version: 1 });
    const dechiffrer = vi.fn(async (_f: string, m: string) => {
      if (m !== 'huit-car') throw new ErreurCoffre('acces-refuse');
      return texte;
    });
    // The sender's own school, with another student list: the promotion is found by its id.
    const local = ecoleExpeditrice();
    local['dnmade.fiches'] = JSON.stringify([{ id: 'f1', titre: 'Affiche', promoId: 'p1', res: {} }]);
    const r = receveur(local, dechiffrer);
    const fin = recevoirTexte(r.d, enveloppe);
    await attendre();
    expect(titre()).toBe('Fichier protégé');
    expect(document.activeElement).toBe(ouvert().querySelector('input[placeholder="Mot de passe du fichier"]'));
    for (const mdp of ['faux-mot', 'huit-car']) {
      saisir('input[name="motDePasse"]', mdp);
      ouvert().querySelector('form')!.dispatchEvent(new Event('submit', { cancelable: true }));
      await attendre();
    }
    await fin;
    expect(dechiffrer.mock.calls.map(([f, m]) => [f, m])).toEqual([[enveloppe, 'faux-mot'], [enveloppe, 'huit-car']]);
    expect(titre()).toBe('Ce que ce fichier changerait');
    expect(ouvert().textContent).toContain(
      'Recevoir les résultats des élèves : 1 élève(s) sans résultat chez vous, 0 aux résultats différents des vôtres, 0 identiques.',
    );
  });

  it.each([
    ['not JSON', 'pas du json', "Ce fichier n'est pas un fichier d'échange ORVEL, ou il est endommagé."],
    ['too recent', '{"format":"orvel-echange","version":2,"evaluations":[]}', 'Ce fichier a été créé par une version plus récente de ORVEL. Mettez l\'application à jour pour l\'ouvrir.'],
    ['empty', '{"format":"orvel-echange","version":1,"evaluations":[]}', 'Ce fichier ne contient ni évaluation ni référentiel.'],
  ])('tells why a %s text cannot be received', async (_, texte, attendu) => {
    await recevoirTexte(receveur(ecoleNeuve()).d, texte);
    expect(titre()).toBe('Recevoir');
    expect(ouvert().querySelector('.message')!.textContent).toBe(attendu);
  });

  it('shows a failed save on the dialog and lets the teacher try again', async () => {
    const texte = await paquetEnvoye(false);
    const r = receveur(ecoleNeuve());
    r.remplacerEntrees.mockResolvedValueOnce({ ok: false, erreur: new ErreurCoffre('disque-inaccessible') } as never);
    await recevoirTexte(r.d, texte);
    bouton('Appliquer (3)').click();
    await attendre();
    expect(message().textContent).toBe("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    expect(bouton('Appliquer (3)').disabled).toBe(false);
  });
});
