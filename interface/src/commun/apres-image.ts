// Work that the next frame does not need runs once that frame is drawn: a task queued from a frame
// callback runs after the frame. A hidden page draws no frame, so the work runs at once there, and
// a frame slower than the time-out is not waited for.
const attenteMaxMs = 1000;

export function apresImage(suite: () => void): void {
  if (document.visibilityState === 'hidden') return suite();
  let fait = false;
  const une = () => {
    if (fait) return;
    fait = true;
    clearTimeout(limite);
    suite();
  };
  const limite = setTimeout(une, attenteMaxMs);
  requestAnimationFrame(() => setTimeout(une, 0));
}
