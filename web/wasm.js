// The show's WebAssembly module (src/web/exports.cpp) once it has loaded: what the other
// modules call into. Null until then.

export let intro = null;

export function loaded(module) {
  intro = module;
}
