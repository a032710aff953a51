// SPDX-License-Identifier: MIT
// The JavaScript interface under node against native kiro-disasm: every case of cases.py
// gives the same source, the same items as --json and the same message; decode and format
// on a few instructions whose texts are known.
//     node node_test.js WEB_FOLDER CASES_FOLDER
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");

const [webFolder, casesFolder] = process.argv.slice(2);
const kiroModule = require(path.resolve(webFolder, "kiro.js"));

function inputOf(testCase) {
  if (testCase.input.text !== undefined) return { data: testCase.input.text, name: undefined };
  const file = testCase.input.file;
  return { data: fs.readFileSync(path.join(casesFolder, file)), name: file };
}

function optionsOf(testCase, name) {
  const options = { ...testCase.options, name };
  if (options.symbols)
    options.symbols = options.symbols.map((file) => ({
      name: file,
      text: fs.readFileSync(path.join(casesFolder, file), "latin1"),
    }));
  return options;
}

function checkCases(kiro) {
  const cases = JSON.parse(fs.readFileSync(path.join(casesFolder, "cases.json"), "utf8"));
  let failed = 0;
  for (const testCase of cases) {
    const { data, name } = inputOf(testCase);
    const expected = testCase.expected;
    try {
      let outcome;
      try {
        outcome = kiro.disassemble(data, optionsOf(testCase, name));
      } catch (error) {
        if (!(error instanceof kiroModule.KiroError)) throw error;
        assert.strictEqual(error.message + "\n", expected.stderr, "message");
        assert.strictEqual(error.status, expected.status, "status");
        continue;
      }
      assert.strictEqual(expected.status, 0, `succeeded where native said ${expected.stderr}`);
      assert.ok(outcome.source === expected.stdout, "source differs from native kiro-disasm's");
      const lines = expected.json.split("\n").filter((line) => line !== "");
      assert.strictEqual(outcome.items.length, lines.length, "number of items");
      outcome.items.forEach((item, k) => assert.deepStrictEqual(item, JSON.parse(lines[k])));
    } catch (error) {
      ++failed;
      console.log(`FAIL ${testCase.name}: ${error.message.split("\n")[0]}`);
    }
  }
  console.log(`${cases.length - failed} of ${cases.length} cases as native kiro-disasm`);
  return failed === 0;
}

function checkInstructions(kiro) {
  const cases = [
    // bytes, options, classic text, t-states (taken), {syntax: text}
    ["DD7E05", {}, " LD    A,(IX+05)", [19, 19], { pasmo: "LD A,(IX+05h)", sdas: "ld a,0x05(ix)" }],
    ["10FE", { address: 0x8000 }, " DJNZ  0000", [8, 13], { pasmo: "DJNZ 8000h", gas: "djnz .+0x00" }],
    ["ED70", { undocumented: true }, " IN    F,(C)", [12, 12], { z80asm: "in f,(c)" }],
    ["DD6C", {}, " ????  ????", [8, 8], {}],
  ];
  let failed = 0;
  for (const [hex, options, text, times, spellings] of cases) {
    const bytes = Buffer.from(hex, "hex");
    try {
      const instruction = kiro.decode(bytes, options);
      assert.strictEqual(instruction.text, text);
      assert.deepStrictEqual([instruction.t_states, instruction.t_states_taken], times);
      assert.strictEqual(instruction.bytes, hex);
      for (const [syntax, spelled] of Object.entries(spellings)) {
        assert.strictEqual(kiro.format(instruction, { syntax }), spelled);
        assert.strictEqual(kiro.format(bytes, { ...options, syntax }), spelled);
      }
    } catch (error) {
      ++failed;
      console.log(`FAIL ${hex}: ${error.message.split("\n")[0]}`);
    }
  }
  try {
    assert.strictEqual(kiro.decode([0xdd, 0x7e]), null, "cut short");
    assert.throws(() => kiro.format([0], { syntax: "masm" }), kiroModule.KiroError);
    // A symbol file of the input's own name: the source still names the input as given.
    const named = kiro.disassemble([0xc9], { name: "game.bin", symbols: [{ name: "game.bin", text: "start EQU 0" }] });
    assert.strictEqual(
      named.source,
      "; kiro-disasm: game.bin\n; The image again, byte for byte:\n;   pasmo game.asm game-rebuilt.bin\n" +
        "\tORG 0000h\nstart:\n\tRET\n"
    );
  } catch (error) {
    ++failed;
    console.log(`FAIL edges: ${error.message.split("\n")[0]}`);
  }
  return failed === 0;
}

kiroModule
  .load()
  .then((kiro) => {
    const good = checkInstructions(kiro) & checkCases(kiro);
    process.exit(good ? 0 : 1);
  })
  .catch((error) => {
    console.log(error);
    process.exit(1);
  });
