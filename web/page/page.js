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
  const listingView = $("listing-view");
  const listingBody = document.querySelector("#listing tbody");
  const errorBox = $("error");

  let kiro = null;
  // The file last opened: its bytes stand for the input while the text is still its own.
  let opened = null;
  let result = null;
  let view = "source";
  let listingMade = false;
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
    listingMade = false;
    listingBody.textContent = "";
    $("copy").disabled = $("download").disabled = true;
    if (input.value.trim() === "" && !(opened && opened.bytes && input.value === opened.text)) {
      source.textContent = "";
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
      source.textContent = "";
      showError(error.message);
      $("status").textContent = "";
      return setState("error");
    }
    showError("");
    source.textContent = result.source;
    $("copy").disabled = $("download").disabled = false;
    $("status").textContent = `${result.items.length} items, ${Math.round(performance.now() - started)} ms`;
    if (view === "listing") makeListing();
    setState("done");
  }

  // While typing: once the keys stop.
  function disassembleSoon() {
    clearTimeout(typing);
    typing = setTimeout(disassemble, 250);
  }

  const escapeHtml = (text) =>
    text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  const rowId = (address) => "a-" + address.toString(16).toUpperCase().padStart(4, "0");

  // Rows a frame at a time: a 64 KiB image has tens of thousands.
  function makeListing() {
    if (listingMade || !result) return;
    listingMade = true;
    const items = result.items;
    const labels = new Map();
    for (const item of items) if (item.label) labels.set(item.label, item.address);
    const linked = (text) =>
      escapeHtml(text).replace(/[A-Za-z_][A-Za-z0-9_]*/g, (word) =>
        labels.has(word) ? `<a href="#${rowId(labels.get(word))}">${word}</a>` : word
      );
    const row = (item) => {
      const address = item.address.toString(16).toUpperCase().padStart(4, "0");
      const label = item.label ? `<span class="label">${escapeHtml(item.label)}:</span>\n` : "";
      const time =
        item.kind !== "code" ? "" : item.t_states_taken !== item.t_states ? `${item.t_states_taken}/${item.t_states}` : `${item.t_states}`;
      return `<tr id="${rowId(item.address)}" tabindex="-1"${item.label ? ' class="labelled"' : ""}><td>${address}</td><td>${item.bytes}</td><td>${label}${linked(item.text)}</td><td>${time}</td></tr>`;
    };
    const made = result;
    let at = 0;
    const step = () => {
      if (made !== result) return;
      const end = Math.min(items.length, at + 1500);
      const html = [];
      for (; at < end; ++at) html.push(row(items[at]));
      listingBody.insertAdjacentHTML("beforeend", html.join(""));
      if (at < items.length) requestAnimationFrame(step);
      else listingView.dataset.complete = "1";
    };
    delete listingView.dataset.complete;
    step();
  }

  function goTo(id) {
    const target = document.getElementById(id);
    if (!target) return;
    for (const old of listingBody.querySelectorAll("tr.current")) old.classList.remove("current");
    target.classList.add("current");
    target.scrollIntoView({ block: "center" });
    target.focus({ preventScroll: true });
  }

  function showView(name) {
    view = name;
    $("show-source").setAttribute("aria-pressed", String(name === "source"));
    $("show-listing").setAttribute("aria-pressed", String(name === "listing"));
    source.hidden = name !== "source";
    listingView.hidden = name !== "listing";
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

  function copyBySelection(done) {
    const range = document.createRange();
    range.selectNodeContents(source);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    if (document.execCommand("copy")) done();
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
  listingBody.addEventListener("click", (event) => {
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
