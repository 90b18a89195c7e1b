// The live cab page as a first-time driver meets it, in the system
// Chromium: the keys reach the cab whatever has the focus, a focused button
// takes Enter and Space, "Open scenario..." is in the tab order, a malformed
// file stops the drive and clears the desk, the cab log wraps beside the
// desk at 1280x720 and filters, the first-drive guide, the door lamps and
// the route ahead on the desk, one column with on-screen controls on a
// phone; in a browser whose preferred language is Japanese, the page in
// Japanese with the registry's Japanese names, and its language button.
// Real key, mouse and touch events throughout.
//
//   node live-cab-ui.test.mjs --page dist/web/lumorax-cab.html
//
// Ends with "live cab ui: N passed, M failed".
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const kCalendarSeconds = 1700000000;
const kReturnedReverser = 6; // lmx_live_state's field
const kDriverPower = 9;

const at = process.argv.indexOf("--page");
if (at < 0) {
  console.error("usage: node live-cab-ui.test.mjs --page PAGE");
  process.exit(64);
}
const pageUrl =
  pathToFileURL(path.resolve(process.argv[at + 1])).href + "?time=" + kCalendarSeconds;

let passed = 0;
let failed = 0;
async function check(name, body) {
  try {
    await body();
    passed++;
    console.log("ok   " + name);
  } catch (e) {
    failed++;
    console.log(
      "FAIL " +
        name +
        "\n     " +
        String((e && e.message) || e)
          .split("\n")
          .join("\n     ")
    );
  }
}
function assert(ok, what) {
  if (!ok) {
    throw new Error(what);
  }
}

// axe-core's checks in the page, pinned in the lock file; a serious or
// critical finding fails.
const AXE = new URL("./node_modules/axe-core/axe.min.js", import.meta.url);
async function expectNoSeriousAxeFinding(page) {
  await page.addScriptTag({ content: fs.readFileSync(AXE, "utf8") });
  const found = await page.evaluate(async () =>
    (await window.axe.run(document)).violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map(
        (v) =>
          v.id +
          ": " +
          v.nodes
            .map((n) => n.target.join(" "))
            .slice(0, 3)
            .join(", ")
      )
  );
  assert(found.length === 0, "serious accessibility findings: " + found.join("; "));
}

