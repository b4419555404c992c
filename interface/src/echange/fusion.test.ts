import { describe, expect, it } from 'vitest';
import { dresserCatalogue } from './catalogue';
import { comparerEvaluations, comparerReferentiels } from './comparaison';
import { donneesExpediteur, ecoleExpeditrice, ecoleNeuve, ficheExpediteur, projeterDepuis, tampon } from './fixtures/ecoles';
import { appliquerReception, fusionnerDictionnaire, suivreBrouillon, type NouvelId } from './fusion';
import { construirePaquet, lirePaquet, ecrirePaquet, type ItemReferentiel, type Paquet, type Structure } from './paquet';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { Magasin } from '../stockage/magasin';
import { charger } from '../../heritage/application/chargement/demarrage';

const instant = new Date('2025-03-20T10:00:00.000Z');

function compteur(): NouvelId {
  let n = 0;
  return (prefixe) => prefixe + String(++n).padStart(8, '0');
}

async function envoi(options: { evaluations?: string[]; diplomes?: string[]; entrees?: Entrees } = {}): Promise<Paquet> {
  const entrees = options.entrees ?? ecoleExpeditrice();
  const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
  const p = construirePaquet({ entrees, catalogue, evaluations: new Set(options.evaluations ?? ['f1']), diplomes: options.diplomes ?? ['dO'], instant, expediteur: 'Léa Martin', eleves: false });
  // What the receiver sees is what it reads back.
  return lirePaquet(ecrirePaquet(p), false) as Paquet;
}

/** Compares on `vu`, applies on `frais` with every proposed row ticked (or the given ones). */
async function recevoir(paquet: Paquet, vu: Entrees, frais: Entrees = vu, coches?: { evaluations?: string[]; referentiels?: string[] }) {
  const catalogue = await dresserCatalogue(vu, projeterDepuis(vu));
  const evaluations = comparerEvaluations(vu, paquet, catalogue);
  const referentiels = comparerReferentiels(paquet, catalogue);
  const choix = {
    evaluations: new Set(coches?.evaluations ?? evaluations.filter((e) => e.proposee).map((e) => e.identifiant)),
    referentiels: new Set(coches?.referentiels ?? referentiels.filter((r) => r.action !== 'aucune').map((r) => r.identifiant)),
  };
  return appliquerReception(frais, evaluations, referentiels, choix, { instant, expediteur: paquet.expediteur, nouvelId: compteur() });
}

const lire = (entrees: Entrees, cle: string) => JSON.parse(entrees[cle]!);

