// What the soak watches inside the page: every save sent to the host and the host's answer, the
// map the vault opened with, and a fingerprint of the store. The bridge object is frozen, but the
// channels under it are not: the watcher wraps the message channel's postMessage and the page's
// fetch before the password is given, so it sees the opening too.

/** Installed once per page, on the unlock screen. */
export const installerCrochet = `
  if (window.__endurance) return true;
  const canal = window.webkit.messageHandlers.orvel;
  const envoyer = canal.postMessage.bind(canal);
  // The host may give the members back in another order: the fingerprint sorts the keys.
  const empreinte = (entrees) => {
    const texte = JSON.stringify(Object.keys(entrees).sort().map((k) => [k, entrees[k]]));
    let h1 = 0xdeadbeef, h2 = 0x41c6ce57;
    for (let i = 0; i < texte.length; i++) {
      const c = texte.charCodeAt(i);
      h1 = Math.imul(h1 ^ c, 2654435761);
      h2 = Math.imul(h2 ^ c, 1597334677);
    }
    h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
    h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
    return (h2 >>> 0).toString(16).padStart(8, '0') + (h1 >>> 0).toString(16).padStart(8, '0') + ':' + texte.length;
  };
  const s = { empreinte, ouverture: null, envois: [], durees: [], acquits: 0, echecs: 0, n: 0, dernierAcquitte: null, guetteurs: [] };
  const reponse = (texte) => { try { return JSON.parse(texte); } catch { return {}; } };
  // The maps the host acknowledged, by the token it gave them (the last few): a save of changes
  // is read against the map of its base, as the host rebuilds it.
  const bases = new Map();
  const garder = (jeton, entrees) => {
    if (typeof jeton !== 'string') return;
    bases.set(jeton, entrees);
    while (bases.size > 4) bases.delete(bases.keys().next().value);
  };
  const appliquer = (m) => {
    const base = bases.get(m.base);
    if (!base) return null;
    const e = Object.assign(Object.create(null), base, m.remplacees);
    for (const cle of m.retirees) delete e[cle];
    for (const x of m.epissures) e[x.cle] = e[x.cle].slice(0, x.debut) + x.texte + e[x.cle].slice(x.debut + x.longueur);
    return e;
  };
  // A call goes as a script message, or, when large, as the body of a POST to /__appel, whose
  // answer may be the result itself rather than its envelope.
  const suivre = (texte, transmettre, enveloppe) => {
    let message;
    try { message = JSON.parse(texte); } catch { return transmettre(); }
    const entrees = message.nom === 'enregistrer_coffre' ? message.arguments.entrees
      : message.nom === 'modifier_coffre' ? appliquer(message.arguments) : null;
    if (entrees) {
      const n = ++s.n;
      const h = empreinte(entrees);
      s.envois.push({ n, h });
      for (const g of s.guetteurs.splice(0)) g();
      const debut = performance.now();
      return transmettre().then(async (r) => {
        const lu = await enveloppe(r);
        if (Object.prototype.hasOwnProperty.call(lu, 'resultat')) {
          s.acquits++;
          s.durees.push(performance.now() - debut);
          garder(lu.resultat?.jeton, entrees);
          if (!s.dernierAcquitte || s.dernierAcquitte.n < n) s.dernierAcquitte = { n, h, entrees };
        } else if (lu.rejet !== 'base-perimee') s.echecs++; // that one is followed by the whole map
        return r;
      });
    }
    if (message.nom === 'ouvrir_coffre')
      return transmettre().then(async (r) => {
        const lu = await enveloppe(r);
        const carte = lu.resultat?.entrees;
        if (carte && typeof carte === 'object') {
          s.ouverture = { h: empreinte(carte), entrees: carte };
          garder(lu.resultat.jeton, carte);
        }
        return r;
      });
    return transmettre();
  };
  canal.postMessage = (texte) => suivre(texte, () => envoyer(texte), async (r) => reponse(r));
  const poster = window.fetch.bind(window);
  window.fetch = (adresse, init) =>
    adresse === '/__appel' && typeof init?.body === 'string'
      ? suivre(init.body, () => poster(adresse, init), async (r) => {
        const lu = reponse(await r.clone().text());
        return (r.headers.get('content-type') || '').includes('contenu=resultat') ? { resultat: lu } : lu;
      })
      : poster(adresse, init);
  // A watcher installed after the page read its map learns that map's base from the check below.
  s.garder = garder;
  window.__endurance = s;
  return true;
`;

/**
 * What the driver collects after each step: the saves sent and answered since the last call (then
 * forgotten, so the page keeps no growing record), and the fingerprint of the store now.
 * With a true argument, also the last acknowledged map in full (before a kill).
 */
export const releve = `
  const s = window.__endurance;
  if (!s) return null;
  const envois = s.envois.splice(0);
  const durees = s.durees.splice(0);
  const pont = window.orvelPont;
  return {
    envois, durees, acquits: s.acquits, echecs: s.echecs,
    h: pont ? s.empreinte(pont.stockage.entrees()) : null,
    dernierAcquitte: s.dernierAcquitte ? { n: s.dernierAcquitte.n, h: s.dernierAcquitte.h, entrees: arguments[0] ? s.dernierAcquitte.entrees : undefined } : null,
  };
`;

/** The map the vault opened with, once the unlock has answered. */
export const ouverture = `
  const s = window.__endurance;
  return s && s.ouverture ? s.ouverture : null;
`;

/** The fingerprints of the vault on disk (read through the host) and of the store, side by side. */
export const comparerCoffre = `
  const fini = arguments[arguments.length - 1];
  const s = window.__endurance;
  // The host keeps one token per map: when the vault equals the store, it is the page's base too.
  window.orvelHote.invoquer('lire_coffre', { jeton: true }).then(
    (r) => {
      s.garder(r.jeton, r.entrees);
      fini({ coffre: s.empreinte(r.entrees), magasin: s.empreinte(window.orvelPont.stockage.entrees()) });
    },
    () => fini(null),
  );
`;
