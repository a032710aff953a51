#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The web build's figures (benchmarks, not tests): gzipped sizes, how long the page takes
to be ready from a loopback server (median of 11 loads, cache off), and a random 64 KiB
image to source in Chromium against native kiro-disasm (median of 11 each).

    measure.py WEB_FOLDER KIRO_DISASM"""
import gzip
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.argv = [sys.argv[0], sys.argv[1], tempfile.gettempdir()] + sys.argv[2:]
here = os.path.dirname(os.path.abspath(__file__))
# The browser test's server and browser, without running its cases.
exec(open(os.path.join(here, "browser_test.py")).read().replace("\nmain()\n", "\n"))
DISASM = os.path.abspath(sys.argv[3])


def gzipped(*names):
    return len(gzip.compress(b"".join(open(os.path.join(WEB, n), "rb").read() for n in names), 9))


def main():
    wasm, core = gzipped("kiro-core.wasm"), gzipped("kiro-core.js")
    scripts = gzipped("kiro.js") + gzipped("page.js")
    print(f"gzipped: WebAssembly {wasm}, module JavaScript {core}, together {wasm + core}; "
          f"the page's own scripts {scripts} more; kiro.html {gzipped('kiro.html')}")

    server, base = serve()
    driver = browser()
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        ready = []
        for _ in range(11):
            open_page(driver, base)
            ready.append(driver.execute_script(
                "return performance.getEntriesByName('kiro-ready')[0].startTime"))
        print(f"page ready: median {statistics.median(ready):.1f} ms of 11 loads "
              f"({min(ready):.1f} to {max(ready):.1f})")

        image = bytes(random.Random(64).randrange(256) for _ in range(0x10000))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "image.bin")
            open(path, "wb").write(image)
            native = []
            for _ in range(11):
                started = time.perf_counter()
                subprocess.run([DISASM, "-o", os.devnull, path], check=True)
                native.append((time.perf_counter() - started) * 1000)
        times = driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            return window.kiro.load().then((kiro) => {
              const time = (items) => {
                const all = [];
                for (let k = 0; k < 11; ++k) {
                  const started = performance.now();
                  const made = kiro.disassemble(bytes, {name: "image.bin", items}); if (items) made.items.length;
                  all.push(performance.now() - started);
                }
                return all.sort((a, b) => a - b)[5];
              };
              const first = time(false);
              for (let k = 0; k < 30; ++k) kiro.disassemble(bytes, {name: 'image.bin', items: false});
              return [first, time(true), time(false)];
            });""", base64.b64encode(image).decode())
        source_only, with_items, warm = times
        # The whole page on a dropped 64 KiB file: from the drop to the source shown.
        dropped = []
        for _ in range(5):
            open_page(driver, base)
            forget_state(driver)
            started = time.perf_counter()
            driver.execute_script(DROP, base64.b64encode(image).decode(), "image.bin")
            settle(driver)
            dropped.append((time.perf_counter() - started) * 1000)
        print(f"64 KiB dropped on the page to its source shown: median {statistics.median(dropped):.0f} ms "
              "(of 5, with the WebDriver round trip)")
        median = statistics.median(native)
        print(f"64 KiB to source: Chromium {source_only:.1f} ms in the first 11 runs, "
              f"{warm:.1f} ms after 40 (with the items {with_items:.1f} ms); native kiro-disasm "
              f"{median:.1f} ms: {source_only / median:.2f}x, warm {warm / median:.2f}x")
    finally:
        driver.quit()
        server.shutdown()


main()
