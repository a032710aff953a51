// SPDX-License-Identifier: MIT
// kiro's JavaScript interface, the same in a page (a classic script: the global `kiro`) and
// under node (require): the WebAssembly module runs kiro-disasm on files of its own memory
// file system, so the source, the items and every message are the program's own.
(function (root, define) {
  if (typeof module === "object" && module.exports) {
    // The module's own loader would fetch its .wasm, which node's fetch takes for a URL.
    const wasm = () => require("fs").readFileSync(require("path").join(__dirname, "kiro-core.wasm"));
    module.exports = define(() => require("./kiro-core.js"), (options) => options.wasmBinary || wasm());
  } else {
    root.kiro = define(() => root.createKiroCore, (options) => options.wasmBinary);
  }
})(typeof self !== "undefined" ? self : this, function (coreFactory, wasmBinary) {
  "use strict";

  // An error of the input or of the options, with the program's message.
  class KiroError extends Error {
    constructor(message, status) {
      super(message);
      this.name = "KiroError";
      this.status = status; // kiro-disasm's exit status: 1 input, 2 options
      // "kiro-disasm: FILE:LINE: reason": where the input says where.
      const where = /^kiro-disasm: (.*?):(\d+): (.*)$/.exec(message);
      this.file = where ? where[1] : null;
      this.line = where ? Number(where[2]) : null;
      this.reason = where ? where[3] : message.replace(/^kiro-disasm: /, "");
    }
  }

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Whether text reads as Intel HEX, as kiro-disasm decides: every non-blank line a record.
  function looksLikeIntelHex(text) {
    let any = false;
    for (const line of text.split("\n")) {
      const trimmed = line.replace(/^[ \t]+|[ \t\r]+$/g, "");
      if (trimmed === "") continue;
      if (trimmed[0] !== ":") return false;
      any = true;
    }
    return any;
  }

  // A code string's bytes: digit pairs, blanks between them passed over; as in kiro, any
  // other character counts as the digit 0 and a lone last digit is a byte's high digit.
  function codeStringBytes(text) {
    const digits = text.replace(/\s+/g, "");
    const bytes = new Uint8Array((digits.length + 1) >> 1);
    const value = (c) => {
      const v = c === undefined ? NaN : parseInt(c, 16);
      return Number.isNaN(v) ? 0 : v;
    };
    for (let k = 0; k < bytes.length; ++k)
      bytes[k] = value(digits[2 * k]) * 16 + value(digits[2 * k + 1]);
    return bytes;
  }

  function asBytes(input) {
    if (input instanceof Uint8Array) return input;
    if (input instanceof ArrayBuffer) return new Uint8Array(input);
    if (ArrayBuffer.isView(input))
      return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
    if (Array.isArray(input)) return Uint8Array.from(input);
    throw new TypeError("kiro: bytes must be a Uint8Array, an ArrayBuffer or an array");
  }

  function addressText(value) {
    return typeof value === "number" ? "0x" + value.toString(16) : String(value);
  }

  // One file's name in the module's folder of a run: its own name where it can be.
  function safeName(name) {
    const base = String(name).replace(/[\/\0]/g, "_");
    return base === "" || base === "." || base === ".." ? "_" + base : base;
  }

  function textFiles(value, fallback) {
    if (value === undefined || value === null) return [];
    const list = Array.isArray(value) ? value : [value];
    return list.map((file, k) =>
      typeof file === "string" ? { name: `${fallback}${k || ""}`, text: file } : file
    );
  }

  // stdin: where the module reads standard input from, one byte per call; stderr: where
  // its lines of standard error go.
  function bind(core, stdin, stderr) {
    const scratch = core._malloc(16);
    let runs = 0;
    // The output is a device, as standard output is to the program: written as it comes,
    // never replaced, and its name is no file's to rebuild from.
    const written = [];
    const device = core.FS.makedev(64, 0);
    core.FS.registerDevice(device, {
      open() {},
      close() {},
      write(stream, buffer, offset, length) {
        written.push(buffer.slice(offset, offset + length));
        return length;
      },
    });

    // kiro-disasm with these arguments: its status and what it wrote to standard error.
    function run(args) {
      const blocks = args.map((arg) => encoder.encode(arg + "\0"));
      const size = blocks.reduce((sum, block) => sum + block.length, 0);
      const text = core._malloc(size);
      const argv = core._malloc(4 * args.length);
      let at = text;
      blocks.forEach((block, k) => {
        core.HEAPU8.set(block, at);
        new DataView(core.HEAPU8.buffer).setUint32(argv + 4 * k, at, true);
        at += block.length;
      });
      stderr.length = 0;
      try {
        const status = core._kiro_web_run(args.length, argv);
        return { status, message: stderr.join("\n") };
      } finally {
        core._free(argv);
        core._free(text);
      }
    }

    // The program once on bytes with options, in a folder of its own that goes afterwards:
    // its output (the source, or with json the JSON Lines) or the error of its message.
    function runOnce(bytes, format, options, json) {
      const folder = `/run${++runs}`;
      core.FS.mkdir(folder);
      core.FS.chdir(folder);
      const taken = new Set();
      const output = `${folder}.out`; // beside the folder: no input's name meets it
      const place = (name, content) => {
        let path = safeName(name);
        while (taken.has(path)) path = "_" + path;
        taken.add(path);
        core.FS.writeFile(path, content);
        return path;
      };
      try {
        // The input first: its own name is the one the source shows.
        const name = options.name === undefined || options.name === null ? "-" : options.name;
        const input = name === "-" ? "-" : place(name, bytes);
        const args = ["-f", format, "-s", options.syntax || "pasmo"];
        if (options.origin !== undefined && options.origin !== null && options.origin !== "")
          args.push("-g", addressText(options.origin));
        for (const entry of options.entries || []) args.push("-e", addressText(entry));
        if (options.undocumented) args.push("-u");
        for (const file of textFiles(options.blocks, "blocks").slice(0, 1))
          args.push("-b", place(file.name, file.text));
        for (const file of textFiles(options.symbols, "symbols"))
          args.push("-S", place(file.name, file.text));
        // The comment options change the analysis too: the items are those of the source.
        if (options.address) args.push("-a");
        if (options.bytes) args.push("-t");
        if (options.timing) args.push("--timing");
        if (json) args.push("--json");
        stdin.bytes = bytes;
        stdin.at = 0;
        core.FS.mkdev(output, 0o666, device);
        written.length = 0;
        const result = run([...args, "-o", output, "--", input]);
        if (result.status !== 0) throw new KiroError(result.message, result.status);
        const all = new Uint8Array(written.reduce((sum, piece) => sum + piece.length, 0));
        let at = 0;
        for (const piece of written) {
          all.set(piece, at);
          at += piece.length;
        }
        written.length = 0;
        return decoder.decode(all);
      } finally {
        for (const entry of core.FS.readdir(".")) if (entry !== "." && entry !== "..") core.FS.unlink(entry);
        core.FS.chdir("/");
        core.FS.rmdir(folder);
        if (core.FS.analyzePath(output).exists) core.FS.unlink(output);
      }
    }

    // The source at once; the items when first read (for a large image they take longer
    // than the source), from a second run on the same input.
    function disassemble(input, options = {}) {
      let bytes;
      let format = options.format || "auto";
      if (typeof input === "string") {
        if (looksLikeIntelHex(input)) {
          bytes = encoder.encode(input);
        } else {
          bytes = codeStringBytes(input);
          if (format === "auto") format = "binary";
        }
      } else {
        bytes = asBytes(input).slice();
      }
      const kept = { ...options };
      const source = runOnce(bytes, format, kept, false);
      let items;
      return {
        source,
        get items() {
          if (kept.items === false) return null;
          if (items === undefined)
            items = runOnce(bytes, format, kept, true)
              .split("\n")
              .filter((line) => line !== "")
              .map((line) => JSON.parse(line));
          return items;
        },
      };
    }

    function instructionBytes(bytes) {
      const head = asBytes(bytes).subarray(0, 4);
      core.HEAPU8.fill(0, scratch, scratch + 4);
      core.HEAPU8.set(head, scratch);
      return head.length;
    }

    // The instruction at the start of bytes; null where they end before it does.
    function decode(bytes, options = {}) {
      const size = instructionBytes(bytes);
      const length = core._kiro_web_decode(scratch, size, options.address || 0, options.undocumented ? 1 : 0);
      if (length === 0) return null;
      const instruction = JSON.parse(core.UTF8ToString(core._kiro_web_reply()));
      instruction.undocumented = !!options.undocumented;
      return instruction;
    }

    // An instruction (as decode gives it) or bytes as text in a syntax.
    function format(instruction, options = {}) {
      const isDecoded = instruction && typeof instruction.bytes === "string";
      const bytes = isDecoded
        ? Uint8Array.from(instruction.bytes.match(/../g) || [], (pair) => parseInt(pair, 16))
        : instruction;
      const address = options.address !== undefined ? options.address : isDecoded ? instruction.address : 0;
      const undocumented = options.undocumented !== undefined ? options.undocumented : isDecoded && instruction.undocumented;
      const syntax = options.syntax || "pasmo";
      const size = instructionBytes(bytes);
      const syntaxAt = core._malloc(syntax.length * 3 + 1);
      core.HEAPU8.set(encoder.encode(syntax + "\0"), syntaxAt);
      const length = core._kiro_web_format(scratch, size, address, undocumented ? 1 : 0, syntaxAt);
      core._free(syntaxAt);
      if (length === -1) throw new KiroError(`unknown syntax '${syntax}'`, 2);
      if (length === -2) throw new KiroError(`${syntax} has no spelling for this instruction`, 1);
      if (length === 0) return null;
      return core.UTF8ToString(core._kiro_web_reply());
    }

    return { decode, format, disassemble, looksLikeIntelHex, codeStringBytes, KiroError };
  }

  let loading = null;

  // The interface once the module is ready; options go to the module (e.g. wasmBinary).
  function load(options = {}) {
    if (!loading) {
      const stdin = { bytes: new Uint8Array(0), at: 0 };
      const stderr = [];
      loading = coreFactory()({
        ...options,
        wasmBinary: wasmBinary(options),
        printErr: (line) => stderr.push(line),
        // Standard input is the bytes of a run whose input is "-".
        stdin: () => (stdin.at < stdin.bytes.length ? stdin.bytes[stdin.at++] : null),
      }).then((core) => bind(core, stdin, stderr));
    }
    return loading;
  }

  return { load, KiroError, looksLikeIntelHex, codeStringBytes };
});
