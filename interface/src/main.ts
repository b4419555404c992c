import { hoteDisponible } from './hote/hote';

// Start-up: ask the host for the vault's state first.
async function demarrer(): Promise<void> {
  const hote = hoteDisponible();
  const ecran = document.getElementById('ecran-coffre');
  if (!hote) {
    document.documentElement.classList.remove('coffre-ferme');
    return;
  }
  const etat = await hote.invoquer('etat_coffre');
  if (ecran) ecran.dataset.etat = String(etat);
}

void demarrer();
