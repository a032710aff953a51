// SPDX-License-Identifier: MIT
// The declarations against a use of every call: tsc --strict must accept this, and refuse a
// wrong option (the @ts-expect-error lines).
import * as kiro from "kiro";

async function main(): Promise<void> {
  const api: kiro.Kiro = await kiro.load();
  const instruction: kiro.Instruction | null = api.decode([0xdd, 0x7e, 0x05], { address: 0x100 });
  if (instruction !== null) {
    const text: string | null = api.format(instruction, { syntax: "sdas" });
    console.log(text, instruction.t_states + instruction.t_states_taken);
  }
  const result: kiro.Disassembly = api.disassemble("3E01C9", {
    origin: "0x8000",
    entries: [0x8000, "$8001"],
    syntax: "gas",
    symbols: [{ name: "a.noi", text: "DEF start 0x8000" }],
    timing: true,
  });
  for (const item of result.items ?? []) console.log(item.kind, item.label ?? "", item.text);
  try {
    api.disassemble(new Uint8Array(4), { format: "binary", items: false });
  } catch (error) {
    if (error instanceof kiro.KiroError) console.log(error.status, error.line, error.reason);
  }
  // @ts-expect-error: no such syntax
  api.disassemble("C9", { syntax: "masm" });
  // @ts-expect-error: entries are addresses
  api.disassemble("C9", { entries: [true] });
}
main();