describe('receiving on a fresh installation', () => {
  it('fills the default diploma, puts the referential in force and links the new assessment to it', async () => {
    const paquet = await envoi();
    const { entrees, versionsCreees } = await recevoir(paquet, ecoleNeuve());
    const d = lire(entrees, 'dnmade.data');
    expect(d.diplomes).toEqual([{ id: 'd0', nom: 'DN MADE', mention: 'Objet', code: '', duree: 3 }]);
    expect(d.activeDiplome).toBe('d0');
    const [version] = d.versions.d0;
    expect(version).toMatchObject({ id: 'v00000001', date: '2025-09-01' });
    expect(version.note).toMatch(/^Reçu de Léa Martin le \d\d\/\d\d\/2025 \d\d:\d\d$/);
    expect(d.valide).toEqual({ d0: 'v00000001' });
    expect(d.refs.d0).toEqual(version.snap);
    expect(d.niveaux).toEqual(donneesExpediteur().niveaux);
    expect([...versionsCreees.values()]).toEqual(['v00000001']);

    const [f1] = lire(entrees, 'dnmade.fiches');
    expect(f1).toEqual({ ...paquet.evaluations[0]!.modele, refV: 'v00000001' });
    expect(lire(entrees, 'orvel.modifications')).toEqual({ f1: tampon });
    expect(entrees['orvel.parcours']).toBe('{"vu":["accueil"]}');

    // The installed referential reads back exactly as the sender's.
    const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
    expect(catalogue.map((e) => [e.versionId, e.empreinte])).toEqual([
      ['', paquet.referentiels[0]!.empreinte],
      ['v00000001', paquet.referentiels[0]!.empreinte],
    ]);
  });

  it('gives the assessment screens a referential to compose with', async () => {
    const { entrees } = await recevoir(await envoi(), ecoleNeuve());
    const etat = charger(new Magasin(entrees, () => undefined));
    expect(etat.REF.meta.diplome).toBe('DN MADE mention Objet');
    expect(etat.REF.competences.map((k) => [k.code, k.libelle, k.ecs.map((e) => e.ec)])).toEqual([
      ['C1.1', 'Concevoir', ['EC 1.1']],
      ['C1.2', 'Réaliser', ['EC 1.1']],
    ]);
  });

  it('reuses the default diploma once: a second new diploma is added beside it', async () => {
    const objet = await envoi({ evaluations: [] });
    const espace = structuredClone(objet.referentiels[0]!);
    espace.mention = 'Espace';
    espace.dateVersion = '';
    const paquet = { ...objet, expediteur: '', referentiels: [objet.referentiels[0]!, espace] };
    const d = lire((await recevoir(paquet, ecoleNeuve())).entrees, 'dnmade.data');
    expect(d.diplomes.map((x: { id: string; mention: string }) => [x.id, x.mention])).toEqual([['d0', 'Objet'], ['d00000003', 'Espace']]);
    expect(d.activeDiplome).toBe('d0');
    expect(d.versions.d00000003[0].date).toBe('2025-03-20');
    expect(d.versions.d00000003[0].note).toMatch(/^Reçu de un enseignant non identifié le /);
    expect(d.valide).toEqual({ d0: 'v00000001', d00000003: 'v00000002' });
    // One dictionary for both: the second adds nothing.
    expect(d.dico.competences.map((c: { id: string }) => c.id)).toEqual(['c1', 'c2']);
  });

  it('skips a referential when the school record is damaged, and leaves the rest as compared', async () => {
    const neuve = ecoleNeuve();
    const paquet = await envoi();
    const catalogue = await dresserCatalogue(neuve, projeterDepuis(neuve));
    const evaluations = comparerEvaluations(neuve, paquet, catalogue);
    const referentiels = comparerReferentiels(paquet, catalogue);
    const abimee = entreesDe(Object.entries(neuve));
    abimee['dnmade.data'] = JSON.stringify({ diplomes: [], dico: { ues: 'x' } });
    const choix = { evaluations: new Set(['f1']), referentiels: new Set([referentiels[0]!.identifiant]) };
    const r = appliquerReception(abimee, evaluations, referentiels, choix, { instant, expediteur: '' });
    expect(r.entrees['dnmade.data']).toBe(abimee['dnmade.data']);
    expect(r.versionsCreees.size).toBe(0);
    expect(lire(r.entrees, 'dnmade.fiches')[0]).not.toHaveProperty('refV');
  });
});

