// The header button "Échanger…", shown once an identity exists.
import type { ContextePanneaux } from '../demarrage/contexte-panneaux';
import { cleServeursStun, lireServeursSaisis, serveursStun, serveursStunParDefaut } from '../echange/direct/serveurs';
import type { ParametresDirect } from '../echange/direct/session';
import { creerConnexionPair, moteurPair } from '../echange/pair/fabrique';
import { commandesEchange } from '../hote/commandes-echange';
import { messageErreur } from '../hote/erreurs';
import { ouvrirChoixEchange } from './choix';
import { ouvrirErreur } from './dialogue-erreur';
import { ouvrirChoixDirect, ouvrirEnvoiDirect, ouvrirReceptionDirect, type ReglageServeurs } from './direct';
import { ouvrirEnvoi } from './envoi';
import { recevoirFichier, recevoirTexte, type DependancesReception } from './recevoir';
import { ouvrirTransfert } from './transfert';
import './echange.css';

export function brancherBoutonEchange(c: ContextePanneaux): void {
  const bouton = document.getElementById('bouton-echange');
  if (!bouton) return;
  const commandes = commandesEchange(c.hote);
  const maintenant = () => new Date();
  const reception: DependancesReception = { acces: c.acces, commandes, maintenant };

  const parametres = (): ParametresDirect => ({ serveursStun: serveursStun(c.acces.lireEntrees()), creerConnexion: creerConnexionPair });

  const envoyer = async (enDirect: boolean) => {
    const entrees = c.acces.lireEntrees();
    try {
      const catalogue = await c.acces.dresserCatalogue(entrees);
      const direct = enDirect ? (texte: string, scelle: boolean) => void ouvrirEnvoiDirect(texte, scelle, parametres()) : undefined;
      ouvrirEnvoi({ entrees, catalogue, nom: c.acces.identite.nom, maintenant, commandes, direct });
    } catch (erreur) {
      ouvrirErreur(enDirect ? 'Envoyer en direct' : 'Envoyer', messageErreur(erreur));
    }
  };
  const serveurs: ReglageServeurs = {
    lire: () => serveursStun(c.acces.lireEntrees()),
    parDefaut: () => serveursStun(c.acces.lireEntrees()) === serveursStunParDefaut,
    async enregistrer(texte) {
      const lu = await lireServeursSaisis(texte, async (lignes) => {
        const r = (await c.hote.invoquer('pair_verifier_stun', { serveurs: lignes })) as { serveurs?: unknown } | null;
        return Array.isArray(r?.serveurs) ? (r.serveurs as (string | null)[]) : [];
      });
      if (!lu.ok) return lu.message;
      c.acces.ecrireEntree(cleServeursStun, JSON.stringify(lu.serveurs));
      return null;
    },
    // Not a copy of today's list: a later version's defaults then apply.
    retablir: () => c.acces.ecrireEntree(cleServeursStun, 'null'),
  };
  const choixDirect = () =>
    ouvrirChoixDirect({
      serveurs,
      disponible: moteurPair() !== 'indisponible',
      envoyer: () => void envoyer(true),
      recevoir: () => void ouvrirReceptionDirect(parametres(), (texte) => void recevoirTexte(reception, texte, 'Recevoir en direct')),
    });

  // The welcome panel, wired later, receives a file the same way.
  c.recevoirFichier = () => void recevoirFichier(reception);
  bouton.title = 'Vous êtes identifié·e comme ' + c.acces.identite.nom;
  bouton.hidden = false;
  bouton.addEventListener('click', () =>
    ouvrirChoixEchange({
      envoyer: () => void envoyer(false),
      recevoir: c.recevoirFichier,
      direct: { disponible: moteurPair() !== 'indisponible', ouvrir: choixDirect },
      changerOrdinateur: () =>
        ouvrirTransfert({ enregistrerMaintenant: () => c.acces.enregistrerMaintenant(), exporterCoffre: () => commandes.exporterCoffre() }),
    }),
  );
}
