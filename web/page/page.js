// SPDX-License-Identifier: MIT
// The page: its inputs and the page's address in, kiro-disasm's source and a listing out.
// <html data-state> tells scripts where it is: loading, ready (nothing to show yet), done
// (the source is in <pre id="source">) or error (the message is in #error).
(function () {
  "use strict";

  const $ = (id) => document.getElementById(id);
  const input = $("input");
  const fields = {
    origin: $("origin"),
    entries: $("entries"),
    syntax: $("syntax"),
    undocumented: $("undocumented"),
    address: $("address"),
    bytes: $("bytes"),
    timing: $("timing"),
  };
  const flags = ["undocumented", "address", "bytes", "timing"];
  const source = $("source");
  const sourceView = $("source-view");
  const listingView = $("listing-view");
  const errorBox = $("error");

  let kiro = null;
  // The file last opened: its bytes stand for the input while the text is still its own.
  let opened = null;
  let result = null;
  let view = "source";
  let listingMade = false;
  let lines = []; // of the source
  let rows = []; // of the listing: {label} or {item}
  let rowOf = new Map(); // address to the index of its first row
  let current = null; // the address gone to last
  let typing = 0;
  let symbols = []; // {name, text} of the symbol files chosen

  const setState = (state) => (document.documentElement.dataset.state = state);

  function latin1(bytes) {
    let text = "";
    for (let k = 0; k < bytes.length; k += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    return text;
  }

  const pairs = Array.from({ length: 256 }, (_, k) => k.toString(16).toUpperCase().padStart(2, "0"));
  function hexDigits(bytes) {
    const parts = new Array(bytes.length);
    for (let k = 0; k < bytes.length; ++k) parts[k] = pairs[bytes[k]];
    return parts.join("");
  }

  const entryList = () => fields.entries.value.split(/[\s,]+/).filter((word) => word !== "");

  // The input as the interface takes it, and the name kiro-disasm shows for it.
  function currentInput() {
    if (opened && input.value === opened.text)
      return { data: opened.bytes || input.value, name: opened.name };
    return { data: input.value, name: null };
  }

  function keepInAddress() {
    const params = new URLSearchParams();
    if (input.value !== "") params.set("hex", input.value);
    if (opened && input.value === opened.text) params.set("name", opened.name);
    if (fields.syntax.value !== "pasmo") params.set("syntax", fields.syntax.value);
    if (fields.origin.value.trim() !== "") params.set("origin", fields.origin.value.trim());
    for (const entry of entryList()) params.append("entry", entry);
    for (const flag of flags) if (fields[flag].checked) params.set(flag, "1");
    if (view === "listing") params.set("view", "listing");
    const query = params.toString();
    history.replaceState(null, "", query ? "?" + query : location.pathname);
  }

  function readAddress() {
    const params = new URLSearchParams(location.search);
    input.value = params.get("hex") || "";
    if (params.has("name")) opened = { name: params.get("name"), text: input.value, bytes: null };
    const syntax = params.get("syntax");
    if (syntax && [...fields.syntax.options].some((option) => option.value === syntax))
      fields.syntax.value = syntax;
    fields.origin.value = params.get("origin") || "";
    fields.entries.value = params.getAll("entry").join(" ");
    for (const flag of flags) fields[flag].checked = params.get(flag) === "1";
    view = params.get("view") === "listing" ? "listing" : "source";
  }

  // The start address of Intel HEX text (a record of type 03 or 05), which kiro-disasm
  // takes as an entry point; null for none.
  function hexStart(text) {
    for (const line of text.split("\n")) {
      const record = /^\s*:([0-9A-Fa-f]{2})[0-9A-Fa-f]{4}(0[35])([0-9A-Fa-f]{8})/.exec(line);
      if (!record || record[1] !== "04") continue;
      const value = parseInt(record[3], 16);
      return record[2] === "03" ? ((value >>> 16) * 16 + (value & 0xffff)) & 0xffff : value & 0xffff;
    }
    return null;
  }

  function showError(message) {
    errorBox.textContent = message;
    errorBox.hidden = message === "";
    input.setAttribute("aria-invalid", message === "" ? "false" : "true");
  }

  function baseName() {
    const name = opened && input.value === opened.text ? opened.name : "kiro";
    return name.replace(/\.[^.]*$/, "") || name;
  }

  function disassemble() {
    clearTimeout(typing);
    keepInAddress();
    const name = opened && input.value === opened.text ? opened.name : "";
    $("name").textContent = name;
    if (!kiro) return;
    result = null;
    $("start").textContent = "";
    listingMade = false;
    rows = [];
    rowOf = new Map();
    current = null;
    $("copy").disabled = $("download").disabled = true;
    if (input.value.trim() === "" && !(opened && opened.bytes && input.value === opened.text)) {
      showSource("");
      showError("");
      $("status").textContent = "";
      return setState("ready");
    }
    const { data, name: shown } = currentInput();
    const options = {
      name: shown === null ? undefined : shown,
      syntax: fields.syntax.value,
      origin: fields.origin.value.trim() || undefined,
      entries: entryList(),
      symbols,
    };
    for (const flag of flags) options[flag] = fields[flag].checked;
    const started = performance.now();
    try {
      result = kiro.disassemble(data, options);
    } catch (error) {
      showSource("");
      showError(error.message);
      $("status").textContent = "";
      return setState("error");
    }
    showError("");
    const start = window.kiro.looksLikeIntelHex(input.value) ? hexStart(input.value) : null;
    $("start").textContent = start === null ? "" : `and the image's start, ${hex4(start)}`;
    $("copy").disabled = $("download").disabled = false;
    $("status").textContent = `${Math.round(performance.now() - started)} ms`;
    showSource(result.source);
    // The listing after the source: its items take longer on a large image.
    if (view === "listing") setTimeout(makeListing);
    setState("done");
  }

  // While typing: once the keys stop.
  function disassembleSoon() {
    clearTimeout(typing);
    typing = setTimeout(disassemble, 250);
  }

  // A view of many lines of one height that lays out only those in sight (a 64 KiB image
  // has tens of thousands): the container scrolls over a spacer of the whole height.
  function virtualView(container, count, render) {
    const spacer = container.firstElementChild;
    const lines = spacer.firstElementChild;
    let shown = "";
    const height = () => parseFloat(getComputedStyle(lines).lineHeight) || 18;
    const update = () => {
      const line = height();
      const first = Math.max(0, Math.floor(container.scrollTop / line) - 20);
      const last = Math.min(count(), first + Math.ceil(container.clientHeight / line) + 40);
      spacer.style.height = `${count() * line}px`;
      lines.style.top = `${first * line}px`;
      const range = `${first}:${last}:${count()}`;
      if (range === shown) return;
      shown = range;
      lines.innerHTML = render(first, last);
    };
    container.addEventListener("scroll", () => requestAnimationFrame(update));
    new ResizeObserver(update).observe(container);
    return {
      update,
      reset() {
        shown = "";
        container.scrollTop = 0;
        update();
      },
      scrollTo(index) {
        shown = "";
        container.scrollTop = index * height() - container.clientHeight / 2;
        update();
      },
    };
  }

  const escapeHtml = (text) =>
    text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  const hex4 = (address) => address.toString(16).toUpperCase().padStart(4, "0");

  const sourceLines = virtualView(sourceView, () => lines.length, (first, last) =>
    escapeHtml(lines.slice(first, last).join("\n"))
  );

  // <pre id="source"> holds the whole source for scripts; the view shows the lines in sight.
  function showSource(text) {
    source.textContent = text;
    lines = text === "" ? [] : text.replace(/\n$/, "").split("\n");
    sourceLines.reset();
  }

  let labels = new Map();
  const linked = (text) =>
    escapeHtml(text).replace(/[A-Za-z_][A-Za-z0-9_]*/g, (word) =>
      labels.has(word) ? `<a href="#a-${hex4(labels.get(word))}">${word}</a>` : word
    );
  const listingRows = virtualView(listingView, () => rows.length, (first, last) => {
    const html = [];
    for (let k = first; k < last; ++k) {
      const row = rows[k];
      if (row.label !== undefined) {
        html.push(`<div class="entry label"><span></span><span></span><span>${escapeHtml(row.label)}:</span><span></span></div>`);
        continue;
      }
      const item = row.item;
      const time =
        item.kind !== "code" ? "" : item.t_states_taken !== item.t_states ? `${item.t_states_taken}/${item.t_states}` : `${item.t_states}`;
      const mark = item.address === current ? " current" : "";
      html.push(
        `<div class="entry${mark}" id="a-${hex4(item.address)}" tabindex="-1"><span>${hex4(item.address)}</span><span>${item.bytes}</span><span>${linked(item.text)}</span><span>${time}</span></div>`
      );
    }
    return html.join("");
  });

  function makeListing() {
    if (listingMade || !result) return;
    listingMade = true;
    labels = new Map();
    rows = [];
    rowOf = new Map();
    for (const item of result.items) {
      if (item.label) {
        labels.set(item.label, item.address);
        rowOf.set(item.address, rows.length);
        rows.push({ label: item.label });
      } else {
        rowOf.set(item.address, rows.length);
      }
      rows.push({ item });
    }
    listingRows.reset();
    listingView.dataset.complete = "1";
  }

  function goTo(id) {
    const address = parseInt(id.slice(2), 16);
    if (!rowOf.has(address)) return;
    current = address;
    listingRows.scrollTo(rowOf.get(address));
    const target = document.getElementById(id);
    if (target) target.focus({ preventScroll: true });
  }

  function showView(name) {
    view = name;
    $("show-source").setAttribute("aria-pressed", String(name === "source"));
    $("show-listing").setAttribute("aria-pressed", String(name === "listing"));
    sourceView.hidden = name !== "source";
    listingView.hidden = name !== "listing";
    $("listing-head").hidden = name !== "listing";
    (name === "source" ? sourceLines : listingRows).update();
    if (name === "listing") makeListing();
    keepInAddress();
  }

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const text = latin1(bytes);
    const hex = window.kiro.looksLikeIntelHex(text);
    opened = { name: file.name, bytes, text: hex ? text : hexDigits(bytes) };
    input.value = opened.text;
    disassemble();
  }

  function copySource() {
    if (!result) return;
    const done = () => ($("status").textContent = "copied");
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(result.source).then(done, () => copyBySelection(done));
    } else {
      copyBySelection(done);
    }
  }

  // Where the clipboard interface is missing (file://): the whole source selected in a
  // field of its own for a moment.
  function copyBySelection(done) {
    const field = document.createElement("textarea");
    field.value = result.source;
    document.body.append(field);
    field.select();
    if (document.execCommand("copy")) done();
    field.remove();
  }

  function downloadSource() {
    if (!result) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([result.source], { type: "text/plain" }));
    link.download = baseName() + ".asm";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  readAddress();
  showView(view);
  input.addEventListener("input", disassembleSoon);
  input.addEventListener("change", disassemble);
  for (const field of Object.values(fields)) {
    field.addEventListener("change", disassemble);
    if (field.tagName === "INPUT" && field.type !== "checkbox") field.addEventListener("input", disassembleSoon);
  }
  $("file").addEventListener("change", (event) => {
    if (event.target.files.length > 0) openFile(event.target.files[0]);
  });
  $("symbols").addEventListener("change", async (event) => {
    const files = [...event.target.files];
    symbols = await Promise.all(
      files.map(async (file) => ({ name: file.name, text: new Uint8Array(await file.arrayBuffer()) }))
    );
    $("symbol-names").textContent = files.map((file) => file.name).join(", ") || "no symbol files";
    disassemble();
  });
  const drop = $("drop");
  drop.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("dropping");
  });
  drop.addEventListener("dragleave", () => drop.classList.remove("dropping"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("dropping");
    if (event.dataTransfer.files.length > 0) openFile(event.dataTransfer.files[0]);
  });
  $("show-source").addEventListener("click", () => showView("source"));
  $("show-listing").addEventListener("click", () => showView("listing"));
  $("copy").addEventListener("click", copySource);
  $("download").addEventListener("click", downloadSource);
  listingView.addEventListener("click", (event) => {
    const link = event.target.closest("a");
    if (!link) return;
    event.preventDefault();
    goTo(link.getAttribute("href").slice(1));
  });

  window.kiro
    .load()
    .then((loaded) => {
      kiro = loaded;
      performance.mark("kiro-ready");
      setState("ready");
      disassemble();
    })
    .catch((error) => {
      showError("kiro could not start: " + error);
      setState("error");
    });
})();
