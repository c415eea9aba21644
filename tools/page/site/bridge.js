// The bridge to the page's program (qzgfx.js: the viewer and its back end,
// built for the browser): the page's parts answer the calls that the
// program makes (tools/page/game_choice.cpp and the back end's
// src/platform/web/page.cpp), and call the program's functions for the
// game's files (tools/page/page_exports.cpp). The engines that only the
// buttons use are a program of their own (engines.js).

let program = null;

export function loaded() {
  return program !== null;
}

// The program's file system, in the page's memory.
export function files() {
  return program.FS;
}

// Calls one of a program's functions with text (and number) arguments: the
// viewer's (while it waits, where the module's own ccall would take such a
// call for the end of the viewer's wait) or the engines'.
export function callModule(module, name, ...texts) {
  const pointers = [];
  const values = texts.map((text) => {
    if (typeof text === 'number') return text;
    pointers.push(module.allocateUTF8(text));
    return pointers[pointers.length - 1];
  });
  try {
    return module[`_${name}`](...values);
  } finally {
    for (const pointer of pointers) module._free(pointer);
  }
}

// One of the viewer's program's functions for the page.
export function callProgram(name, ...texts) {
  return callModule(program, name, ...texts);
}

// The same for a function that gives text, or null.
export function textFromProgram(name, ...texts) {
  const text = callProgram(name, ...texts);
  return text ? program.UTF8ToString(text) : null;
}

// Answers the program's calls with calls, and sets up the program, which
// loads after the page's script: ready once it can be called, message for
// each line it writes on standard error, stopped if it fails.
export function connect(calls, { ready, message, stopped }) {
  window.qzgfxPage = calls;
  window.Module = {
    print: (line) => console.log(line),
    printErr: (line) => {
      console.warn(line);
      message(line);
    },
    onRuntimeInitialized() {
      program = window.Module;
      ready();
    },
    onAbort: stopped,
  };
}
