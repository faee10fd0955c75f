'use strict';
// SourceMap.mergeMapsAsync: mergeMaps that never holds the event loop. The
// add-on's steps of an async merge (src/addon/merge_steps.cc) read the
// arguments and do the work; this drives them, one turn of the event loop
// after another:
//
//   the texts     copied in as mergeMaps copies them, a long text in parts,
//                 about a millisecond of copies a turn
//   the work      reading, decoding, chaining and the tree's merge, on a
//                 thread of the host's pool and the work pool (the
//                 WebAssembly build: on this thread, a step at a time, the
//                 event loop let in once they took a millisecond)
//   the tree      each level's sources offered to `load`, which may return
//                 a promise; up to LOADS_IN_FLIGHT of them pending at once,
//                 each map given to the merge as soon as those before it are
//   the warnings  handed to onWarning (or thrown with strict) between steps
//
// Whatever mergeMaps would throw, the promise rejects with; what it would
// return, the promise resolves to. `signal` (an AbortSignal) ends the merge:
// the step under way stops at its next piece, everything the merge holds is
// freed, and the promise rejects with an AbortError.
//
// Loaded by index.js (require) and lib/wasm/browser.mjs (imported for its
// effect, which outside Node.js leaves its function on globalThis).
(function (root, factory) {
  const driver = factory();
  if (typeof module === 'object' && module.exports) module.exports = driver;
  if (typeof process === 'undefined' || !process.versions?.node) root.vornikSourcemapMergeAsync = driver;
}(typeof globalThis !== 'undefined' ? globalThis : this, () => {
  const STEPS = Symbol.for('vornik-sourcemap.mergeSteps');
  // What a step of the merge waits for (MergeWait, src/merge/map_chain.h);
  // 0 is nothing: the next step may run.
  const WAIT_WARNINGS = 1;
  const WAIT_MAPS = 2;
  const WAIT_DONE = 3;
  // The loads of a level pending at once.
  const LOADS_IN_FLIGHT = 16;
  // A text longer than this many UTF-16 units is copied in parts of at most
  // this length, a fraction of a millisecond each.
  const PART_UNITS = 1 << 20;
  // What a merge does on this thread (copies, and the WebAssembly build's
  // steps) lets the event loop in once it took this long (ms).
  const TURN_MS = 1;

  const nextTurn = typeof setImmediate === 'function'
    ? (callback) => setImmediate(callback)
    : (callback) => setTimeout(callback, 0);
  const turn = () => new Promise((resolve) => { nextTurn(resolve); });
  const now = typeof performance === 'object' ? () => performance.now() : () => Date.now();

  function invalidOption(message) {
    const error = new Error(message);
    error.code = 'InvalidArg';
    return error;
  }

  // What Node.js's own APIs reject with when their signal aborts.
  function abortError(signal) {
    const error = new Error('The operation was aborted', { cause: signal.reason });
    error.code = 'ABORT_ERR';
    error.name = 'AbortError';
    return error;
  }

  function throwIfAborted(signal) {
    if (signal?.aborted) throw abortError(signal);
  }

  // As Node.js's APIs take a signal: an object with `aborted`.
  function isAbortSignal(value) {
    return value !== null && typeof value === 'object' && 'aborted' in value;
  }

  // mergeMaps's options (to the add-on), `signal` and `load`. An options
  // object is copied once, so that each of its getters runs once.
  function takeOptions(given) {
    if (given === null || typeof given !== 'object' || Array.isArray(given)) {
      return { options: given, signal: undefined, load: undefined };
    }
    const { signal, ...options } = given;
    if (signal !== undefined && !isAbortSignal(signal)) throw invalidOption('Option `signal` must be an AbortSignal');
    return { options, signal, load: options.load };
  }

  // The elements of the array `maps` (of `length`, as the add-on read it),
  // up to the first that is not a string, where the merge fails as mergeMaps
  // fails there, without reading the elements after it.
  function elementsOf(maps, length) {
    const texts = [];
    for (let i = 0; i < length; i++) {
      const text = maps[i];
      texts.push(text);
      if (typeof text !== 'string') break;
    }
    return texts;
  }

  // An index at which `text` may be cut: `end`, or one unit before it where a
  // surrogate pair would be split.
  function cutAt(text, end) {
    const unit = text.charCodeAt(end - 1);
    return end < text.length && unit >= 0xd800 && unit <= 0xdbff ? end - 1 : end;
  }

  // A merge's time on this thread: breathe() lets a turn of the event loop
  // go by once the merge has held it for TURN_MS since the last.
  function pacer(signal) {
    let started = now();
    return async () => {
      if (now() - started < TURN_MS) return;
      await turn();
      throwIfAborted(signal);
      started = now();
    };
  }

  async function addTexts(steps, job, texts, breathe) {
    for (let i = 0; i < texts.length; i++) {
      const text = texts[i];
      texts[i] = undefined;
      if (typeof text !== 'string' || text.length <= PART_UNITS) {
        steps.add(job, text);
        await breathe();
        continue;
      }
      for (let at = 0; at < text.length;) {
        const end = cutAt(text, Math.min(at + PART_UNITS, text.length));
        if (at === 0) steps.add(job, text.slice(at, end), text.length);
        else steps.add(job, text.slice(at, end));
        at = end;
        await breathe();
      }
    }
  }

  // The next steps of the merge; resolves to what the merge waits for then.
  // Steps that ran on this thread (the WebAssembly build) count as its time
  // on it.
  async function proceed(steps, job, breathe) {
    let returned = false;
    let here = false;
    const wait = await new Promise((resolve) => {
      steps.proceed(job, (result) => {
        here = !returned;
        resolve(result);
      });
      returned = true;
    });
    if (here) await breathe();
    return wait;
  }

  // Offers the sources of the level to `load` and gives the merge what each
  // load gives, in the order of the level, as mergeMaps does: the first
  // failure in that order (a load that throws or rejects, a value that is not
  // a text, a map beyond the tree's limits) rejects. Once a load has failed,
  // no further source is offered.
  function loadLevel(steps, job, load, signal) {
    const level = steps.level(job);
    return new Promise((resolve, reject) => {
      const outcomes = new Array(level.length);  // { value } or { failed, error }, once settled
      let offered = 0;
      let given = 0;
      let pending = 0;
      let failed = false;
      let over = false;
      const end = (error, rejected) => {
        if (over) return;
        over = true;
        signal?.removeEventListener('abort', onAbort);
        if (rejected) reject(error);
        else resolve();
      };
      const onAbort = () => end(abortError(signal), true);
      const settle = (index, outcome) => {
        outcomes[index] = outcome;
        failed ||= outcome.failed === true;
      };
      const offer = (index) => {
        let value;
        try {
          value = Reflect.apply(load, globalThis, level[index]);
        } catch (error) {
          settle(index, { failed: true, error });
          return;
        }
        if (value === undefined || value === null || typeof value === 'string') {
          settle(index, { value });
          return;
        }
        pending++;
        Promise.resolve(value).then((text) => {
          pending--;
          settle(index, { value: text });
          pump();
        }, (error) => {
          pending--;
          settle(index, { failed: true, error });
          pump();
        });
      };
      const pump = () => {
        while (!over) {
          for (; given < level.length && outcomes[given] !== undefined; given++) {
            const outcome = outcomes[given];
            outcomes[given] = null;
            if (outcome.failed) return end(outcome.error, true);
            try {
              steps.give(job, given, outcome.value);
            } catch (error) {
              return end(error, true);
            }
          }
          if (given === level.length) return end(undefined, false);
          if (failed || offered === level.length || pending >= LOADS_IN_FLIGHT) return undefined;
          offer(offered++);
        }
        return undefined;
      };
      signal?.addEventListener('abort', onAbort, { once: true });
      pump();
    });
  }

  async function mergeAsync(steps, receiver, maps, given) {
    const { options, signal, load } = takeOptions(given);
    throwIfAborted(signal);
    const job = steps.begin(maps, options);
    const stop = () => steps.stop(job);
    signal?.addEventListener('abort', stop, { once: true });
    const breathe = pacer(signal);
    try {
      await addTexts(steps, job, elementsOf(maps, maps.length), breathe);
      for (;;) {
        const wait = await proceed(steps, job, breathe);
        throwIfAborted(signal);
        if (wait === WAIT_WARNINGS) steps.warnings(job);
        else if (wait === WAIT_MAPS) await loadLevel(steps, job, load, signal);
        else if (wait === WAIT_DONE) return steps.result(job, receiver);
      }
    } finally {
      signal?.removeEventListener('abort', stop);
      steps.release(job);
    }
  }

  // Defines SourceMap.mergeMapsAsync on the add-on's class, as its other
  // static members are: read-only, non-enumerable, non-configurable.
  function defineMergeMapsAsync(addon) {
    const steps = addon[STEPS];
    if (!steps || Object.hasOwn(addon.SourceMap, 'mergeMapsAsync')) return addon;
    function mergeMapsAsync(maps, options) {
      return mergeAsync(steps, this, maps, options);
    }
    Object.defineProperty(addon.SourceMap, 'mergeMapsAsync', { value: mergeMapsAsync });
    return addon;
  }

  return { defineMergeMapsAsync, abortError, isAbortSignal };
}));
