#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The event's web page in a real browser: Chromium headless, driven by Selenium, against the site
that `tandamo --publish` wrote, served by a real web server on a free loopback port that sends a
strict Content-Security-Policy."""

import argparse
import collections
import datetime
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
DRIVER = None
DOWNLOADS = None
PROFILE = None
WAIT = 60  # seconds; generous, for a loaded machine
CSP = "default-src 'self'"
EVENT = "HUT_RI_81"

XSS_NAME = '<script>alert(1)</script> "><img src=x onerror=alert(2)>'


def record(call, date, time_on, band="40M", mode="SSB", prov="Jawa Barat", operator="YB0OPS",
           name="Budi Santoso", freq="7.135"):
    return {"date": date, "time": time_on, "time_off": time_on, "call": call, "name": name,
            "prov": prov, "operator": operator, "mode": mode, "band": band, "freq": freq,
            "rst_s": "59", "rst_r": "57", "grid": ""}


def base_call(call):
    parts = "".join(call.split()).upper().split("/")
    best = ""
    for part in parts:
        if len(part) > len(best):
            best = part
    return best


def event_records():
    """Two days of an event: a station worked on both days and once portable, a name, a
    province and an operator that are markup, other bands and modes."""
    records = [
        record("YB1ABC", "20260817", "080500"),
        record("YC2XYZ/P", "20260817", "081000", band="20M", mode="FT8", prov="DKI Jakarta", freq="14.074"),
        record("YB1ABC/P", "20260817", "091500", band="20M", mode="FT8", freq="14.074"),
        record("YD3XSS", "20260817", "093000", band="2M", mode="FM", name=XSS_NAME,
               prov='<img src=x onerror=alert(3)>', operator='"><script>alert(4)</script>', freq="145.500"),
        record("YB1ABC", "20260818", "010000", band="80M", mode="CW", freq="3.520"),
    ]
    calls = ["YB%dK%s" % (i % 10, "ABCDEFGHIJ"[i % 10] * 2) for i in range(30)]
    provinces = ["Jawa Timur", "Jawa Tengah", "Bali", "-", "Sumatera Utara"]
    for i, call in enumerate(calls):
        hour = 6 + (i * 7) % 30
        date = "20260817" if hour < 24 else "20260818"
        records.append(record(call, date, "%02d%02d00" % (hour % 24, (i * 13) % 60),
                              band=["40M", "20M", "15M"][i % 3], mode=["SSB", "FT8", "CW", "SSB"][i % 4],
                              prov=provinces[i % 5], operator=["YB0OPS", "YC0ZZZ"][i % 2]))
    return records


def write_station(folder, records, event=EVENT):
    os.makedirs(os.path.join(folder, "logs"), exist_ok=True)
    with open(os.path.join(folder, "settings.json"), "w") as f:
        json.dump({"event_name": event, "my_call": "8A81RI"}, f, indent=4)
    with open(os.path.join(folder, "logs", event + ".json"), "w") as f:
        json.dump(records, f, indent=4)


def publish(station, site):
    done = subprocess.run([ARGS.tandamo, "--publish", site], cwd=station, capture_output=True, text=True,
                          timeout=240, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if done.returncode != 0:
        raise AssertionError("publish failed (%d): %s %s" % (done.returncode, done.stdout, done.stderr))
    return done.stdout


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Content-Security-Policy", CSP)
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Site:
    """The folder served on 127.0.0.1 at a port the system picks."""

    def __init__(self, folder):
        handler = functools.partial(Handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + PROFILE, "--window-size=1100,1800"]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": DOWNLOADS,
        "download.prompt_for_download": False,
        "plugins.always_open_pdf_externally": True,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": DOWNLOADS})
    return driver


def console_messages():
    return [entry for entry in DRIVER.get_log("browser")]


def open_page(url):
    DRIVER.get(url)
    WebDriverWait(DRIVER, WAIT).until(
        lambda d: d.execute_script("return document.readyState === 'complete' && !!window.tandamoIndex"))
    # Anything that gets to run a script would call these.
    DRIVER.execute_script("window.__alerts = []; window.alert = function (m) { window.__alerts.push(String(m)); };")


def search(call):
    """Types `call`, submits, and waits for the answer; gives the answer's state and the time from
    the submit to the answer on the page, measured in the browser."""
    field = DRIVER.find_element(By.ID, "call")
    field.clear()
    field.send_keys(call)
    elapsed = DRIVER.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const results = document.getElementById('results');
        results.removeAttribute('data-state');
        const t0 = performance.now();
        const check = () => {
          const state = results.getAttribute('data-state');
          if (state === 'found' || state === 'missing') { observer.disconnect(); done(performance.now() - t0); }
        };
        const observer = new MutationObserver(check);
        observer.observe(results, {attributes: true, childList: true, subtree: true});
        document.getElementById('search').requestSubmit();
        check();
    """)
    state = DRIVER.find_element(By.ID, "results").get_attribute("data-state")
    return state, elapsed


