import { html, render } from 'lit-html';

// A modal question with two answers; Escape, the close button or a click on the backdrop answer no.

export function confirmer(o: { titre: string; question: string; non: string; oui: string }): Promise<boolean> {
  const retour = document.activeElement as HTMLElement | null;
  const hote = document.createElement('div');
  document.body.append(hote);
  return new Promise((fini) => {
    let debutSurFond = false;
    const finir = (r: boolean) => {
      render(html``, hote);
      hote.remove();
      document.removeEventListener('keydown', clavier, true);
      retour?.focus();
      fini(r);
    };
    const clavier = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        finir(false);
      }
    };
    document.addEventListener('keydown', clavier, true);
    render(
      html`<div class="modale-fond"
          @pointerdown=${(e: PointerEvent) => (debutSurFond = e.target === e.currentTarget)}
          @click=${(e: MouseEvent) => { if (debutSurFond && e.target === e.currentTarget) finir(false); }}>
        <div class="modale" role="dialog" aria-modal="true" aria-labelledby="modale-titre">
          <div class="modale-tete">
            <h2 id="modale-titre">${o.titre}</h2>
            <button type="button" class="modale-fermer" title="Fermer" aria-label="Fermer" @click=${() => finir(false)}>×</button>
          </div>
          <p>${o.question}</p>
          <div class="rangee-boutons">
            <button type="button" @click=${() => finir(false)}>${o.non}</button>
            <button type="button" class="principal modale-oui" @click=${() => finir(true)}>${o.oui}</button>
          </div>
        </div>
      </div>`,
      hote,
    );
    hote.querySelector<HTMLElement>('.modale-oui')?.focus();
  });
}
