#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page in headless Chromium, from a loopback server and from file://: for every case of
cases.py it is driven as a user would (keys, the file chooser, a dropped file) and its
<pre id="source"> must equal native kiro-disasm's output byte for byte, or its error line
the program's message. Its address reproduces a result, a click or Enter on a label in the
listing goes to the label's row, and nothing is fetched from anywhere else.

    browser_test.py WEB_FOLDER CASES_FOLDER"""
import base64
import functools
import http.server
import json
import os
import sys
import tempfile
import threading
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

WEB, CASES = (os.path.abspath(folder) for folder in sys.argv[1:3])
SYNTAXES = ("pasmo", "z80asm", "sdas", "gas")
failures = []
requested = []


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        requested.append(self.path)


def serve():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=WEB))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def check(name, condition, detail=""):
    if not condition:
        failures.append(name)
        print(f"FAIL {name} {detail}")


def state(driver):
    return driver.execute_script("return document.documentElement.dataset.state")


def settle(driver, timeout=60):
    """The state once the page has made its output: done or error."""
    end = time.time() + timeout
    while time.time() < end:
        now = state(driver)
        if now in ("done", "error"):
            return now
        time.sleep(0.02)
    return state(driver)


def open_page(driver, url):
    driver.get(url)
    end = time.time() + 30
    while state(driver) in (None, "loading") and time.time() < end:
        time.sleep(0.02)


def source_text(driver):
    return driver.execute_script("return document.getElementById('source').textContent")


def error_text(driver):
    return driver.execute_script(
        "const e = document.getElementById('error'); return e.hidden ? '' : e.textContent")


def forget_state(driver):
    driver.execute_script("document.documentElement.dataset.state = ''")


DROP = """
const [data, name] = arguments;
const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name));
const target = document.getElementById('drop');
for (const type of ['dragenter', 'dragover', 'drop'])
  target.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
"""


def drive(driver, base, case, way):
    """The case entered through the page's controls; way: keys, chooser or drop."""
    open_page(driver, base)
    options = case["options"]
    Select(driver.find_element(By.ID, "syntax")).select_by_value(options.get("syntax", "pasmo"))
    if "origin" in options:
        driver.find_element(By.ID, "origin").send_keys(options["origin"])
    if options.get("entries"):
        driver.find_element(By.ID, "entries").send_keys(" ".join(options["entries"]))
    for flag in ("undocumented", "address", "bytes", "timing"):
        if options.get(flag):
            driver.find_element(By.ID, flag).click()
    if options.get("symbols"):
        driver.find_element(By.ID, "symbols").send_keys(
            "\n".join(os.path.join(CASES, name) for name in options["symbols"]))
        names = ", ".join(options["symbols"])
        while driver.find_element(By.ID, "symbol-names").text != names:
            time.sleep(0.02)
    forget_state(driver)
    text = case["input"].get("text")
    if text is not None:
        area = driver.find_element(By.ID, "input")
        area.send_keys(text)
        driver.find_element(By.TAG_NAME, "h1").click()  # leaving the field: its change
    elif way == "chooser":
        driver.find_element(By.ID, "file").send_keys(os.path.join(CASES, case["input"]["file"]))
    else:
        data = open(os.path.join(CASES, case["input"]["file"]), "rb").read()
        driver.execute_script(DROP, base64.b64encode(data).decode(), case["input"]["file"])
    return settle(driver)


def compare(driver, name, case, outcome):
    expected = case["expected"]
    if expected["status"] == 0:
        check(name, outcome == "done" and source_text(driver) == expected["stdout"],
              f"({outcome}) {error_text(driver)[:200]}")
    else:
        shown = error_text(driver)
        beside = driver.execute_script(
            "return document.getElementById('error').closest('#input-side') !== null")
        check(name, outcome == "error" and shown + "\n" == expected["stderr"] and beside,
              f"({outcome}) {shown!r}")


def listing_goes_to_labels(driver):
    driver.find_element(By.ID, "show-listing").click()
    end = time.time() + 30
    while not driver.execute_script(
            "return document.getElementById('listing-view').dataset.complete") and time.time() < end:
        time.sleep(0.02)
    check("listing view in the address", "view=listing" in driver.current_url)
    # CALL L8009, by a click; JR L800C, by Enter on the focused link.
    driver.find_element(By.CSS_SELECTOR, "#a-8003 a").click()
    check("click on a label", driver.execute_script(
        "const row = document.getElementById('a-8009');"
        "return row.classList.contains('current') && document.activeElement === row"))
    link = driver.find_element(By.CSS_SELECTOR, "#a-8012 a")
    driver.execute_script("arguments[0].focus()", link)
    link.send_keys(Keys.ENTER)
    check("Enter on a label", driver.execute_script(
        "return document.activeElement === document.getElementById('a-800C')"))
    cells = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "#a-8007 span")]
    check("listing row", cells == ["8007", "18FD", "JR L8006", "12"], str(cells))


