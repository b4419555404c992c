// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apresImage } from './apres-image';

describe('work put off until the next frame is drawn', () => {
  let images: FrameRequestCallback[];
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    images = [];
    vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => images.push(f));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('runs in the task after the frame, once', () => {
    const suite = vi.fn();
    apresImage(suite);
    vi.advanceTimersByTime(100);
    expect(suite).not.toHaveBeenCalled();
    images.forEach((f) => f(0));
    vi.advanceTimersByTime(0);
    expect(suite).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(5000);
    expect(suite).toHaveBeenCalledOnce();
  });

  it('runs anyway when no frame comes, and at once on a hidden page', () => {
    const suite = vi.fn();
    apresImage(suite);
    vi.advanceTimersByTime(1000);
    expect(suite).toHaveBeenCalledOnce();

    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const cachee = vi.fn();
    apresImage(cachee);
    expect(cachee).toHaveBeenCalledOnce();
  });
});