async function main() {
  let exe;
  try {
    exe = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], {
      encoding: "utf8",
    }).trim();
  } catch {
    console.log("no chromium on PATH: skipped");
    return 0;
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumorax-cab-ui-"));
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: exe,
    headless: true,
    chromiumSandbox: !root,
    // English, whatever the machine's own language.
    args: [
      "--headless",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--lang=en-US",
    ],
    locale: "en-US",
    viewport: { width: 1280, height: 720 },
    hasTouch: true,
  });
  const problems = [];
  const page = context.pages()[0] || (await context.newPage());
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => m.type() === "error" && problems.push("console error: " + m.text()));
  const state = () => page.evaluate(() => window.lumoraxCab.state());
  const open = async () => {
    await page.goto(pageUrl);
    await page.evaluate(() => window.lumoraxCab.ready);
  };
  const settle = () => page.waitForTimeout(250);
  try {
    await open();
    await check("no serious accessibility finding at 1280 px (axe-core)", () =>
      expectNoSeriousAxeFinding(page)
    );
    await check("lamps say lit or dark as text, alarms are announced", async () => {
      const lamps = await page.$$eval("#cab .lxc-lamp[aria-label]", (l) =>
        l.map((x) => x.getAttribute("aria-label"))
      );
      assert(lamps.length > 10 && lamps.every((t) => /: (lit|dark)$/.test(t)), lamps.join("; "));
      const live = await page.$eval("#announce", (e) => e.getAttribute("aria-live"));
      assert(live === "assertive", "no live region");
    });
    await check("the arrow keys work the reverser after the time-warp select is used", async () => {
      await page.selectOption("#warp", "2");
      await page.focus("#warp");
      await page.keyboard.press("ArrowUp");
      await settle();
      assert((await state())[kReturnedReverser] === 1, "the reverser is not forward");
      assert((await page.inputValue("#warp")) === "2", "the arrow changed the time warp");
      await page.keyboard.press("ArrowDown");
      await settle();
      assert((await state())[kReturnedReverser] === 0, "the reverser is not back in neutral");
    });
    await check("a focused button takes Space and Enter; the cab gets neither", async () => {
      await page.focus("#pause");
      await page.keyboard.press("Space");
      assert(await page.evaluate(() => window.lumoraxCab.paused()), "Space did not press Pause");
      await page.keyboard.press("Enter");
      assert(!(await page.evaluate(() => window.lumoraxCab.paused())), "Enter did not press Go on");
      await settle();
      const trace = await page.evaluate(() => window.lumoraxCab.trace());
      assert(!/KeyDown\(0\)|HornBlow/.test(trace), "the plug-in got key S or the horn");
      // Keys that are not for the button still drive.
      await page.keyboard.press("KeyA");
      await settle();
      assert((await state())[kDriverPower] === 1, "A on a focused button did not give power");
      await page.keyboard.press("KeyZ");
    });
    await check('"Open scenario..." is in the tab order and opens the file chooser', async () => {
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      const seen = [];
      for (let i = 0; i < 12; i++) {
        await page.keyboard.press("Tab");
        seen.push(await page.evaluate(() => (document.activeElement.textContent || "").trim()));
        if (/^Open scenario/.test(seen[seen.length - 1])) {
          break;
        }
      }
      assert(/^Open scenario/.test(seen[seen.length - 1]), "tab order: " + seen.join(" | "));
      // Space: headless Chromium opens no chooser from the click Enter makes.
      const chooser = page.waitForEvent("filechooser", { timeout: 3000 });
      await page.keyboard.press("Space");
      await chooser;
    });
    await check("a malformed file stops the drive and clears the desk", async () => {
      await open();
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("KeyM");
      await page.keyboard.press("KeyA");
      await page.waitForTimeout(800);
      const bad = path.join(os.tmpdir(), "lumorax-bad.scn");
      fs.writeFileSync(bad, "vehicle cars=6\nLoad\nbogus 1\n");
      await page.setInputFiles("#file", bad);
      await page.waitForFunction(() => document.getElementById("error").textContent !== "");
      await settle();
      const desk = await page.evaluate(() => ({
        status: document.getElementById("status").textContent,
        speed: document.getElementById("speed-text").textContent,
        cab: document.getElementById("cab").textContent,
        handles: document.getElementById("handles").textContent,
        state: window.lumoraxCab.state(),
      }));
      assert(!/running/.test(desk.status), "status: " + desk.status);
      assert(!/\d/.test(desk.speed), "speed: " + desk.speed);
      assert(desk.cab === "" && desk.handles === "", "the old drive's cab or handles still shown");
      assert(desk.state === null, "the session still answers");
    });
    await check("the cab log wraps, stays beside the desk at 1280x720 and filters", async () => {
      await open();
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("KeyM");
      await page.keyboard.press("KeyA");
      await page.waitForTimeout(600);
      const box = await page.evaluate(() => {
        const log = document.getElementById("log").getBoundingClientRect();
        const desk = document.getElementById("instruments").getBoundingClientRect();
        const l = document.getElementById("log");
        return {
          log: { left: log.left, top: log.top, bottom: log.bottom },
          deskRight: desk.right,
          wraps: l.scrollWidth <= l.clientWidth + 1,
          text: l.textContent,
        };
      });
      assert(box.log.left >= box.deskRight, "the log is not beside the desk");
      assert(
        box.log.top < 720 && box.log.top >= 0,
        "the log starts below the fold: " + box.log.top
      );
      assert(box.wraps, "the log scrolls sideways");
      assert(
        / host: /.test(box.text) && / driver: Set(Power|Brake) /.test(box.text),
        "host and notch lines"
      );
      await page.click("#log-host");
      await page.click("#log-notches");
      const text = await page.$eval("#log", (e) => e.textContent);
      assert(!/ host: /.test(text), "host lines after the filter");
      assert(!/ driver: Set(Power|Brake) /.test(text), "notch lines after the filter");
      assert(text.length > 0, "nothing left in the log");
      await page.click("#log-host");
      await page.click("#log-notches");
    });
    await check("the first-drive guide names the keys and can be dismissed", async () => {
      const text = await page.$eval("#guide", (e) => (e.hidden ? "" : e.textContent));
      for (const word of ["Reverser", "Release", "Power", "alarm", "B1"]) {
        assert(text.includes(word), "the guide does not say " + word + ": " + text);
      }
      await page.click("#guide-hide");
      assert(await page.$eval("#guide", (e) => e.hidden), "the guide is still shown");
      await open();
      assert(await page.$eval("#guide", (e) => e.hidden), "the guide is back after a reload");
      await page.evaluate(() => window.localStorage.clear());
    });
    await check("the desk shows the route ahead and the plug-in's door lamps", async () => {
      await open();
      const ahead = await page.$eval("#route-ahead", (e) => e.textContent);
      // The demo starts in the section of the signal at 0 m; the next one, at
      // 400 m, shows 4.
      assert(/next signal: 400 m, aspect 4/.test(ahead), ahead);
      assert(/next beacon: 101 .* at 600 m/.test(ahead), ahead);
      assert(/next station: 1200 m \u00b1 5 m/.test(ahead), ahead);
      assert(/allowed: 111 km\/h/.test(ahead), ahead);
      const route = [
        "vehicle brakeNotches=8 cars=6",
        "station 0 dwell=20000",
        "Load",
        "SetVehicleSpec",
        "Initialize 0",
        "SetBrake 8",
        "drive limit=60000",
        "at time=30000 end",
      ].join("\n");
      await page.evaluate((r) => window.lumoraxCab.open("doors.scn", r), route);
      await page.waitForFunction(
        () =>
          Number((document.querySelector("#door-lamps [data-side]") || {}).dataset?.lit || 0) > 0,
        null,
        { timeout: 10000 }
      );
      const lamps = await page.$$eval("#door-lamps [data-side]", (d) =>
        d.map((x) => x.getAttribute("aria-label"))
      );
      assert(lamps.length === 2 && /of 6 door lamps lit/.test(lamps[0]), lamps.join("; "));
    });
    await check("the slots' sounds play in the page, and the mute box silences them", async () => {
      await open();
      // Space is key S only while no button has the focus (a focused button
      // takes Space itself): the first-drive guide's button may hold it.
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      await page.keyboard.press("Space"); // key S: the held-key sound, played once
      // The frame that plays it comes on the page's own clock: on a busy
      // machine later than on an idle one.
      await page
        .waitForFunction(() => window.lumoraxCab.sounds().played.length > 0, null, {
          timeout: 5000,
        })
        .catch(() => {});
      let sounds = await page.evaluate(() => window.lumoraxCab.sounds());
      assert(sounds.played.length > 0, "no sound played after key S: " + JSON.stringify(sounds));
      assert(sounds.gain === 1, "the sound is not on: " + JSON.stringify(sounds));
      await page.click("#mute");
      sounds = await page.evaluate(() => window.lumoraxCab.sounds());
      assert(sounds.muted && sounds.gain === 0, "mute: " + JSON.stringify(sounds));
      await page.click("#mute");
    });
    await check("at 390 px: one column, no side scroll, on-screen controls drive", async () => {
      await page.setViewportSize({ width: 390, height: 800 });
      await open();
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert(width <= 390, "the page is " + width + " px wide");
      await expectNoSeriousAxeFinding(page);
      const rev = page.getByRole("button", { name: "reverser forward" });
      await rev.tap();
      await page.getByRole("button", { name: "power +" }).tap();
      await settle();
      const s = await state();
      assert(
        s[kReturnedReverser] === 1 && s[kDriverPower] === 1,
        "reverser and power from the controls: " + s
      );
      await page.setViewportSize({ width: 1280, height: 720 });
    });
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  await check("no console error or page error", () =>
    assert(problems.length === 0, problems.join("; "))
  );
  await japaneseCases(exe, root);
  console.log("live cab ui: " + passed + " passed, " + failed + " failed");
  return failed === 0 ? 0 : 1;
}