def long_listing_scrolls(driver, case):
    """Only the rows in sight are laid out: far down a 64 KiB listing they are there, and
    a label's link there goes to the label's row."""
    driver.find_element(By.ID, "show-listing").click()
    view = driver.find_element(By.ID, "listing-view")
    while not driver.execute_script("return arguments[0].dataset.complete", view):
        time.sleep(0.02)
    items = [json.loads(line) for line in case["expected"]["json"].splitlines()]
    driver.execute_script("arguments[0].scrollTop = arguments[0].scrollHeight", view)
    last = f"a-{items[-1]['address']:04X}"
    end = time.time() + 10
    while not driver.find_elements(By.ID, last) and time.time() < end:
        time.sleep(0.02)
    check("64 KiB listing: its last row in sight at the end", driver.find_elements(By.ID, last))
    rows = driver.execute_script("return arguments[0].querySelectorAll('.entry').length", view)
    check("64 KiB listing: only the rows in sight are made", 0 < rows < 500, str(rows))
    links = driver.find_elements(By.CSS_SELECTOR, "#listing-view a")
    if links:
        target = links[-1].get_attribute("href").split("#")[1]
        links[-1].click()
        check("64 KiB listing: a link goes to its label", driver.execute_script(
            "const row = document.getElementById(arguments[0]);"
            "const view = document.getElementById('listing-view').getBoundingClientRect();"
            "const box = row && row.getBoundingClientRect();"
            "return row === document.activeElement && box.top >= view.top && box.bottom <= view.bottom",
            target))


def download_named_after_input(driver, case, folder):
    """The source downloaded for an opened file: named after it, the same bytes."""
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": folder})
    driver.find_element(By.ID, "download").click()
    path = os.path.join(folder, os.path.splitext(case["input"]["file"])[0] + ".asm")
    end = time.time() + 10
    while not os.path.exists(path) and time.time() < end:
        time.sleep(0.05)
    check("download named after the input", os.path.exists(path), str(os.listdir(folder)))
    if os.path.exists(path):
        check("download holds the source", open(path, "rb").read() == case["expected"]["stdout"].encode())


def offline_and_dark(driver, base, case):
    """Once loaded the page needs no network; it follows the dark preference."""
    open_page(driver, base)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    forget_state(driver)
    driver.find_element(By.ID, "input").send_keys(case["input"]["text"])
    driver.find_element(By.ID, "origin").send_keys(case["options"]["origin"])
    driver.find_element(By.ID, "entries").send_keys(" ".join(case["options"]["entries"]))
    driver.find_element(By.ID, "timing").click()
    compare(driver, "offline once loaded", case, settle(driver))
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    background = "return getComputedStyle(document.body).backgroundColor"
    light = driver.execute_script(background)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    dark = driver.execute_script(background)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    check("dark preference followed", light != dark, f"{light} {dark}")


def main():
    cases = json.load(open(os.path.join(CASES, "cases.json")))
    by_name = {case["name"]: case for case in cases}
    server, base = serve()
    driver = browser()
    try:
        files = 0
        for case in cases:
            if case["options"].get("syntax", "pasmo") not in SYNTAXES:
                continue
            way = "keys"
            if "file" in case["input"]:
                way = ("chooser", "drop")[files % 2]
                files += 1
            compare(driver, f"{case['name']} ({way})", case, drive(driver, base, case, way))
            if case["name"] in ("hello-sdas-comments", "mixed-documented-traced", "hex-gaps-file"):
                link = driver.current_url
                open_page(driver, link)
                compare(driver, f"{case['name']} by its link", case, settle(driver))
            if case["name"] == "hex-gaps-file":
                check("the image's start address shown", driver.find_element(By.ID, "start").text
                      == "and the image's start, 4000")
            if case["name"] == "hello-pasmo":
                listing_goes_to_labels(driver)
            if case["name"] == "sdcc-pasmo-symbols":
                with tempfile.TemporaryDirectory() as folder:
                    download_named_after_input(driver, case, folder)
        offline_and_dark(driver, base, by_name["hello-again"])

        # Dropped rather than chosen, and chosen rather than dropped: the same.
        for name, way in (("random-64k-0-pasmo", "drop"), ("random-64k-1-gas", "chooser")):
            compare(driver, f"{name} ({way})", by_name[name], drive(driver, base, by_name[name], way))
            if name == "random-64k-1-gas":
                long_listing_scrolls(driver, by_name[name])

        # A link written by hand.
        case = by_name["hello-gas-comments"]
        query = urllib.parse.urlencode([("hex", case["input"]["text"]), ("syntax", "gas"),
                                        ("origin", "0x8000"), ("entry", "0x8000"),
                                        ("address", "1"), ("bytes", "1"), ("timing", "1")])
        open_page(driver, base + "?" + query)
        compare(driver, "hello-gas-comments by a written link", case, settle(driver))
        entries = [entry["name"] for entry in driver.execute_script(
            "return performance.getEntriesByType('resource').map((e) => ({name: e.name}))")]
        check("only the page's own files", all(url.startswith(base) for url in entries), str(entries))

        # The one-file page from file://, with the same link.
        open_page(driver, "file://" + os.path.join(WEB, "kiro.html") + "?" + query)
        compare(driver, "hello-gas-comments from file://", case, settle(driver))
        one_file = "file://" + os.path.join(WEB, "kiro.html")
        for name, way in (("hex-gaps-file", "chooser"), ("sdcc-sdas-symbols", "drop"),
                          ("bad-hex-line", "drop")):
            if name in by_name:
                compare(driver, f"{name} ({way}) from file://", by_name[name],
                        drive(driver, one_file, by_name[name], way))
    finally:
        driver.quit()
        server.shutdown()
    stray = [path for path in requested if path.split("?")[0] not in (
        "/", "/index.html", "/page.css", "/kiro-core.js", "/kiro.js", "/page.js",
        "/kiro-core.wasm", "/favicon.ico") and not path.startswith("/?")]
    check("nothing requested but the page's files", not stray, str(stray))
    print(f"browser: {len(failures)} failures")
    sys.exit(1 if failures else 0)


main()
