// SPDX-License-Identifier: MIT
// kiro's JavaScript interface: kiro-disasm and the Z80 decoder in WebAssembly.

export type Bytes = Uint8Array | ArrayBuffer | ArrayBufferView | number[];
export type Syntax = "pasmo" | "z80asm" | "sdas" | "gas";
/** A number, or text as kiro-disasm reads it: "0x8000", "$8000", "8000h" or decimal. */
export type Address = number | string;
export type Flow = "none" | "jump" | "call" | "return" | "restart";

/** A text file given to kiro-disasm: a block file or a symbol file. */
export interface TextFile {
  name: string;
  text: string | Uint8Array;
}

export interface DecodeOptions {
  /** Where the instruction stands (default 0). */
  address?: number;
  /** The undocumented instructions too (SLL, IXH, ...). */
  undocumented?: boolean;
}

export interface FormatOptions extends DecodeOptions {
  /** "pasmo" (the default), "z80asm", "sdas", "gas" or "classic". */
  syntax?: Syntax | "classic";
}

/** One instruction, as decode gives it. */
export interface Instruction {
  address: number;
  length: number;
  /** Its bytes as capital hex digits, "DD7E05". */
  bytes: string;
  /** The classic text, " LD    A,(IX+05)". */
  text: string;
  mnemonic: string;
  documented: boolean;
  flow: Flow;
  conditional: boolean;
  target: number | null;
  t_states: number;
  t_states_taken: number;
  undocumented: boolean;
}

/** One instruction or data item of a disassembly: an object of kiro-disasm --json. */
export interface Item {
  kind: "code" | "data";
  address: number;
  bytes: string;
  label: string | null;
  /** Its source line without label and comment. */
  text: string;
  length?: number;
  documented?: boolean;
  flow?: Flow;
  conditional?: boolean;
  target?: number | null;
  t_states?: number;
  t_states_taken?: number;
}

export interface DisassembleOptions {
  /** The input's name, shown in the source's first line and in messages; default: standard input. */
  name?: string;
  /** "auto" (the default), "binary" or "ihex"; a code string is always binary. */
  format?: "auto" | "binary" | "ihex";
  /** Where a binary image starts (default 0). */
  origin?: Address;
  /** Entry points to trace from; an Intel HEX start address is one too. */
  entries?: Address[];
  syntax?: Syntax;
  undocumented?: boolean;
  /** A block file forcing code, bytes, words and text. */
  blocks?: string | TextFile;
  /** Symbol files of pasmo, z80asm or sdcc (.noi, .map). */
  symbols?: string | TextFile | Array<string | TextFile>;
  /** Comments: the address, the bytes, the T-states of each line. */
  address?: boolean;
  bytes?: boolean;
  timing?: boolean;
  /** false: no items (null), for the source alone. */
  items?: boolean;
}

export interface Disassembly {
  /** kiro-disasm's source, exactly as the program writes it. */
  source: string;
  /** Made when first read, by a second run; null where options.items is false. */
  readonly items: Item[] | null;
}

/** An input or option that kiro-disasm refuses, with the program's message. */
export class KiroError extends Error {
  /** kiro-disasm's exit status: 1 for the input, 2 for the options. */
  status: number;
  /** From "kiro-disasm: FILE:LINE: reason"; null where the message names no line. */
  file: string | null;
  line: number | null;
  reason: string;
}

export interface Kiro {
  /** The instruction at the start of bytes; null where the bytes end before it does. */
  decode(bytes: Bytes, options?: DecodeOptions): Instruction | null;
  /** An instruction or bytes as text in a syntax; null where the bytes end before it does. */
  format(instruction: Instruction | Bytes, options?: FormatOptions): string | null;
  /** A whole image: bytes (binary or Intel HEX), or text (Intel HEX or a code string). */
  disassemble(input: Bytes | string, options?: DisassembleOptions): Disassembly;
  looksLikeIntelHex(text: string): boolean;
  codeStringBytes(text: string): Uint8Array;
  KiroError: typeof KiroError;
}

/** The interface once the WebAssembly module is ready. */
export function load(options?: { wasmBinary?: ArrayBuffer | Uint8Array }): Promise<Kiro>;
export function looksLikeIntelHex(text: string): boolean;
export function codeStringBytes(text: string): Uint8Array;