// The registry's Japanese names of one table, spread out from their runs
// ("131-135") as the page spreads them.
function spreadRuns(runs) {
  const out = {};
  for (const [k, v] of Object.entries(runs || {})) {
    const [a, b] = k.split("-").map(Number);
    for (let i = a; i <= (b === undefined ? a : b); i++) {
      out[i] = v;
    }
  }
  return out;
}

// The car statuses drawn whose values the registry names (`values`: the
// names' panelValues in one language, by the status use's run of slots; 5
// and more read as 5) that are not labelled with that meaning, and how many
// are; the label is the end of the status's tooltip.
function carStatusMismatches(statuses, values, colon) {
  const runs = spreadRuns((values || {})["formation::kPanelCarStatusFirst"]);
  const named = statuses.filter((s) => (runs[s.slot] || {})[Math.min(s.value, 5)]);
  const wrong = named.filter(
    (s) => !s.title.endsWith(" = " + s.value + colon + runs[s.slot][Math.min(s.value, 5)])
  );
  return { named: named.length, wrong: wrong.map((s) => s.slot + ": " + s.title) };
}

// The page in a browser whose preferred language is Japanese: it opens in
// Japanese, the cab view, the key table and the route ahead name slots, keys,
// beacons and the car statuses' values as the registry's Japanese gives them, the guide and the
// buttons are in Japanese, axe-core finds nothing serious; the language
// button, reached with Tab and pressed with Enter, brings English back at
// once while the drive goes on.
async function japaneseCases(exe, root) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumorax-cab-ja-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: exe,
    headless: true,
    chromiumSandbox: !root,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--lang=ja"],
    locale: "ja-JP",
    viewport: { width: 1280, height: 720 },
  });
  const problems = [];
  const texts = () =>
    page.evaluate(() => {
      const lamp = document.querySelector('#cab .lxc-lamp[data-slot="122"]');
      return {
        lang: document.documentElement.lang,
        restart: document.getElementById("restart").textContent,
        guide: document.getElementById("guide").textContent,
        keymap: document.getElementById("keymap").textContent,
        ahead: document.getElementById("route-ahead").textContent,
        cab: document.getElementById("cab").textContent,
        alarm: lamp && lamp.getAttribute("aria-label"),
        statuses: [...document.querySelectorAll("#cab [data-status]")].map((e) => ({
          slot: Number(e.getAttribute("data-slot")),
          value: Number(e.getAttribute("data-value")),
          title: e.title,
        })),
        status: document.getElementById("status").textContent,
        focused: document.activeElement && document.activeElement.id,
      };
    });
  let page = null;
  try {
    page = context.pages()[0] || (await context.newPage());
    page.on("pageerror", (e) => problems.push("page error: " + e.message));
    page.on("console", (m) => m.type() === "error" && problems.push("console error: " + m.text()));
    await page.goto(pageUrl);
    await page.evaluate(() => window.lumoraxCab.ready);
    await page.waitForTimeout(250);
    const names =
      (await page.evaluate(() => window.lumoraxCab.names && window.lumoraxCab.names())) || {};
    const ja = names.ja || {};
    await check("in Japanese: opens in Japanese with the registry's Japanese names", async () => {
      const t = await texts();
      assert(t.lang === "ja", "<html lang> is " + t.lang);
      assert(t.restart === "最初から", "the restart button: " + t.restart);
      assert(t.guide.includes("はじめての運転") && t.guide.includes("レバーサー"), t.guide);
      const panel = spreadRuns(ja.panel);
      assert(panel[122] && t.alarm === panel[122] + "：消灯", "the alarm lamp: " + t.alarm);
      const keys = spreadRuns(ja.keys && ja.keys["0"]);
      assert(keys[3] && t.keymap.includes(keys[3]), "key B1's name in the key table: " + t.keymap);
      assert(t.keymap.includes(ja.screens[0]), "the normal screen's name: " + t.keymap);
      // The demo's next beacon, at 600 m, is of type 101.
      const beacons = spreadRuns(ja.beacons);
      assert(t.ahead.includes("次の地上子：101 " + beacons[101]), t.ahead);
      assert(/次の停車駅：1200 m/.test(t.ahead), t.ahead);
      assert(t.cab.includes(ja.displays[4]), "the speed-step lamps' display name: " + t.cab);
      const st = carStatusMismatches(t.statuses, ja.panelValues, "：");
      assert(st.named > 0 && st.wrong.length === 0, "car statuses: " + JSON.stringify(st));
      assert(/運転中/.test(t.status), t.status);
    });
    await check("in Japanese: no serious accessibility finding (axe-core)", () =>
      expectNoSeriousAxeFinding(page)
    );
    await check(
      "in Japanese: the language button, by the keyboard, switches to English at once",
      async () => {
        await page.evaluate(() => document.activeElement && document.activeElement.blur());
        let focused = "";
        for (let i = 0; i < 15 && focused !== "lang"; i++) {
          await page.keyboard.press("Tab");
          focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
        }
        assert(focused === "lang", "Tab does not reach the language button");
        const frames = (await page.evaluate(() => window.lumoraxCab.stats())).frames;
        await page.keyboard.press("Enter");
        const t = await texts();
        assert(t.lang === "en", "<html lang> is " + t.lang);
        assert(t.restart === "Restart", "the restart button: " + t.restart);
        assert(t.guide.includes("First drive") && t.guide.includes("Reverser"), t.guide);
        assert(t.alarm === names.panel[122] + ": dark", "the alarm lamp: " + t.alarm);
        const st = carStatusMismatches(t.statuses, names.panelValues, ": ");
        assert(st.named > 0 && st.wrong.length === 0, "car statuses: " + JSON.stringify(st));
        assert(t.keymap.includes(names.keys["0"][3]), "key B1's name: " + t.keymap);
        assert(/next beacon: 101 /.test(t.ahead), t.ahead);
        assert(t.focused === "lang", "the focus left the button");
        const trace = await page.evaluate(() => window.lumoraxCab.trace());
        assert(!/HornBlow/.test(trace), "Enter on the button reached the cab as the horn");
        await page.waitForTimeout(250);
        const later = (await page.evaluate(() => window.lumoraxCab.stats())).frames;
        assert(later > frames, "the drive stopped at the switch");
      }
    );
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  await check("in Japanese: no console error or page error", () =>
    assert(problems.length === 0, problems.join("; "))
  );
}

main().then(
  (code) => process.exit(code),
  (e) => {
    console.error(e);
    console.log("live cab ui: " + passed + " passed, " + (failed + 1) + " failed");
    process.exit(1);
  }
);