def result_rows():
    rows = []
    for tr in DRIVER.find_elements(By.CSS_SELECTOR, "#results tbody tr"):
        rows.append([td.text for td in tr.find_elements(By.TAG_NAME, "td")])
    return rows


def wait_for_download(name):
    path = os.path.join(DOWNLOADS, name)
    WebDriverWait(DRIVER, WAIT).until(lambda d: os.path.exists(path) and not os.path.exists(path + ".crdownload"))
    WebDriverWait(DRIVER, WAIT).until(lambda d: os.path.getsize(path) > 0)
    return path


def setUpModule():
    global DRIVER, DOWNLOADS, PROFILE
    DOWNLOADS = tempfile.mkdtemp(prefix="site-downloads-")
    PROFILE = tempfile.mkdtemp(prefix="site-chromium-")
    DRIVER = start_browser()
    DRIVER.set_script_timeout(WAIT)


def tearDownModule():
    if DRIVER is not None:
        DRIVER.quit()
    shutil.rmtree(DOWNLOADS, ignore_errors=True)
    shutil.rmtree(PROFILE, ignore_errors=True)


class EventPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="site-event-")
        cls.records = event_records()
        write_station(cls.folder, cls.records)
        publish(cls.folder, "web/" + EVENT)
        cls.site = Site(os.path.join(cls.folder, "web", EVENT))

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        open_page(self.site.url)
        console_messages()  # start each case with an empty console

    def assert_quiet(self):
        self.assertEqual(DRIVER.execute_script("return window.__alerts"), [])
        self.assertEqual(console_messages(), [])

    def test_a_call_lists_its_contacts_and_its_card_downloads(self):
        state, _ = search("YB1ABC")
        self.assertEqual(state, "found")
        self.assertEqual(DRIVER.find_element(By.CSS_SELECTOR, "#results .station").text, "YB1ABC")
        self.assertEqual(result_rows(), [
            ["YB1ABC", "2026-08-17", "08:05:00", "40M", "SSB", "7.135", "59", "PDF"],
            ["YB1ABC/P", "2026-08-17", "09:15:00", "20M", "FT8", "14.074", "59", "PDF"],
            ["YB1ABC", "2026-08-18", "01:00:00", "80M", "CW", "3.520", "59", "PDF"],
        ])
        if os.environ.get("STATION_SCREENSHOT_DIR"):
            DRIVER.save_screenshot(os.path.join(os.environ["STATION_SCREENSHOT_DIR"], "site_search.png"))
        link = DRIVER.find_element(By.CSS_SELECTOR, "#results tbody tr:first-child td.card a")
        name = link.get_attribute("download")
        self.assertEqual(name, "QSL_YB1ABC_20260817.pdf")
        link.click()
        path = wait_for_download(name)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages:\s+1\n")
        text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout
        self.assertIn("YB1ABC", text)
        self.assert_quiet()

    def test_calls_are_found_in_any_case_and_with_or_without_a_suffix(self):
        for typed, station, rows in [("yb1abc", "YB1ABC", 3), ("YB1ABC/P", "YB1ABC", 3), (" yb1abc/qrp ", "YB1ABC", 3),
                                     ("YC2XYZ", "YC2XYZ", 1), ("yc2xyz/p", "YC2XYZ", 1)]:
            with self.subTest(typed=typed):
                state, _ = search(typed)
                self.assertEqual(state, "found")
                self.assertEqual(DRIVER.find_element(By.CSS_SELECTOR, "#results .station").text, station)
                self.assertEqual(len(result_rows()), rows)
        self.assert_quiet()

    def test_a_call_not_in_the_event_says_so(self):
        # One whose index file exists (same prefix as a worked call) and one whose does not.
        for typed in ["YB1ABD", "ZZ9ZZZ"]:
            with self.subTest(typed=typed):
                state, _ = search(typed)
                self.assertEqual(state, "missing")
                self.assertEqual(DRIVER.find_element(By.ID, "results").text, typed + " tidak ada di log event ini.")
                self.assertEqual(result_rows(), [])
        self.assert_quiet()

    def test_markup_in_the_log_shows_as_text_and_runs_nothing(self):
        state, _ = search("YD3XSS")
        self.assertEqual(state, "found")
        self.assertEqual(DRIVER.find_element(By.CSS_SELECTOR, "#results .holder").text, XSS_NAME)
        self.assertEqual(DRIVER.execute_script("return document.querySelectorAll('img, #results script').length"), 0)
        labels = DRIVER.execute_script(
            "return [...document.querySelectorAll('#chart-provinces g.bar, #chart-operators g.bar')]"
            ".map(g => g.getAttribute('data-label'))")
        self.assertIn("<img src=x onerror=alert(3)>", labels)
        # Operators are callsigns, counted upper-cased.
        self.assertIn('"><SCRIPT>ALERT(4)</SCRIPT>', labels)
        self.assert_quiet()

    def test_the_charts_show_the_logs_counts(self):
        def bars(selector):
            return DRIVER.execute_script(
                "return Object.fromEntries([...document.querySelectorAll(arguments[0])]"
                ".map(g => [g.getAttribute('data-label'), Number(g.getAttribute('data-count'))]))", selector)

        hours = collections.Counter("%s-%s-%s %s:00" % (r["date"][:4], r["date"][4:6], r["date"][6:], r["time"][:2])
                                    for r in self.records)
        shown = bars("#chart-time g.bar")
        self.assertEqual({k: v for k, v in shown.items() if v}, dict(hours))
        # Every hour from the first to the last is a bar, the empty ones too.
        stamps = sorted(datetime.datetime.strptime(r["date"] + r["time"][:2], "%Y%m%d%H") for r in self.records)
        self.assertEqual(len(shown), (stamps[-1] - stamps[0]) // datetime.timedelta(hours=1) + 1)
        self.assertEqual({k: v for k, v in bars("#chart-band-mode g.cell").items() if v},
                         dict(collections.Counter(r["band"] + " " + r["mode"] for r in self.records)))
        provinces = collections.Counter("Tidak diketahui" if r["prov"] == "-" else r["prov"] for r in self.records)
        self.assertEqual(bars("#chart-provinces g.bar"), dict(provinces))
        self.assertEqual(bars("#chart-operators g.bar"),
                         dict(collections.Counter(r["operator"].upper() for r in self.records)))

        def figure(name):
            return DRIVER.find_element(By.CSS_SELECTOR, "[data-figure=%s] .value" % name).text
        self.assertEqual(figure("contacts"), str(len(self.records)))
        self.assertEqual(figure("stations"), str(len({base_call(r["call"]) for r in self.records})))
        ordered = sorted(self.records, key=lambda r: r["date"] + r["time"])
        first, last = ordered[0], ordered[-1]
        self.assertEqual(figure("first"), "%s-%s-%s %s:%s UTC" % (first["date"][:4], first["date"][4:6],
                                                                   first["date"][6:], first["time"][:2], first["time"][2:4]))
        self.assertIn(first["call"], DRIVER.find_element(By.CSS_SELECTOR, "[data-figure=first] .label").text)
        self.assertIn(last["call"], DRIVER.find_element(By.CSS_SELECTOR, "[data-figure=last] .label").text)
        if os.environ.get("STATION_SCREENSHOT_DIR"):
            DRIVER.save_screenshot(os.path.join(os.environ["STATION_SCREENSHOT_DIR"], "site_charts.png"))
        self.assert_quiet()

    def test_the_page_before_a_search_is_small_and_fetches_nothing_from_elsewhere(self):
        entries = DRIVER.execute_script(
            "return [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')]"
            ".map(e => [e.name, e.encodedBodySize])")
        for url, _ in entries:
            self.assertTrue(url.startswith(self.site.url), url)
        self.assertLess(sum(size for _, size in entries), 200 * 1024)
        self.assert_quiet()


class RepublishTest(unittest.TestCase):
    def test_a_second_publish_makes_only_the_new_contacts_cards_and_finds_them(self):
        folder = tempfile.mkdtemp(prefix="site-again-")
        try:
            records = [record("YB%dAA%s" % (i % 10, chr(65 + i)), "20260817", "%02d0000" % (i % 24))
                       for i in range(20)]
            write_station(folder, records)
            site_folder = os.path.join(folder, "web", EVENT)
            self.assertIn("20 kartu dibuat, 0 tetap", publish(folder, "web/" + EVENT))
            cards = os.path.join(site_folder, "cards")
            before = {name: os.stat(os.path.join(cards, name)).st_mtime_ns for name in os.listdir(cards)}
            new = [record("YG%dNEW" % i, "20260818", "12%02d00" % i, band="15M") for i in range(10)]
            write_station(folder, records + new)
            self.assertIn("10 kartu dibuat, 20 tetap", publish(folder, "web/" + EVENT))
            after = {name: os.stat(os.path.join(cards, name)).st_mtime_ns for name in os.listdir(cards)}
            self.assertEqual({name: after[name] for name in before}, before)
            self.assertEqual(len(after), 30)
            site = Site(site_folder)
            try:
                open_page(site.url)
                for contact in new[::3]:
                    state, _ = search(contact["call"].lower())
                    self.assertEqual(state, "found")
                    self.assertEqual(result_rows()[0][0], contact["call"])
                state, _ = search(records[0]["call"])
                self.assertEqual(state, "found")
            finally:
                site.close()
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class LongEventTest(unittest.TestCase):
    def test_first_answer_of_a_hundred_thousand_contact_event(self):
        folder = tempfile.mkdtemp(prefix="site-long-")
        try:
            letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
            records = []
            for i in range(100000):
                call = "Y%s%d%s%s%s" % ("BCDEFGH"[i % 7], (i // 7) % 10, letters[(i // 70) % 26],
                                        letters[(i // 1820) % 26], letters[(i * 7) % 26])
                day = 17 + (i // 40000)
                records.append(record(call, "202608%02d" % day, "%02d%02d%02d" % ((i // 1700) % 24, i % 60, 0),
                                      band=["40M", "20M", "15M", "2M"][i % 4], mode=["SSB", "FT8", "CW"][i % 3]))
            write_station(folder, records)
            site_folder = os.path.join(folder, "web", EVENT)
            started = time.monotonic()
            subprocess.run([ARGS.publish_without_cards, folder, site_folder], check=True, timeout=240,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            print("site of 100000 contacts (without cards) written in %.1f s" % (time.monotonic() - started))
            site = Site(site_folder)
            try:
                open_page(site.url)
                weight = DRIVER.execute_script(
                    "return [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')]"
                    ".reduce((sum, e) => sum + e.encodedBodySize, 0)")
                target = records[54321]["call"]
                state, elapsed = search(target)
                self.assertEqual(state, "found")
                expected = sum(1 for r in records if r["call"] == target)
                self.assertEqual(len(result_rows()), expected)
                print("100000 contacts: page before a search %d bytes; first answer for %s (%d contacts) in %.0f ms"
                      % (weight, target, expected, elapsed))
                self.assertLess(weight, 200 * 1024)
                # The budget is 300 ms; this bound only catches a page that loads far too much.
                self.assertLess(elapsed, 5000)
            finally:
                site.close()
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tandamo", required=True)
    parser.add_argument("--publish-without-cards", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.tandamo = os.path.abspath(ARGS.tandamo)
    ARGS.publish_without_cards = os.path.abspath(ARGS.publish_without_cards)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
