// Whether the vault found after a kill holds what it must, from what was seen before the kill.
//
// One process's life is described by:
// - `ouverture`: the fingerprint of the map the vault opened with;
// - `releves`: the driver's readings of the store, in order, each with `debut` (when the gesture
//   before it started), `t` (when the reading returned), `h` (the store's fingerprint) and
//   `envois` (how many saves had been sent by then, counted over the life);
// - `envois`: the saves sent to the host, in order ({ n, h });
// - `dernierAcquitte`: the last save the host answered ({ n, h }), or null;
// - `hFinal`: the store's fingerprint at the last reading before the kill. No gesture ran after it,
//   so a save sent after that reading carries this very map.
//
// Two promises are checked:
// 1. every acknowledged save is kept: the vault holds the last acknowledged map or one sent after;
// 2. the autosave runs: a store left quiet for the delay (plus `margeMs`, the slack of timers on a
//    loaded machine) was sent before the next gesture. With 1, nothing is lost but the changes of
//    the last delay before the kill and a save still in flight.

export function verifier(vie, trouve, { delaiMs, margeMs }) {
  const { ouverture, releves, envois, dernierAcquitte, hFinal } = vie;

  const admis = dernierAcquitte
    ? new Set([...envois.filter((e) => e.n >= dernierAcquitte.n).map((e) => e.h), hFinal])
    : new Set([ouverture, ...envois.map((e) => e.h), hFinal]);
  const requisAcquit = dernierAcquitte ? releves.findLastIndex((r) => r.h === dernierAcquitte.h) : -1;

  // The last reading followed by a quiet spell before the next one.
  let calme = -1;
  for (let i = 0; i < releves.length - 1; i++)
    if (releves[i + 1].debut - releves[i].t >= delaiMs + margeMs) calme = i;
  let nonEnvoye = false;
  if (calme >= 0 && releves[calme].h !== ouverture) {
    const jusqua = releves[calme + 1].envois;
    const envoyes = envois.slice(0, jusqua);
    // Sent as read, or the page changed it again by itself and sent that during the quiet spell.
    nonEnvoye = !envoyes.some((e) => e.h === releves[calme].h) && jusqua === releves[calme].envois;
  }

  const requis = Math.max(requisAcquit, calme);
  const changements = (jusqua) => {
    let c = 0;
    for (let i = 0; i <= jusqua; i++) if (releves[i].h !== (i ? releves[i - 1].h : ouverture)) c++;
    return c;
  };
  const verifies = changements(requis);
  if (admis.has(trouve) && !nonEnvoye) return { ok: true, verifies, perdus: 0 };
  // Lost: the changes between the newest reading the vault still matches and the one it had to hold.
  const position = releves.findLastIndex((r, i) => i <= requis && r.h === trouve);
  const perdus = Math.max(1, verifies - (position >= 0 ? changements(position) : 0));
  const raison = !admis.has(trouve)
    ? 'le coffre ne contient pas le dernier enregistrement acquitté'
    : `un état laissé calme ${delaiMs + margeMs} ms n'a jamais été envoyé`;
  return { ok: false, verifies, perdus, raison };
}