describe('receiving a modified assessment', () => {
  const locale = { ...ficheExpediteur, titre: 'Ancien titre', res: { s9: { 'one:C1.1': { pos: 20 } } }, suivi: { distrib: true }, promoId: 'pLocal', refV: 'vLocal' };
  const chezMoi = () => {
    const e = ecoleExpeditrice();
    e['dnmade.fiches'] = JSON.stringify([{ id: 'f0', titre: 'Autre' }, locale]);
    e['orvel.modifications'] = JSON.stringify({ f0: { le: 'x', par: 'Moi' }, f1: { le: '2025-04-01T00:00:00.000Z', par: 'Moi' } });
    return e;
  };

  it('takes the received content and keeps my students, results and follow-up', async () => {
    const paquet = await envoi();
    // Not proposed (my stamp is later) but ticked anyway: the received stamp replaces mine.
    const { entrees } = await recevoir(paquet, chezMoi(), chezMoi(), { evaluations: ['f1'], referentiels: [] });
    const fiches = lire(entrees, 'dnmade.fiches');
    expect(fiches.map((f: { id: string }) => f.id)).toEqual(['f0', 'f1']);
    expect(fiches[1]).toEqual({ ...paquet.evaluations[0]!.modele, res: locale.res, eleveIds: locale.eleveIds, suivi: locale.suivi, promoId: 'pLocal', refV: 'vLocal' });
    expect(lire(entrees, 'orvel.modifications')).toEqual({ f0: { le: 'x', par: 'Moi' }, f1: tampon });
  });

  it('changes nothing for an unticked or unchanged row', async () => {
    const paquet = await envoi();
    const avant = chezMoi();
    const { entrees } = await recevoir(paquet, avant, avant, { evaluations: [], referentiels: [] });
    expect(entrees).toEqual(avant);
  });

  it('applies on the fresh map: what was saved since the dialog opened stays', async () => {
    const paquet = await envoi();
    const vu = ecoleNeuve();
    const frais = entreesDe(Object.entries(vu));
    frais['dnmade.fiches'] = JSON.stringify([{ id: 'f9', titre: 'Saisie pendant le dialogue' }]);
    frais['orvel.parcours'] = '{"vu":["accueil","echange"]}';
    const { entrees } = await recevoir(paquet, vu, frais);
    expect(lire(entrees, 'dnmade.fiches').map((f: { id: string }) => f.id)).toEqual(['f1', 'f9']);
    expect(entrees['orvel.parcours']).toBe('{"vu":["accueil","echange"]}');
  });

  it('keeps the draft in step with the replaced record', async () => {
    const paquet = await envoi();
    const sansModif = chezMoi();
    sansModif['dnmade.draft'] = JSON.stringify(locale);
    const a = await recevoir(paquet, sansModif, sansModif, { evaluations: ['f1'], referentiels: [] });
    expect(lire(a.entrees, 'dnmade.draft')).toEqual(lire(a.entrees, 'dnmade.fiches')[1]);

    // Unsaved edits the merge does not touch are kept; where both changed, the chosen content wins.
    const enCours = chezMoi();
    const resEnCours = { ...locale.res, s2: { 'one:C1.1': { pos: 60 } } };
    enCours['dnmade.draft'] = JSON.stringify({ ...locale, res: resEnCours, consignes: 'brouillon', titre: 'Titre en cours' });
    const b = await recevoir(paquet, enCours, enCours, { evaluations: ['f1'], referentiels: [] });
    expect(lire(b.entrees, 'dnmade.draft')).toEqual({ ...lire(b.entrees, 'dnmade.fiches')[1], res: resEnCours, consignes: 'brouillon', titre: 'Affiche' });
  });
});

describe('following the draft', () => {
  it('merges results per student: imported ones arrive, typed ones win', () => {
    const fiche = { id: 'f1', titre: 'T', res: { a: 1, b: 1 } };
    const avant = entreesDe([
      ['dnmade.fiches', JSON.stringify([fiche])],
      ['dnmade.draft', JSON.stringify({ ...fiche, res: { a: 1, b: 2 } })],
    ]);
    const apres = entreesDe(Object.entries(avant));
    apres['dnmade.fiches'] = JSON.stringify([{ ...fiche, res: { a: 5, b: 5, c: 5 } }]);
    expect(lire(suivreBrouillon(avant, apres), 'dnmade.draft')).toEqual({ id: 'f1', titre: 'T', res: { a: 5, b: 2, c: 5 } });
    // A draft of another assessment is left alone.
    avant['dnmade.draft'] = apres['dnmade.draft'] = JSON.stringify({ id: 'f2' });
    expect(suivreBrouillon(avant, apres)).toBe(apres);
  });
});

