// Keys for the viewer: the keyboard while the screen has the focus, and on
// a touch screen the buttons for the keys it lacks, typing through its own
// keyboard and swipes. They wait in a queue until the viewer takes them.

// Keys that the browser would otherwise use itself while the screen has the focus.
const KEPT_FROM_BROWSER = new Set([
  'F1', 'F2', 'F3', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown',
  'Tab', 'Escape', 'Enter', 'Backspace', 'Delete', 'Insert',
]);
const SWIPE_PIXELS = 40;

const queued = [];
let waiter = null;
let closeWanted = false;

function wake() {
  if (!waiter) return;
  const resolve = waiter;
  waiter = null;
  resolve();
}

// What the viewer's back end asks of the keys.
export const keyCalls = {
  takeKey() {
    return queued.shift();
  },
  closeRequested() {
    return closeWanted;
  },
  nextKey() {
    if (queued.length > 0 || closeWanted) return Promise.resolve();
    return new Promise((resolve) => {
      waiter = resolve;
    });
  },
};

// A new run of the viewer starts with no keys waiting but those given.
export function startRun(keys = []) {
  closeWanted = false;
  queued.length = 0;
  queued.push(...keys);
}

// Asks the viewer that runs to end, as closing the window does.
export function askToClose() {
  closeWanted = true;
  wake();
}

// Listens for keys on the screen and the touch keys. running tells whether
// the viewer takes keys; gesture is called for each thing the user does,
// after which sound may start; fullScreen for Alt+Enter.
export function listen(canvas, { running, gesture, fullScreen }) {
  const queueKey = (name) => {
    if (!running()) return;
    queued.push(name);
    wake();
  };

  canvas.addEventListener('keydown', (event) => {
    gesture();
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) fullScreen();
      return;
    }
    const character = [...event.key].length === 1;
    // Shortcuts with Ctrl, Alt or Meta stay the browser's; AltGr types.
    if (character && (event.ctrlKey || event.metaKey || event.altKey) && !event.getModifierState('AltGraph')) return;
    if (!running()) return;
    if (character || KEPT_FROM_BROWSER.has(event.key)) event.preventDefault();
    queueKey(event.key);
  });

  for (const button of document.getElementById('touch-keys').querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => {
      gesture();
      queueKey(button.dataset.key);
      if (running()) canvas.focus({ preventScroll: true });
    });
  }

  document.getElementById('touch-typing').addEventListener('beforeinput', (event) => {
    event.preventDefault();
    gesture();
    if (event.inputType === 'insertText' && event.data) {
      for (const character of event.data) queueKey(character);
    } else if (event.inputType === 'deleteContentBackward') {
      queueKey('Backspace');
    } else if (event.inputType === 'insertLineBreak') {
      queueKey('Enter');
    }
  });

  let touchStart = null;
  canvas.addEventListener('touchstart', (event) => {
    touchStart = event.touches.length === 1 ? { x: event.touches[0].clientX, y: event.touches[0].clientY } : null;
  }, { passive: true });
  canvas.addEventListener('touchend', (event) => {
    if (!touchStart || event.changedTouches.length !== 1) return;
    const dx = event.changedTouches[0].clientX - touchStart.x;
    const dy = event.changedTouches[0].clientY - touchStart.y;
    touchStart = null;
    if (Math.abs(dx) < SWIPE_PIXELS || Math.abs(dx) < 2 * Math.abs(dy)) return;
    gesture();
    // The finger moves the picture: a swipe to the left brings the next frame.
    queueKey(dx < 0 ? 'ArrowRight' : 'ArrowLeft');
  });
}
