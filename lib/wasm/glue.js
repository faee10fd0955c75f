'use strict';
// The add-on's WebAssembly module (src/wasm) on emnapi's Node-API, in Node.js
// and in a browser: the imports the module needs, the frame around every call
// into it, and the strings copied in and out of its memory in one piece.
// Loaded by lib/wasm/node.js (require) and lib/wasm/browser.mjs (imported
// for its effect: outside Node.js it leaves its functions on globalThis, also
// where a bundler gives it a `module` of its own).
(function (root, factory) {
  const glue = factory();
  if (typeof module === 'object' && module.exports) module.exports = glue;
  if (typeof process === 'undefined' || !process.versions?.node) root.vornikSourcemapWasmGlue = glue;
}(typeof globalThis !== 'undefined' ? globalThis : this, () => {
  const PAGE = 65536;
  // The module's memory starts at 16 MB and may grow to what wasm32 reaches.
  const INITIAL_PAGES = 256;
  const MAXIMUM_PAGES = 65536;
  const OUT_OF_MEMORY = '[Vornik-SourceMap] Internal SourceMap Error, out of memory';
  const INTERNAL = '[Vornik-SourceMap] Internal SourceMap Error, ';
  const WASI_ENOSYS = 52;
  const PRESSURE_STEP = 1 << 20;
  // What vornik_take_thrown reports (src/wasm/cxa_throw.cc).
  const THROWN_OUT_OF_MEMORY = 1;
  const THROWN_OTHER = 2;

  function genericFailure(message) {
    const error = new Error(message);
    error.code = 'GenericFailure';
    return error;
  }

  // Latin-1 and UTF-16 out of memory: Buffer's decoders where there is Buffer
  // (Node.js), else TextDecoder, or String.fromCharCode over slices for
  // Latin-1, which TextDecoder does not decode (its "latin1" is windows-1252).
  function makeDecoders() {
    const NodeBuffer = typeof Buffer === 'function' ? Buffer : null;
    const utf8 = new TextDecoder('utf-8');
    const utf16 = new TextDecoder('utf-16le');
    if (NodeBuffer) {
      // Taken now, so that a program that replaces them later changes nothing here.
      const { latin1Slice, utf8Slice, ucs2Slice } = NodeBuffer.prototype;
      const view = (memory, start, length) => NodeBuffer.from(memory.buffer, start, length);
      return {
        latin1: (memory, start, length) => latin1Slice.call(view(memory, start, length)),
        utf8: (memory, start, length) => utf8Slice.call(view(memory, start, length)),
        utf16: (memory, start, units) => ucs2Slice.call(view(memory, start, units * 2)),
      };
    }
    return {
      latin1(memory, start, length) {
        const bytes = new Uint8Array(memory.buffer, start, length);
        let text = '';
        for (let at = 0; at < length; at += 8192) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
        return text;
      },
      utf8: (memory, start, length) => utf8.decode(new Uint8Array(memory.buffer, start, length)),
      utf16: (memory, start, units) => utf16.decode(new Uint8Array(memory.buffer, start, units * 2)),
    };
  }

  // Sets up an instance of the module: `prepare` gives the imports to
  // instantiate it with, then `finish(instance)` registers the module and
  // returns its exports ({ SourceMap }). `maximumBytes` caps the module's
  // memory (tests run out of it on purpose).
  //
  // `host` tells what only the host can: isProxy(value) and isExternal(value)
  // (a V8 External made by a native module), as Node.js's util.types does;
  // without them a proxy of an array reads as an array and a native external
  // as no external at all.
  function prepare({
    emnapiCore, emnapiRuntime, module, maximumBytes, host = {}, filename = 'vornik_sourcemap.wasm',
  }) {
    const context = emnapiRuntime.getDefaultContext();
    const napiModule = emnapiCore.createNapiModule({ context, filename });
    const maximum = maximumBytes ? Math.min(MAXIMUM_PAGES, Math.ceil(maximumBytes / PAGE)) : MAXIMUM_PAGES;
    const memory = new WebAssembly.Memory({ initial: Math.min(INITIAL_PAGES, maximum), maximum });
    const decode = makeDecoders();
    const encoder = new TextEncoder();
    const napi = { ...napiModule.imports.napi };
    const original = napiModule.imports.napi;
    let exports = null;

    const envOf = (env) => context.envStore.get(env);
    const valueOf = (handle) => context.handleStore.get(handle)?.value;
    const returned = (env, result, value) => {
      new Uint32Array(memory.buffer, result, 1)[0] = context.addToCurrentScope(value).id;
      return envOf(env).clearLastError();
    };

    // A string's UTF-8 bytes written in one call; a lone surrogate becomes
    // U+FFFD, as the host's own conversion writes it.
    napi.napi_get_value_string_utf8 = (env, value, buffer, size, result) => {
      const text = env && value && buffer && size ? valueOf(value) : undefined;
      if (typeof text !== 'string') return original.napi_get_value_string_utf8(env, value, buffer, size, result);
      // Pointers and sizes arrive as signed 32-bit numbers.
      buffer >>>= 0;
      size >>>= 0;
      result >>>= 0;
      const bytes = new Uint8Array(memory.buffer, buffer, size);
      const { written } = encoder.encodeInto(text, bytes.subarray(0, size - 1));
      bytes[written] = 0;
      if (result) new Uint32Array(memory.buffer, result, 1)[0] = written;
      return envOf(env).clearLastError();
    };
    const creator = (name, decodeWith, unit) => (env, start, length, result) => {
      // NAPI_AUTO_LENGTH, a null pointer or a bad call: emnapi's own.
      if (!env || !result || !start || length === -1) return original[name](env, start, length, result);
      start >>>= 0;
      length >>>= 0;
      if (length * unit > memory.buffer.byteLength - start) return original[name](env, start, length, result);
      return returned(env, result >>> 0, decodeWith(memory, start, length));
    };
    // Native Node-API takes a proxy of an array for no array.
    napi.napi_is_array = (env, value, result) => {
      const status = original.napi_is_array(env, value, result);
      if (status === 0 && host.isProxy?.(valueOf(value))) new Uint8Array(memory.buffer, result >>> 0, 1)[0] = 0;
      return status;
    };
    // An external of a native module is an external there, whose data the
    // module then never reads: its type tag is not this module's.
    napi.napi_get_value_external = (env, value, result) => {
      const status = original.napi_get_value_external(env, value, result);
      if (status !== 1 || !result || !host.isExternal?.(valueOf(value))) return status;
      new Uint32Array(memory.buffer, result >>> 0, 1)[0] = 0;
      return envOf(env).clearLastError();
    };
    // The native memory that objects report is also held as ArrayBuffers of
    // the same size, which the host's collector counts, as it counts what a
    // native module reports: so it collects dropped objects unasked. They
    // are made 1 MB or more at a time, which the host maps without touching.
    const pressure = [];
    let pressureBytes = 0;
    let reportedBytes = 0;
    napi.napi_adjust_external_memory = (env, change, adjusted) => {
      const envObject = env ? envOf(env) : undefined;
      if (!envObject || !adjusted) return original.napi_adjust_external_memory(env, change, adjusted);
      reportedBytes = Math.max(0, reportedBytes + Number(change));
      // The total as a 64-bit number, low word first.
      const w = wordsNow();
      w[adjusted >>> 2] = reportedBytes % 0x100000000;
      w[(adjusted >>> 2) + 1] = Math.floor(reportedBytes / 0x100000000);
      while (pressureBytes > reportedBytes && pressure.length > 0) pressureBytes -= pressure.pop().byteLength;
      if (reportedBytes - pressureBytes >= PRESSURE_STEP) {
        try {
          const buffer = new ArrayBuffer(reportedBytes - pressureBytes);
          pressure.push(buffer);
          pressureBytes += buffer.byteLength;
        } catch {
          // No room for the stand-in: the collector is told nothing more.
        }
      }
      return envObject.clearLastError();
    };
    // The calls that every merge makes, in place of emnapi's: they write
    // their results through one cached view of the module's memory instead of
    // a new DataView a call, and keep type tags, wraps and the reported memory
    // here. Anything out of their way (a pending exception, a value of another
    // kind, a result asked for that they do not give) goes to emnapi's.
    // A view of a memory that grew is detached, and so empty.
    let words = new Uint32Array(memory.buffer);
    const wordsNow = () => (words.length !== 0 ? words : (words = new Uint32Array(memory.buffer)));
    const isObjectLike = (value) => (typeof value === 'object' && value !== null) || typeof value === 'function';
    const readyEnv = (env) => {
      const envObject = env ? envOf(env) : undefined;
      return envObject && envObject.tryCatch.isEmpty() ? envObject : null;
    };
    napi.napi_get_cb_info = (env, cbinfo, argc, argv, thisArg, data) => {
      const info = env && cbinfo ? context.scopeStore.get(cbinfo)?.callbackInfo : undefined;
      if (!info || (argv && !argc)) return original.napi_get_cb_info(env, cbinfo, argc, argv, thisArg, data);
      const envObject = envOf(env);
      const w = wordsNow();
      if (argv) {
        const asked = w[argc >>> 2];
        for (let i = 0; i < asked; i++) {
          w[(argv >>> 2) + i] = i < info.args.length ? envObject.ensureHandleId(info.args[i]) : 1;  // 1: undefined
        }
      }
      if (argc) w[argc >>> 2] = info.args.length;
      if (thisArg) w[thisArg >>> 2] = envObject.ensureHandleId(info.thiz);
      if (data) w[data >>> 2] = info.data;
      return envObject.clearLastError();
    };
    napi.napi_get_array_length = (env, value, result) => {
      const envObject = readyEnv(env);
      const array = value ? valueOf(value) : undefined;
      if (!envObject || !result || !Array.isArray(array)) return original.napi_get_array_length(env, value, result);
      wordsNow()[result >>> 2] = array.length >>> 0;
      return envObject.clearLastError();
    };
    napi.napi_get_element = (env, object, index, result) => {
      const envObject = readyEnv(env);
      const array = object ? valueOf(object) : undefined;
      if (!envObject || !result || !Array.isArray(array)) return original.napi_get_element(env, object, index, result);
      let element;
      try {
        element = array[index >>> 0];  // a getter may throw
      } catch (error) {
        envObject.tryCatch.setError(error);
        return envObject.setLastError(10);  // napi_pending_exception
      }
      wordsNow()[result >>> 2] = envObject.ensureHandleId(element);
      return envObject.clearLastError();
    };
    // The length of a string in UTF-16 units, asked for without a buffer.
    napi.napi_get_value_string_utf16 = (env, value, buffer, size, result) => {
      const text = env && value && !buffer && result ? valueOf(value) : undefined;
      if (typeof text !== 'string') return original.napi_get_value_string_utf16(env, value, buffer, size, result);
      wordsNow()[result >>> 2] = text.length;
      return envOf(env).clearLastError();
    };
    // What the glue knows of an object of the module: made by the class's
    // constructor, its type tag (four words), its wrap's native pointer. One
    // table for all three, as each entry costs the collector.
    const records = new WeakMap();
    const recordOf = (value) => {
      let record = records.get(value);
      if (record === undefined) {
        record = { constructed: false, tag: null, wrap: undefined };
        records.set(value, record);
      }
      return record;
    };
    const tagAt = (address) => {
      const w = wordsNow();
      const at = address >>> 2;
      return [w[at], w[at + 1], w[at + 2], w[at + 3]];
    };
    napi.napi_type_tag_object = (env, object, tag) => {
      const envObject = readyEnv(env);
      const value = object ? valueOf(object) : undefined;
      if (!envObject || !tag || !isObjectLike(value)) return original.napi_type_tag_object(env, object, tag);
      const record = recordOf(value);
      if (record.tag !== null) return envObject.setLastError(1);  // napi_invalid_arg: tagged already
      record.tag = tagAt(tag);
      return envObject.clearLastError();
    };
    napi.napi_check_object_type_tag = (env, object, tag, result) => {
      const envObject = readyEnv(env);
      const value = object ? valueOf(object) : undefined;
      if (!envObject || !tag || !result || !isObjectLike(value)) {
        return original.napi_check_object_type_tag(env, object, tag, result);
      }
      const held = records.get(value)?.tag;
      const asked = held && tagAt(tag);
      const same = Boolean(held) && held.every((word, i) => word === asked[i]);
      new Uint8Array(memory.buffer, result >>> 0, 1)[0] = same ? 1 : 0;
      return envObject.clearLastError();
    };
    // Wraps: each object's native pointer, and its finalizer called from a
    // registry of the glue's own when the collector finds the object dead (a
    // task of its own, as emnapi runs the finalizers of this module's version).
    const wrapFinalizers = new FinalizationRegistry(({ env, finalize, data, hint }) => {
      envOf(env)?.callFinalizer(finalize, data, hint);
    });
    napi.napi_wrap = (env, object, data, finalize, hint, result) => {
      const envObject = readyEnv(env);
      const value = object ? valueOf(object) : undefined;
      if (!envObject || result || !finalize || !isObjectLike(value)) {
        return original.napi_wrap(env, object, data, finalize, hint, result);
      }
      const record = recordOf(value);
      if (record.wrap !== undefined) return envObject.setLastError(1);  // napi_invalid_arg: wrapped already
      record.wrap = data >>> 0;
      wrapFinalizers.register(value, { env, finalize, data, hint });
      return envObject.clearLastError();
    };
    napi.napi_unwrap = (env, object, result) => {
      const envObject = readyEnv(env);
      const value = object ? valueOf(object) : undefined;
      const data = value === undefined ? undefined : records.get(value)?.wrap;
      if (!envObject || !result || data === undefined) return original.napi_unwrap(env, object, result);
      wordsNow()[result >>> 2] = data;
      return envObject.clearLastError();
    };
    // The class itself, constructed without arguments: the object its
    // constructor would make, without the call into the module that lets
    // exactly this construction through (src/addon/instance.cc).
    napi.napi_new_instance = (env, constructor, argc, argv, result) => {
      const envObject = readyEnv(env);
      if (!envObject || argc !== 0 || !result || sourceMapClass === null || valueOf(constructor) !== sourceMapClass) {
        return original.napi_new_instance(env, constructor, argc, argv, result);
      }
      const object = Object.create(sourceMapClass.prototype);
      recordOf(object).constructed = true;
      return returned(env, result >>> 0, object);
    };

    // A Buffer where there is Buffer (Node.js), else a Uint8Array, holding a
    // copy of the module's bytes; a Buffer of its own memory, as the native
    // add-on's are, not a slice of Node.js's pool.
    const NodeBuffer = typeof Buffer === 'function' ? Buffer : null;
    napi.napi_create_buffer_copy = (env, length, data, resultData, result) => {
      const fallback = () => original.napi_create_buffer_copy(env, length, data, resultData, result);
      if (!env || !result || resultData) return fallback();
      length >>>= 0;
      data >>>= 0;
      if (length > memory.buffer.byteLength - data) return fallback();
      const bytes = NodeBuffer ? NodeBuffer.allocUnsafeSlow(length) : new Uint8Array(length);
      bytes.set(new Uint8Array(memory.buffer, data, length));
      return returned(env, result >>> 0, bytes);
    };
    napi.napi_create_string_latin1 = creator('napi_create_string_latin1', decode.latin1, 1);
    napi.napi_create_string_utf8 = creator('napi_create_string_utf8', decode.utf8, 1);
    napi.napi_create_string_utf16 = creator('napi_create_string_utf16', decode.utf16, 2);
    // The host copies: the module's buffer stays the module's.
    const externalCreator = (create) => (env, start, length, finalize, hint, result, copied) => {
      const status = create(env, start, length, result);
      if (status === 0 && copied) new Uint8Array(memory.buffer, copied >>> 0, 1)[0] = 1;
      return status;
    };
    napi.node_api_create_external_string_latin1 = externalCreator(napi.napi_create_string_latin1);
    napi.node_api_create_external_string_utf16 = externalCreator(napi.napi_create_string_utf16);

    const imports = {
      env: {
        ...napiModule.imports.env,
        // thread_local objects live as long as the module's one thread.
        __cxa_thread_atexit: () => 0,
      },
      napi,
      emnapi: napiModule.imports.emnapi,
      // The C library's streams are linked in but never written: nothing of
      // WASI is provided (no node:wasi, which warns when loaded).
      wasi_snapshot_preview1: {
        fd_close: () => WASI_ENOSYS,
        fd_seek: () => WASI_ENOSYS,
        fd_write: () => WASI_ENOSYS,
      },
    };
    imports.env.memory = memory;

    // The class, and its prototype members, which take only receivers that
    // its constructor made (records[...].constructed): native Node-API checks
    // this with the class's signature before a prototype member runs.
    let sourceMapClass = null;
    let prototypeMembers = new Set();

    // The error of a call that did not return, once its heap and stack are
    // given back (src/wasm/call_heap.h).
    function failureOf(error) {
      const thrown = exports.vornik_take_thrown();
      if (thrown === THROWN_OUT_OF_MEMORY) return genericFailure(OUT_OF_MEMORY);
      if (!(error instanceof WebAssembly.RuntimeError)) return error;
      if (thrown === THROWN_OTHER) {
        const name = exports.vornik_thrown_type();
        const bytes = new Uint8Array(memory.buffer, name);
        return genericFailure(INTERNAL + decode.utf8(memory, name, bytes.indexOf(0)));
      }
      return genericFailure(INTERNAL + error.message);
    }

    // The frame around every call into the module that emnapi makes (members,
    // the constructor, finalizers).
    function guard(callback) {
      return function guarded(env, a, b) {
        // A member or the constructor gets (env, callback info); a finalizer (env, data, hint).
        const info = arguments.length === 2 && sourceMapClass !== null ? context.scopeStore.get(a)?.callbackInfo : null;
        if (info) {
          if (prototypeMembers.has(info.fn) && records.get(info.thiz)?.constructed !== true) {
            throw new TypeError('Illegal invocation');
          }
          if (info.fn === sourceMapClass && info.thiz !== null && typeof info.thiz === 'object') {
            recordOf(info.thiz).constructed = true;
          }
        }
        const stack = exports.__stack_pointer.value;
        exports.vornik_call_enter();
        let result;
        try {
          result = callback(env, a, b);
        } catch (error) {
          exports.__stack_pointer.value = stack;
          exports.vornik_call_unwind();
          // An exception the module had thrown before it stopped is dropped.
          envOf(env)?.tryCatch.extractException();
          throw failureOf(error);
        }
        exports.vornik_call_leave();
        return result;
      };
    }

    function finish(instance) {
      exports = instance.exports;
      exports._initialize();
      const table = exports.__indirect_function_table;
      const guardedEntries = new Map();
      const guardedTable = Object.create(table, {
        get: {
          value(index) {
            let entry = guardedEntries.get(index);
            if (entry === undefined) {
              entry = guard(table.get(index));
              guardedEntries.set(index, entry);
            }
            return entry;
          },
        },
      });
      const binding = napiModule.init({ instance, module, memory, table: guardedTable });
      sourceMapClass = binding.SourceMap;
      prototypeMembers = new Set(Object.values(Object.getOwnPropertyDescriptors(sourceMapClass.prototype))
        .map((descriptor) => descriptor.value).filter((value) => typeof value === 'function' && value !== sourceMapClass));
      return binding;
    }

    return {
      imports,
      finish,
      // For tests: the bytes the module's allocator holds, and its memory.
      heapBytes: () => exports.vornik_heap_live_bytes(),
      memory,
    };
  }

  return { prepare };
}));