describe('merging a received dictionary', () => {
  const vide = (): Structure => ({ ues: [], ecs: [], blocs: [], competences: [] });
  const recu = (dictionnaire: Partial<Structure>, structure: Partial<Structure>): ItemReferentiel => ({
    diplome: 'D', mention: 'M', empreinte: '', dateVersion: '',
    dictionnaire: { ...vide(), ...dictionnaire }, structure: { ...vide(), ...structure }, contenuLisible: {},
  });

  it('binds a clashing id to the local element of the same identity, else to a new id', () => {
    const local = { ...vide(), competences: [{ id: 'c1', code: 'C9', libelle: 'Autre' }, { id: 'c7', code: 'C1', libelle: 'Concevoir' }], ecs: [{ id: 'e1', nom: 'Local' }] };
    const r = fusionnerDictionnaire(
      local,
      recu(
        { competences: [{ id: 'c1', code: 'C1', libelle: 'Concevoir' }, { id: 'c2', code: 'C2', libelle: 'Neuve' }], ecs: [{ id: 'e1', nom: 'Atelier', couleur: 'url(x)' }] },
        { competences: [{ id: 'c1', bloc: '1', ecs: [{ id: 'e1', sems: [] }] }, { id: 'c2', bloc: '', ecs: [] }], ecs: [{ id: 'e1', ueId: '', sems: [] }] },
      ),
      compteur(),
    );
    expect(r.dictionnaire.competences).toEqual([...local.competences, { id: 'c2', code: 'C2', libelle: 'Neuve' }]);
    expect(r.dictionnaire.ecs).toEqual([{ id: 'e1', nom: 'Local' }, { id: 'e00000001', nom: 'Atelier', couleur: '#9aa2ae' }]);
    expect(r.structure.competences).toEqual([{ id: 'c7', bloc: '1', ecs: [{ id: 'e00000001', sems: [] }] }, { id: 'c2', bloc: '', ecs: [] }]);
    expect(r.structure.ecs).toEqual([{ id: 'e00000001', ueId: '', sems: [] }]);
    expect(local.competences).toHaveLength(2);
  });

  it('drops structure entries the received dictionary does not describe, and what pointed to them', () => {
    const local = { ...vide(), competences: [{ id: 'c0', code: 'X', libelle: 'Sans rapport' }], ues: [{ id: 'u0', nom: 'Sans rapport', code: '' }] };
    const r = fusionnerDictionnaire(
      local,
      recu(
        { ecs: [{ id: 'e1', nom: 'Atelier' }], competences: [{ id: 'c1', code: 'C1', libelle: 'L' }] },
        {
          ues: [{ id: 'u0', sems: [] }],
          ecs: [{ id: 'e1', ueId: 'u0', sems: [] }, { id: 'e0', ueId: '', sems: [] }],
          competences: [{ id: 'c0', bloc: '', ecs: [] }, { id: 'c1', bloc: '', ecs: [{ id: 'e0', sems: [] }, { id: 'e1', sems: [] }] }],
        },
      ),
      compteur(),
    );
    expect(r.structure).toEqual({
      ues: [],
      ecs: [{ id: 'e1', ueId: '', sems: [] }],
      blocs: [],
      competences: [{ id: 'c1', bloc: '', ecs: [{ id: 'e1', sems: [] }] }],
    });
  });
});

describe('adding a version to a known diploma', () => {
  it('appends it after the existing ones, not in force, and changes nothing else', async () => {
    const local = ecoleExpeditrice();
    const d = donneesExpediteur();
    (d.dico as { competences: Record<string, string>[] }).competences[0]!.libelle = 'Concevoir un objet';
    local['dnmade.data'] = JSON.stringify(d);
    const paquet = await envoi({ evaluations: [] });
    const { entrees } = await recevoir(paquet, local);
    const apres = lire(entrees, 'dnmade.data');
    expect(apres.versions.dO.map((v: { id: string }) => v.id)).toEqual(['v1', 'v00000001']);
    expect(apres.valide).toEqual({ dO: 'v1' });
    expect(apres.refs).toEqual(d.refs);
    expect(apres.dico.competences.map((c: { id: string; libelle: string }) => [c.id, c.libelle])).toEqual([
      ['c1', 'Concevoir un objet'], ['c2', 'Réaliser'], ['c9', 'Hors référentiel'], ['c00000002', 'Concevoir'],
    ]);
    expect(apres.versions.dO[1].snap.competences.map((c: { id: string }) => c.id)).toEqual(['c00000002', 'c2']);
    expect(entrees['dnmade.promos']).toBe(local['dnmade.promos']);
    expect(entrees['dnmade.fiches']).toBe(local['dnmade.fiches']);
  });
});
