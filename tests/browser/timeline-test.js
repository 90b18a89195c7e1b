// The scenario host's timeline pages in a real browser (the system's
// Chromium, driven by playwright-core): the demo's page and every golden
// scenario's page open without a console error or a request, draw every
// lane, keep their labels apart, follow the window's width, and the
// cursor's readout and the cab view equal the trace at the frame under the
// cursor. Screenshots land in the output folder for people to look at.
//
//   node tests/browser/timeline-test.js --host HOST --standin PLUGIN --scenarios DIR --out DIR
//
// PLUGIN is the unprotected stand-in plug-in, whose drive breaks the
// protection's properties: its page shows the broken checks.
// Prints one line per check and ends with "browser: N passed, M failed".
"use strict";

const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const here = __dirname;
if (!fs.existsSync(path.join(here, "node_modules", "playwright-core"))) {
  console.log(
    "browser: the npm packages are missing: run `npm ci` in tests/browser (./run test does)"
  );
  console.log("browser: 0 passed, 1 failed");
  process.exit(1);
}
const { chromium } = require(path.join(here, "node_modules", "playwright-core"));

function option(name) {
  const at = process.argv.indexOf("--" + name);
  if (at < 0 || at + 1 >= process.argv.length) {
    console.error(
      "usage: node timeline-test.js --host HOST --standin PLUGIN --scenarios DIR --out DIR"
    );
    process.exit(64);
  }
  return path.resolve(process.argv[at + 1]);
}
// `--interactions FILE`: only the interaction checks, on the page given.
const interactionsOnly = process.argv.indexOf("--interactions");
const HOST = interactionsOnly >= 0 ? "" : option("host");
const STANDIN = interactionsOnly >= 0 ? "" : option("standin");
const SCENARIOS = interactionsOnly >= 0 ? "" : option("scenarios");
const OUT = interactionsOnly >= 0 ? os.tmpdir() : option("out");
const OPEN_LIMIT_MS = 1000; // the demo's page must be drawn within this
const WIDE = { width: 1600, height: 1000 };
const NARROW = { width: 1024, height: 800 };
const MIN_CONTRAST = 4.5;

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
        String(e && e.message ? e.message : e)
          .split("\n")
          .join("\n     ")
    );
  }
}

// --- The trace, frame by frame --------------------------------------------
// Each frame's values as the trace states them, with the arrays rebuilt from
// its changes and the driver's notches from the calls before each frame.
function readTrace(file) {
  const frames = [];
  const panel = new Array(256).fill(0);
  const sound = new Array(256).fill(0);
  let driverBrake = 0;
  let driverPower = 0;
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    if (!line.startsWith("t=")) {
      continue;
    }
    const parts = line.split(" | ");
    const head = /^t=(-?\d+) x=(\S+) v=(\S+) i=(\S+)$/.exec(parts[0]);
    assert.ok(head, "trace line: " + line.slice(0, 80));
    const f = {
      t: Number(head[1]),
      x: head[2],
      v: head[3],
      calls: [],
      changed: [],
    };
    for (const part of parts.slice(1)) {
      if (part.startsWith("before: ")) {
        f.calls = [...part.matchAll(/\b([A-Z][A-Za-z]+)\(/g)].map((m) => m[1]);
        for (const m of part.matchAll(/\b(SetBrake|SetPower)\((-?\d+)\)/g)) {
          if (m[1] === "SetBrake") {
            driverBrake = Number(m[2]);
          } else {
            driverPower = Number(m[2]);
          }
        }
      } else if (part.startsWith("brake=")) {
        const h = /^brake=(-?\d+) power=(-?\d+) rev=(-?\d+) cs=(-?\d+)$/.exec(part);
        f.brake = Number(h[1]);
        f.power = Number(h[2]);
        f.rev = Number(h[3]);
      } else if (part.startsWith("panel: ") || part.startsWith("sound: ")) {
        const target = part.startsWith("panel") ? panel : sound;
        for (const m of part.slice(7).matchAll(/(\d+)=(-?\d+)/g)) {
          target[Number(m[1])] = Number(m[2]);
          if (target === panel) {
            f.changed.push(Number(m[1]));
          }
        }
      }
    }
    f.driverBrake = driverBrake;
    f.driverPower = driverPower;
    f.panel = panel.slice();
    f.sound = sound.slice();
    const indicator = panel[165];
    f.step = indicator > 0 ? indicator - 1 : -1;
    f.alarmSpeed = [0, 21, 31, 51, 71, 111][f.step] || 0;
    frames.push(f);
  }
  return frames;
}

function clockText(ms) {
  const v = Math.abs(ms);
  const h = Math.floor(v / 3600000);
  const m = Math.floor(v / 60000) % 60;
  const s = Math.floor(v / 1000) % 60;
  const two = (n) => String(n).padStart(2, "0");
  return (
    (ms < 0 ? "-" : "") +
    (h > 0 ? h + ":" + two(m) : two(m)) +
    ":" +
    two(s) +
    "." +
    String(v % 1000).padStart(3, "0")
  );
}

// --- Page checks, each throwing with what it found -------------------------
const LANES = ["track", "speed", "protection", "protection-states", "driver", "doors"];

// Every lane is there, has a size, and its canvas holds more than the
// background: a page whose scripts failed, or that lost a lane, fails here.
async function expectLanesDrawn(page) {
  const found = await page.evaluate((lanes) => {
    return lanes.map((id) => {
      const box = document.getElementById("lx-lane-" + id);
      if (!box) {
        return { id, missing: true };
      }
      const canvas = box.querySelector("canvas");
      const r = box.getBoundingClientRect();
      if (!canvas || r.width < 100 || r.height < 20) {
        return { id, width: r.width, height: r.height, canvas: !!canvas };
      }
      const ctx = canvas.getContext("2d");
      const img = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      let inked = 0;
      for (let i = 0; i < img.length; i += 4) {
        if (img[i + 3] > 0 && (img[i] < 200 || img[i + 1] < 200 || img[i + 2] < 200)) {
          inked++;
        }
      }
      return { id, inked, width: r.width, height: r.height };
    });
  }, LANES);
  const bad = found.filter((l) => l.missing || !(l.inked > 50));
  assert.deepEqual(bad, [], "lanes missing or blank");
}

// Rectangles of every visible piece of text; no two may overlap.
async function expectNoTextOverlap(page) {
  const overlaps = await page.evaluate(() => {
    const boxes = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.textContent.trim() || n.parentElement.closest("script,style,noscript,select")) {
        continue;
      }
      const style = getComputedStyle(n.parentElement);
      if (style.visibility === "hidden" || style.display === "none") {
        continue;
      }
      const range = document.createRange();
      range.selectNodeContents(n);
      for (const r of range.getClientRects()) {
        if (r.width > 0.5 && r.height > 0.5) {
          boxes.push({ r, text: n.textContent.trim().slice(0, 40) });
        }
      }
    }
    const out = [];
    const slack = 0.5;
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const a = boxes[i].r;
        const b = boxes[j].r;
        if (
          a.left + slack < b.right &&
          b.left + slack < a.right &&
          a.top + slack < b.bottom &&
          b.top + slack < a.bottom
        ) {
          out.push(boxes[i].text + " / " + boxes[j].text);
        }
      }
    }
    return { count: boxes.length, overlaps: out.slice(0, 10) };
  });
  assert.ok(overlaps.count > 40, "only " + overlaps.count + " pieces of text on the page");
  assert.deepEqual(overlaps.overlaps, [], "texts that overlap");
}

// Every mark in view has its label, whole or shortened (its full text in
// the tooltip), or is counted in its lane's title; with `all`, none may be
// left unlabelled at all.
async function expectLabelsKept(page, all) {
  const lanes = await page.evaluate(() =>
    [...document.querySelectorAll(".lx-lane")].map((lane) => {
      const title = lane.previousElementSibling;
      const marks = [...lane.querySelectorAll(".lx-mark")].map((m) => {
        const label = m.querySelector(".lx-label");
        const shown =
          getComputedStyle(label).display !== "none" && label.getBoundingClientRect().width > 0;
        return {
          state: m.getAttribute("data-label"),
          shown,
          text: label.textContent,
          tip: label.title,
        };
      });
      return {
        id: lane.id,
        title: title.textContent,
        counted: Number(title.getAttribute("data-unlabelled") || 0),
        marks,
      };
    })
  );
  let inView = 0;
  for (const l of lanes) {
    const visible = l.marks.filter((m) => m.state !== "out");
    inView += visible.length;
    const unlabelled = visible.filter((m) => !m.shown);
    assert.equal(
      unlabelled.length,
      l.counted,
      l.id + ": unlabelled marks against the title's count"
    );
    if (l.counted > 0) {
      assert.match(
        l.title,
        new RegExp(l.counted + " marks too close"),
        l.id + ": the title says so"
      );
    }
    for (const m of visible.filter((m) => m.shown && m.state === "short")) {
      assert.ok(
        m.tip.length > m.text.length,
        l.id + ": a shortened label keeps its text in the tooltip"
      );
    }
    if (all) {
      assert.deepEqual(
        unlabelled.map((m) => m.tip.split("\n")[0]),
        [],
        l.id + ": marks without a label"
      );
    }
  }
  assert.ok(inView > 0, "no marks in view");
}

// axe-core's checks in the page, pinned in the lock file; a serious or
// critical finding fails.
const AXE = path.join(here, "node_modules", "axe-core", "axe.min.js");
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
  assert.deepEqual(found, [], "serious accessibility findings");
}

async function expectNoSideScroll(page) {
  const w = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(w[0] <= w[1], "page is " + w[0] + " px wide in a " + w[1] + " px window");
}

function luminance(hex) {
  const c = [1, 3, 5]
    .map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
    .map((v) => (v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)));
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}
function contrast(a, b) {
  const la = luminance(a);
  const lb = luminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// One colour per series, each readable on the page's white.
async function expectSeriesColours(page) {
  const legend = await page.evaluate(() =>
    [...document.querySelectorAll("#lx-legend [data-series]")].map((s) => ({
      series: s.getAttribute("data-series"),
      colour: s.querySelector("[data-colour]").getAttribute("data-colour"),
      dashed: s.querySelector("[data-colour]").style.borderTopStyle === "dashed",
      text: s.textContent,
    }))
  );
  assert.ok(legend.length >= 7, "legend has " + legend.length + " series");
  const colours = legend.map((l) => l.colour.toLowerCase());
  assert.equal(
    new Set(colours).size,
    colours.length,
    "a colour serves two series: " + colours.join(" ")
  );
  for (const l of legend) {
    const c = contrast(l.colour, "#ffffff");
    assert.ok(
      c >= MIN_CONTRAST,
      l.series + " " + l.colour + " has " + c.toFixed(2) + ":1 on white"
    );
    assert.equal(
      l.dashed,
      /dashed/.test(l.text),
      l.series + ": dashed in the legend as in the lane"
    );
  }
}

// Resolves once the page has painted twice: uPlot applies a new scale or
// size when it next draws.
function painted(page) {
  return page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
  );
}

// Puts the pointer on frame f of the speed lane and returns what the readout
// and the cab view show. The zoom puts its neighbours at least
// NEIGHBOUR_PX away: the pointer lands on whole pixels, so frames closer
// than that (explicit frames 100 ms apart between gaps of seconds) would
// leave it nearer the neighbour than the frame it was sent to.
const NEIGHBOUR_PX = 8;
async function pointAt(page, f) {
  await page.evaluate((f) => {
    const T = window.lumoraxTimeline;
    const x = T.xOf(f);
    const d = Math.max(
      x - T.xOf(Math.max(0, f - 20)),
      T.xOf(Math.min(T.frames - 1, f + 20)) - x,
      0.001
    );
    T.zoom(x - d, x + d);
  }, f);
  await painted(page);
  await page.evaluate(
    ([f, px]) => {
      const T = window.lumoraxTimeline;
      const at = T.pointOf(f).x;
      const gaps = [f - 1, f + 1]
        .filter((g) => g >= 0 && g < T.frames)
        .map((g) => Math.abs(T.pointOf(g).x - at))
        .filter((g) => g > 0);
      const nearest = Math.min(...gaps);
      if (nearest < px) {
        const r = T.range();
        const half = ((r[1] - r[0]) / 2) * (nearest / px);
        T.zoom(T.xOf(f) - half, T.xOf(f) + half);
      }
    },
    [f, NEIGHBOUR_PX]
  );
  await painted(page);
  const p = await page.evaluate((f) => window.lumoraxTimeline.pointOf(f), f);
  await page.mouse.move(p.x - 1, p.y);
  await page.mouse.move(p.x, p.y);
  return page.evaluate(() => {
    const read = {};
    for (const tr of document.querySelectorAll("#lx-readout tr[data-field]")) {
      read[tr.getAttribute("data-field")] = tr.querySelector(".lx-val").textContent;
    }
    const cab = [...document.querySelectorAll("#lx-cab [data-slot]")].map((e) => ({
      array: e.getAttribute("data-array"),
      slot: Number(e.getAttribute("data-slot")),
      value: Number(e.getAttribute("data-value")),
      cls: e.className,
      text: e.textContent,
      title: e.title,
    }));
    const names = JSON.parse(document.getElementById("lx-data").textContent).names;
    return {
      read,
      cab,
      names,
      frame: Number(document.getElementById("lx-cab-head").getAttribute("data-frame")),
    };
  });
}

// The readout and the cab view against the trace's frame.
function expectFrame(shown, tf, f) {
  assert.equal(
    shown.frame,
    f,
    "the cab view shows frame " + shown.frame + ", the pointer is on " + f
  );
  const want = {
    t: clockText(tf.t),
    x: tf.x,
    v: tf.v,
    alarmSpeed: String(tf.alarmSpeed),
    step: tf.step < 0 ? "blank" : String(tf.step),
    brake: String(tf.brake),
    driverBrake: String(tf.driverBrake),
    power: String(tf.power),
    driverPower: String(tf.driverPower),
    rev: String(tf.rev),
  };
  const got = {};
  for (const k of Object.keys(want)) {
    got[k] = shown.read[k];
  }
  assert.deepEqual(got, want, "readout at t=" + tf.t);
  const must = [
    165, 122, 125, 154, 155, 156, 157, 158, 159, 160, 180, 202, 203, 206, 140, 212, 131, 135, 126,
  ];
  const cars = Math.min(tf.panel[180], 16);
  for (let i = 0; i < cars; i++) {
    must.push(171 + i, 188 + i);
  }
  const drawn = new Set(shown.cab.filter((e) => e.array === "panel").map((e) => e.slot));
  assert.deepEqual(
    must.filter((s) => !drawn.has(s)),
    [],
    "panel slots the cab view does not draw"
  );
  // Every slot drawn is one the cab interface lists: a wrong slot number
  // in the cab view would read a slot the plug-in never writes.
  const unknown = [
    ...new Set(
      shown.cab
        .filter((e) => !(shown.names[e.array] || {})[e.slot])
        .map((e) => e.array + " " + e.slot)
    ),
  ];
  assert.deepEqual(unknown, [], "cab view elements on slots the cab interface does not list");
  const wrong = [];
  for (const e of shown.cab) {
    const v = (e.array === "panel" ? tf.panel : tf.sound)[e.slot];
    if (e.value !== v) {
      wrong.push(e.array + " " + e.slot + ": drawn " + e.value + ", trace " + v);
      continue;
    }
    if (!e.title.startsWith(e.array + " " + e.slot + " ")) {
      wrong.push(e.array + " " + e.slot + ": tooltip '" + e.title + "' does not name the slot");
    }
    // What the element shows follows its value.
    const on = /\bon\b/.test(e.cls);
    if (/lxc-lamp/.test(e.cls) && on !== (v !== 0)) {
      wrong.push("lamp " + e.slot + " lit=" + on + " with value " + v);
    }
    if (/lxc-door/.test(e.cls) && on !== (v === 1)) {
      wrong.push("door lamp " + e.slot + " lit=" + on + " with value " + v);
    }
    if (/lxc-digit/.test(e.cls) && e.text !== (v === 10 ? " " : String(v))) {
      wrong.push("digit " + e.slot + " reads '" + e.text + "' with value " + v);
    }
    if (
      e.slot === 165 &&
      e.array === "panel" &&
      !e.text.startsWith(v <= 0 ? "step: blank" : "step " + (v - 1))
    ) {
      wrong.push("step indicator reads '" + e.text + "' with value " + v);
    }
  }
  assert.deepEqual(wrong.slice(0, 10), [], "cab view against the trace at t=" + tf.t);
}

// Frames worth reading: the first and the last, and the first frame of each
// situation the cab shows.
function framesToRead(trace) {
  const picks = new Set([0, trace.length - 1]);
  const first = (cond) => {
    const i = trace.findIndex(cond);
    if (i >= 0) {
      picks.add(i);
    }
  };
  first((f) => f.panel[122] !== 0);
  first((f) => f.panel[125] !== 0);
  first((f) => f.panel[128] !== 0);
  first((f) => f.panel[140] !== 0);
  first((f) => f.panel[206] !== 0);
  first((f) => f.brake > f.driverBrake);
  first((f) => [188, 189, 190, 194, 195].some((s) => f.panel[s] === 1));
  first((f) => f.driverPower > 0);
  return [...picks].sort((a, b) => a - b);
}

// --- The run ---------------------------------------------------------------
async function main() {
  fs.mkdirSync(OUT, { recursive: true });

  await check("the page's uPlot is the pinned package's", () => {
    const vendored = path.join(here, "..", "..", "host", "scenario", "web", "uPlot");
    const pinned = path.join(here, "node_modules", "uplot");
    for (const [a, b] of [
      ["uPlot.iife.min.js", "dist/uPlot.iife.min.js"],
      ["uPlot.min.css", "dist/uPlot.min.css"],
      ["LICENSE", "LICENSE"],
    ]) {
      assert.ok(
        fs.readFileSync(path.join(vendored, a)).equals(fs.readFileSync(path.join(pinned, b))),
        a + " differs from the package"
      );
    }
  });

  // The pages: the demo, every golden scenario, and the route cookbook's and
  // the census's drives where the tree has them (forced stops, eight cars).
  const scenarios = [path.join(SCENARIOS, "demo.scn")];
  for (const dir of interactionsOnly >= 0 ? [] : ["golden", "cookbook", "census"]) {
    const folder = path.join(SCENARIOS, dir);
    if (dir === "golden" || fs.existsSync(folder)) {
      for (const n of fs
        .readdirSync(folder)
        .filter((n) => n.endsWith(".scn"))
        .sort()) {
        scenarios.push(path.join(folder, n));
      }
    }
  }
  const runs = scenarios.map((scn) => {
    const stem = path.basename(scn, ".scn");
    const dir = path.basename(path.dirname(scn));
    return {
      name: stem === "demo" ? "demo" : dir + "-" + stem,
      stem,
      out: stem === "demo" ? OUT : path.join(OUT, dir),
      args: [scn],
      status: 0,
    };
  });
  if (interactionsOnly < 0) {
    // The stand-in's drive breaks every property, and an expect line of its
    // own fails: the page marks the broken checks. The route's drive names
    // its stations and signals.
    const broken = path.join(OUT, "checks", "broken-checks.scn");
    fs.mkdirSync(path.dirname(broken), { recursive: true });
    fs.writeFileSync(
      broken,
      fs.readFileSync(path.join(here, "..", "scenario", "properties.scn"), "utf8") +
        "# expect t=20000: brake=8\n# expect t=99999: brake=8\n"
    );
    runs.push({
      name: "checks-broken",
      stem: "broken-checks",
      out: path.dirname(broken),
      args: ["--check", "--plugin", STANDIN, broken],
      status: 1,
    });
    runs.push({
      name: "route-Map",
      stem: "Map",
      out: path.join(OUT, "route"),
      args: ["--route", path.join(SCENARIOS, "routes", "bve", "Map.txt")],
      status: 0,
    });
  }
  const pages = [];
  for (const r of interactionsOnly >= 0 ? [] : runs) {
    const { name, stem, out } = r;
    fs.mkdirSync(out, { recursive: true });
    const run = spawnSync(HOST, ["--quiet", "--out", out, ...r.args], {
      encoding: "utf8",
    });
    if (run.status !== r.status) {
      await check(name + ": the host writes the page", () =>
        assert.fail(run.stderr || "exit " + run.status)
      );
      continue;
    }
    pages.push({
      name,
      html: path.join(out, stem + ".html"),
      trace: path.join(out, stem + ".trace"),
    });
  }

  let chromiumPath = "";
  try {
    chromiumPath = execFileSync(
      "sh",
      ["-c", "command -v chromium || command -v chromium-browser"],
      { encoding: "utf8" }
    ).trim();
  } catch (e) {
    console.log("browser: no chromium on PATH (the set-up installs Debian's chromium)");
    console.log("browser: " + passed + " passed, " + (failed + 1) + " failed");
    process.exit(1);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumorax-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  // English pages, whatever the machine's own language.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    args: [...args, "--lang=en-US"],
    locale: "en-US",
    viewport: WIDE,
    headless: true,
  });
  // The pages themselves are the only files a page may load.
  const requests = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (
      url.startsWith("data:") ||
      url.startsWith("blob:") ||
      (url.startsWith("file:") && url.endsWith(".html") && route.request().isNavigationRequest())
    ) {
      return route.continue();
    }
    requests.push(url);
    return route.abort();
  });

  try {
    for (const p of pages) {
      const page = await context.newPage();
      const errors = [];
      page.on("console", (m) => {
        if (m.type() === "error") {
          errors.push(m.text());
        }
      });
      page.on("pageerror", (e) => errors.push(e.message));
      await page.setViewportSize(WIDE);
      await page.goto("file://" + p.html);
      await page
        .waitForFunction(() => window.lumoraxTimeline && window.lumoraxTimeline.openMs > 0, null, {
          timeout: 10000,
        })
        .catch(() => {});
      const trace = readTrace(p.trace);

      await check(p.name + ": opens without a console error or a request", async () => {
        assert.deepEqual(errors, []);
        assert.deepEqual(requests, []);
        const frames = await page.evaluate(
          () => window.lumoraxTimeline && window.lumoraxTimeline.frames
        );
        assert.equal(frames, trace.length, "frames on the page against frames in the trace");
      });
      if (p.name === "demo") {
        // The best of three openings: the page's own cost, not the load of
        // whatever else the machine runs.
        await check("demo: opens in under " + OPEN_LIMIT_MS + " ms", async () => {
          const times = [await page.evaluate(() => window.lumoraxTimeline.openMs)];
          for (let i = 0; i < 2; i++) {
            await page.reload();
            await page.waitForFunction(
              () => window.lumoraxTimeline && window.lumoraxTimeline.openMs > 0
            );
            times.push(await page.evaluate(() => window.lumoraxTimeline.openMs));
          }
          const ms = Math.min(...times);
          console.log(
            "     demo page drawn " +
              times.map((t) => t.toFixed(0)).join(", ") +
              " ms after navigation started (" +
              fs.statSync(p.html).size +
              " bytes)"
          );
          assert.ok(ms < OPEN_LIMIT_MS, ms.toFixed(0) + " ms");
        });
      }
      await check(p.name + ": every lane drawn", () => expectLanesDrawn(page));
      await check(p.name + ": no serious accessibility finding (axe-core)", () =>
        expectNoSeriousAxeFinding(page)
      );
      await check(p.name + ": no text overlaps another at " + WIDE.width + " px", () =>
        expectNoTextOverlap(page)
      );
      await check(p.name + ": every mark's label shown or counted at " + WIDE.width + " px", () =>
        expectLabelsKept(page, p.name === "demo")
      );
      await page.screenshot({
        path: path.join(OUT, p.name + "-" + WIDE.width + ".png"),
        fullPage: true,
      });
      await check(p.name + ": fits " + NARROW.width + " px without a side scrollbar", async () => {
        await page.setViewportSize(NARROW);
        // Back to the wide window even when a check fails: the checks after
        // this one are made at that width.
        try {
          await page.waitForTimeout(150);
          await painted(page);
          await expectNoSideScroll(page);
          await expectNoTextOverlap(page);
          await expectLabelsKept(page, p.name === "demo");
          await expectLanesDrawn(page);
          await page.screenshot({
            path: path.join(OUT, p.name + "-" + NARROW.width + ".png"),
            fullPage: true,
          });
        } finally {
          await page.setViewportSize(WIDE);
          await page.waitForTimeout(150);
        }
      });
      await check(p.name + ": cursor readout and cab view equal the trace", async () => {
        const picks = framesToRead(trace);
        for (const f of picks) {
          expectFrame(await pointAt(page, f), trace[f], f);
        }
        // For people: the cab at a frame that shows something, zoomed around it.
        await pointAt(page, picks[Math.min(2, picks.length - 1)]);
        await page.screenshot({
          path: path.join(OUT, p.name + "-cursor.png"),
          fullPage: true,
        });
      });
      if (p.name === "demo") {
        await check(
          "demo: aspect marks name their signal, beacons their distance, the step axis every step",
          async () => {
            await page.evaluate(() =>
              window.lumoraxTimeline.zoom(...window.lumoraxTimeline.range())
            );
            await painted(page);
            const seen = await page.evaluate(() => ({
              track: [...document.querySelectorAll("#lx-lane-track .lx-mark")].map((m) => ({
                kind: m.getAttribute("data-kind"),
                tip: m.querySelector(".lx-label").title,
              })),
              steps: window.lumoraxTimeline.stepAxisTexts().join("|"),
            }));
            // Passing the signal at 400 m, the train enters its section, at aspect 4.
            const aspect = seen.track.find(
              (m) => m.kind === "signal" && /^SetSignal\(4\)/.test(m.tip)
            );
            assert.ok(aspect, "an aspect 4 mark");
            assert.match(aspect.tip, /that of the signal at 400 m/);
            assert.match(aspect.tip, /passes the signal at 400 m/);
            const label = await page.evaluate(
              () =>
                [...document.querySelectorAll("#lx-lane-track .lx-mark .lx-label")].find((l) =>
                  /^SetSignal\(4\)/.test(l.title)
                ).textContent
            );
            assert.match(label, /^(signal )?400( m)?: 4$/);
            const beacon = seen.track.find(
              (m) => m.kind === "beacon" && /^beacon 100 /.test(m.tip)
            );
            assert.match(beacon.tip, /150 m to the signal/);
            for (const [k, v] of [
              [1, 21],
              [2, 31],
              [3, 51],
              [4, 71],
              [5, 111],
            ]) {
              assert.ok(
                seen.steps.includes(k + " \u00b7 " + v + " km/h"),
                "step " + k + " on the axis: " + seen.steps
              );
            }
            assert.ok(seen.steps.includes("0 stop") && seen.steps.includes("blank"));
          }
        );
        await check(
          "demo: the acknowledged allowance is read out where the lamp is lit below step 3",
          async () => {
            const lit = trace.findIndex((f) => f.panel[125] !== 0);
            assert.ok(lit > 0, "the demo acknowledges");
            const shown = await pointAt(page, lit);
            assert.equal(shown.read.allowance, "31 km/h");
            assert.equal((await pointAt(page, lit - 5)).read.allowance, "\u2013");
          }
        );
        await check(
          "demo: series colours distinct and readable, dashed lines dashed in the legend",
          () => expectSeriesColours(page)
        );
        await check(
          "demo: a slot with several uses is named for the one that wrote it",
          async () => {
            const uses = await page.evaluate(
              () =>
                JSON.parse(document.getElementById("lx-data").textContent).names.panelUses["152"]
            );
            const causeOf = {
              SetBeaconData: "beacon",
              DoorOpen: "door",
              DoorClose: "door",
              KeyDown: "key",
              KeyUp: "key",
            };
            const seen = new Set();
            for (let f = 0; f < trace.length; f++) {
              if (!trace[f].changed.includes(152)) {
                continue;
              }
              const cause = ["beacon", "door", "key"].find((c) =>
                trace[f].calls.some((n) => causeOf[n] === c)
              );
              if (!cause || seen.has(cause)) {
                continue;
              }
              seen.add(cause);
              const shown = await pointAt(page, f);
              const titles = shown.cab
                .filter((e) => e.array === "panel" && e.slot === 152)
                .map((e) => e.title);
              assert.ok(
                titles.length > 0 &&
                  titles.every((t) => t.startsWith("panel 152 \u00b7 " + uses[cause] + " ")),
                "t=" + trace[f].t + " by " + cause + ": " + titles.join(" | ")
              );
            }
            assert.deepEqual(
              [...seen].sort(),
              ["beacon", "door", "key"],
              "the demo writes panel 152 by a beacon, a door opening and a key"
            );
          }
        );
        await check("demo: zoom and pan keep the lanes on one axis", async () => {
          await page.click("#lx-reset");
          const spans = async () =>
            page.evaluate(() =>
              [...document.querySelectorAll("[data-lane] .u-over")].map((o) => {
                const u = o.closest(".uplot");
                return u ? o.getBoundingClientRect().width : 0;
              })
            );
          const before = await page.evaluate(() => window.lumoraxTimeline.range());
          await page.click("#lx-zoom-in");
          const zoomed = await page.evaluate(() => window.lumoraxTimeline.range());
          assert.ok(
            zoomed[1] - zoomed[0] < (before[1] - before[0]) * 0.6,
            "zoom in: " + zoomed + " from " + before
          );
          await page.click("#lx-pan-right");
          const panned = await page.evaluate(() => window.lumoraxTimeline.range());
          assert.ok(panned[0] > zoomed[0], "pan right: " + panned + " from " + zoomed);
          const ranges = await page.evaluate(() => window.lumoraxTimeline.laneRanges());
          for (const r of ranges) {
            assert.deepEqual(r, ranges[0], "every lane shows the same span");
          }
          const widths = await spans();
          assert.ok(
            widths.every((w) => Math.abs(w - widths[0]) < 1),
            "plot widths " + widths
          );
          await page.click("#lx-reset");
        });
        await check("demo: the distance axis replaces the time axis", async () => {
          await page.selectOption("#lx-axis", "distance");
          await page.waitForTimeout(100);
          assert.equal(await page.evaluate(() => window.lumoraxTimeline.mode()), "distance");
          await expectLanesDrawn(page);
          await expectNoTextOverlap(page);
          const f = framesToRead(trace)[2];
          expectFrame(await pointAt(page, f), trace[f], f);
          await page.screenshot({
            path: path.join(OUT, "demo-distance.png"),
            fullPage: true,
          });
          await page.selectOption("#lx-axis", "time");
        });
        await check("the lane check fails on a page with a lane missing", async () => {
          await page.evaluate(() => document.getElementById("lx-lane-doors").remove());
          await assert.rejects(expectLanesDrawn(page), /doors/);
        });
        await check("the lane check fails on a blank page", async () => {
          const blank = await context.newPage();
          const html = fs.readFileSync(p.html, "utf8").replace(/<script>[\s\S]*?<\/script>/g, "");
          const file = path.join(OUT, "blank.html");
          fs.writeFileSync(file, html);
          await blank.goto("file://" + file);
          await assert.rejects(expectLanesDrawn(blank), /track/);
          await blank.close();
        });
      }
      if (p.name === "demo" || p.name === "checks-broken") {
        await check(p.name + ": the checks that broke are marks with their text", async () => {
          await page.click("#lx-reset");
          await painted(page);
          const seen = await page.evaluate(() => ({
            data: JSON.parse(document.getElementById("lx-data").textContent).checks,
            marks: [...document.querySelectorAll("#lx-lane-protection .lx-mark")]
              .filter((m) => m.getAttribute("data-kind") === "check")
              .map((m) => ({
                frame: Number(m.getAttribute("data-frame")),
                label: m.querySelector(".lx-label").textContent,
                tip: m.querySelector(".lx-label").title,
                shown: m.getAttribute("data-label"),
              })),
          }));
          if (p.name === "demo") {
            // Every check held: the data carries no list and the lane no mark.
            assert.equal(seen.data, undefined);
            assert.deepEqual(seen.marks, []);
            return;
          }
          const tip = (head) => seen.marks.filter((m) => m.tip.startsWith("check broken: " + head));
          // One mark for each run of broken frames, not one a frame.
          for (const [property, text] of [
            ["brake-not-below-driver", "is below the driver's notch 1"],
            ["alarm-holds-train", "alarm lamp lit but brake 0, power 2"],
            ["stop-step-holds-train", "step 0 but brake 0, power 2"],
            ["stop-signal-held", "passed the stop signal at 500 m"],
          ]) {
            const found = tip(property + ": ");
            assert.equal(found.length, 1, property + ": " + JSON.stringify(seen.marks));
            assert.ok(found[0].tip.includes(text), found[0].tip);
            assert.ok(found[0].shown !== "unlabelled", property + " has a label");
            assert.ok(
              (property + ": " + text).startsWith(found[0].label.replace(/\u2026$/, "")) ||
                property.startsWith(found[0].label.replace(/\u2026$/, "")),
              "label " + found[0].label
            );
          }
          assert.match(tip("brake-not-below-driver")[0].tip, /on [0-9]{3,} frames in a row/);
          // The passed signal's mark stands where the train passed 500 m.
          const at500 = trace.findIndex((f) => Number(f.x) > 500);
          assert.ok(Math.abs(tip("stop-signal-held")[0].frame - at500) <= 1, "frame " + at500);
          // The expect line that failed at its frame, and the one no frame
          // reached at the run's last.
          const expect = tip("expect: ");
          assert.equal(expect.length, 2, "the failed expect lines");
          assert.match(expect[1].tip, /no frame at t=99999; the nearest frames are at t=90000/);
          assert.equal(expect[1].frame, trace.length - 1);
          assert.match(
            expect[0].tip,
            /broken-checks\.scn:[0-9]+: t=20000: brake expected 8, seen 0/
          );
          assert.equal(trace[expect[0].frame].t, 20000);
        });
      }
      if (p.name === "route-Map") {
        await check(
          "route-Map: station marks carry their names, signal marks their keys",
          async () => {
            await page.click("#lx-reset");
            await painted(page);
            const track = await page.evaluate(() =>
              [...document.querySelectorAll("#lx-lane-track .lx-mark")].map((m) => ({
                kind: m.getAttribute("data-kind"),
                label: m.querySelector(".lx-label").textContent,
                tip: m.querySelector(".lx-label").title,
              }))
            );
            const stations = track.filter((m) => m.kind === "station");
            assert.deepEqual(
              stations.map((m) => m.tip.split(" at ")[0]),
              ["station Aoba", "station Bunkyo", "station \u4e2d\u592e"]
            );
            for (const m of stations) {
              assert.ok(m.tip.replace("station ", "").startsWith(m.label.replace(/^station /, "")));
            }
            const signals = track.filter((m) => m.kind === "signal");
            assert.ok(
              signals.some(
                (m) => /^SetSignal\(2\)/.test(m.tip) && /at 1200 m \(key home-b\)/.test(m.tip)
              ),
              "the aspect mark of the signal home-b: " + signals.map((m) => m.label).join(" | ")
            );
            const labels = signals.map((m) => m.label).join(" | ");
            assert.match(labels, /(signal )?home-b: 2/);
            assert.ok(!/signal 1200 m/.test(labels), "named by position: " + labels);
          }
        );
      }
      await page.close();
    }
    if (interactionsOnly >= 0) {
      await interactionCases(context, "file://" + path.resolve(process.argv[interactionsOnly + 1]));
    } else {
      await interactionCases(context, "file://" + path.join(OUT, "demo.html"));
      await doorLampCases(context);
      await axisCases(context);
      await numberCases(context);
    }
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (interactionsOnly < 0) {
    await languageCases(
      chromiumPath,
      args,
      "file://" + path.join(OUT, "demo.html"),
      "file://" + path.join(OUT, "checks", "broken-checks.html")
    );
  }
  console.log("browser: " + passed + " passed, " + failed + " failed");
  process.exit(failed === 0 ? 0 : 1);
}

// A page with the demo's scripts and data made here: five frames a second
// apart, the given speeds and panel changes.
function madePage(name, speeds, panel, editNames) {
  const demo = fs.readFileSync(path.join(OUT, "demo.html"), "utf8");
  // The registry's names and numbers, as the host writes them.
  const names = JSON.parse(
    /<script type="application\/json" id="lx-data">([\s\S]*?)<\/script>/.exec(demo)[1]
  ).names;
  if (editNames) {
    editNames(names);
  }
  const t = speeds.map((v, i) => i * 1000);
  const zeros = t.map(() => 0);
  const data = {
    name,
    calendarSeconds: 1700000000,
    brakeNotches: 8,
    frames: {
      t,
      x: zeros,
      v: speeds,
      i: zeros,
      brake: zeros,
      power: zeros,
      rev: zeros,
      cs: zeros,
      driverBrake: zeros,
      driverPower: zeros,
      hostDoors: zeros,
    },
    panel,
    sound: [],
    calls: [],
    messages: [],
    track: null,
    names,
  };
  const html = demo.replace(
    /(<script type="application\/json" id="lx-data">)[\s\S]*?(<\/script>)/,
    (m, a, b) => a + JSON.stringify(data).replace(/</g, "\\u003c") + b
  );
  const file = path.join(OUT, "made-" + name + ".html");
  fs.writeFileSync(file, html);
  return "file://" + file;
}

// The lanes answer the pointer, the wheel, touch and the keys as people use
// them, on the demo's page: each case compares the range (or the frame
// under the cursor) after real input events with the one asked for.
async function interactionCases(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.lumoraxTimeline && window.lumoraxTimeline.openMs > 0);
  const T = (body, arg) => page.evaluate(body, arg);
  const speedLane = () =>
    T(() => {
      const r = document.querySelector("#lx-lane-speed .u-over").getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
  const valueAt = (px) =>
    T((px) => {
      const T = window.lumoraxTimeline;
      const [min, max] = T.range();
      return (
        min + ((max - min) * px) / document.querySelector("#lx-lane-speed .u-over").clientWidth
      );
    }, px);
  const near = (a, b, tolerance, what) =>
    assert.ok(
      Math.abs(a - b) <= tolerance,
      what + ": " + a + " is not " + b + " \u00b1 " + tolerance
    );
  const sameRanges = async () => {
    const ranges = await T(() => window.lumoraxTimeline.laneRanges());
    const r = await T(() => window.lumoraxTimeline.range());
    for (const l of ranges) {
      near(l[0], r[0], 1e-6, "a lane's start");
      near(l[1], r[1], 1e-6, "a lane's end");
    }
  };
  const zoomTo = async (min, max) => {
    await T(([a, b]) => window.lumoraxTimeline.zoom(a, b), [min, max]);
    await painted(page);
  };
  await check("drag on a lane zooms every lane to the dragged span", async () => {
    for (const [from, to] of [
      [0.2, 0.5],
      [0.6, 0.7],
    ]) {
      const box = await speedLane();
      const x0 = box.width * from;
      const x1 = box.width * to;
      const want = [await valueAt(x0), await valueAt(x1)];
      const y = box.top + box.height / 2;
      await page.mouse.move(box.left + x0, y);
      await page.mouse.down();
      await page.mouse.move(box.left + (x0 + x1) / 2, y, { steps: 4 });
      await page.mouse.move(box.left + x1, y, { steps: 4 });
      await page.mouse.up();
      await painted(page);
      const got = await T(() => window.lumoraxTimeline.range());
      const px = (want[1] - want[0]) / (x1 - x0);
      near(got[0], want[0], 2 * px, "start after the drag");
      near(got[1], want[1], 2 * px, "end after the drag");
      await sameRanges();
    }
  });
  await check("a sideways wheel and shift+wheel pan, the wheel zooms at the pointer", async () => {
    await zoomTo(100, 160);
    const box = await speedLane();
    await page.mouse.move(box.left + box.width / 2, box.top + box.height / 2);
    const perPx = 60 / box.width;
    for (const [what, dx, dy, shift] of [
      ["sideways wheel", 120, 0, false],
      ["sideways wheel back", -120, 0, false],
      ["shift+wheel", 0, 120, true],
    ]) {
      const before = await T(() => window.lumoraxTimeline.range());
      if (shift) {
        await page.keyboard.down("Shift");
      }
      await page.mouse.wheel(dx, dy);
      if (shift) {
        await page.keyboard.up("Shift");
      }
      await painted(page);
      const after = await T(() => window.lumoraxTimeline.range());
      near(after[1] - after[0], before[1] - before[0], 1e-6, what + ": the span");
      near(after[0] - before[0], (dx || dy) * perPx, 2 * perPx, what + ": the move");
    }
    const before = await T(() => window.lumoraxTimeline.range());
    const under = await valueAt(box.width / 2);
    await page.mouse.wheel(0, -100);
    await painted(page);
    const after = await T(() => window.lumoraxTimeline.range());
    assert.ok(after[1] - after[0] < before[1] - before[0], "the wheel up zooms in");
    near(await valueAt(box.width / 2), under, (60 / box.width) * 2, "the value under the pointer");
    await sameRanges();
  });
  await check("touch: one finger pans, two fingers pinch", async () => {
    await zoomTo(100, 160);
    const box = await speedLane();
    const cdp = await context.newCDPSession(page);
    const y = box.top + box.height / 2;
    const touch = (type, xs) =>
      cdp.send("Input.dispatchTouchEvent", {
        type,
        touchPoints: xs.map((x, id) => ({ x: box.left + x, y, id })),
      });
    const perPx = 60 / box.width;
    await touch("touchStart", [500]);
    await touch("touchMove", [400]);
    await touch("touchMove", [300]);
    await touch("touchEnd", []);
    await painted(page);
    let r = await T(() => window.lumoraxTimeline.range());
    near(r[0], 100 + 200 * perPx, 2 * perPx, "one finger 200 px left: the start");
    near(r[1] - r[0], 60, 1e-6, "one finger: the span");
    const v = [await valueAt(400), await valueAt(600)];
    await touch("touchStart", [400, 600]);
    await touch("touchMove", [350, 650]);
    await touch("touchMove", [300, 700]);
    await touch("touchEnd", []);
    await painted(page);
    r = await T(() => window.lumoraxTimeline.range());
    near(r[1] - r[0], 30, 0.5, "the pinch to twice the width: the span");
    near(await valueAt(300), v[0], 2 * perPx, "the value under the first finger");
    near(await valueAt(700), v[1], 2 * perPx, "the value under the second finger");
    await sameRanges();
    await cdp.detach();
  });
  await check("arrow keys move the cursor a frame, with shift a second", async () => {
    await page.locator("#lx-summary").click();
    const start = 6000;
    await pointAt(page, start);
    await page.mouse.move(0, 0);
    const t = (f) => T((f) => window.lumoraxTimeline.xOf(f), f);
    const frame = () => T(() => window.lumoraxTimeline.shownFrame());
    await page.keyboard.press("ArrowRight");
    assert.equal(await frame(), start + 1);
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    assert.equal(await frame(), start - 1);
    await page.keyboard.press("Shift+ArrowRight");
    const after = await frame();
    assert.ok((await t(after)) - (await t(start - 1)) >= 1, "a second on at least");
    assert.ok((await t(after - 1)) - (await t(start - 1)) < 1, "the first frame a second on");
    // Far out of view: the view follows the cursor.
    await zoomTo(0, 5);
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press("Shift+ArrowRight");
    }
    const f = await frame();
    const spoken = await T(() => document.getElementById("lx-spoken").textContent);
    assert.match(spoken, /km\/h, step /, "the live region says where the cursor went");
    const r = await T(() => window.lumoraxTimeline.range());
    const x = await t(f);
    assert.ok(x >= r[0] && x <= r[1], "the cursor's frame in view: " + x + " in " + r);
  });
  assert.deepEqual(errors, []);
  await page.close();
}

// The pages keep no numbers of their own: a registry with other alarm
// speeds and another indicator slot is drawn as that registry says.
async function numberCases(context) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await check("alarm speeds and slots come from the page's registry data", async () => {
    const moved = 166; // an indicator slot the registry does not use
    await page.goto(
      madePage("numbers", [0, 10, 10, 0, 0], [0, moved, 3, 0, 165, 6], (names) => {
        names.numbers.alarm.speedsKmh = [23, 37, 53, 73, 113];
        names.numbers.panel["refresh::kPanelStepIndicator"] = [[moved, moved]];
      })
    );
    const shown = await pointAt(page, 1);
    assert.equal(shown.read.step, "2");
    assert.equal(shown.read.alarmSpeed, "37");
    const indicator = shown.cab.find((e) => e.array === "panel" && e.slot === moved);
    assert.ok(indicator, "the cab view shows the indicator at the registry's slot");
    assert.match(indicator.text, /step 2 \(37 km\/h\)/);
    const lamp = shown.cab.find((e) => e.array === "panel" && e.slot === 132);
    assert.match(lamp.text, /2 \(37\)/);
    assert.deepEqual(errors, []);
  });
  await check("a page whose data has no registry numbers says so", async () => {
    errors.length = 0;
    await page.goto(madePage("no-numbers", [0, 0, 0, 0, 0], [], (names) => delete names.numbers));
    await page.waitForTimeout(200);
    assert.ok(
      errors.some((e) => /numbers/.test(e)),
      "errors: " + errors.join("; ")
    );
  });
  await page.close();
}

// The value scales cover every series they draw, whatever the speeds.
async function axisCases(context) {
  const cases = [
    {
      name: "alarm speed of step 5 above a standing train",
      speed: 0,
      indicator: 6,
    },
    { name: "train above every alarm speed", speed: 250, indicator: 2 },
    { name: "reversing train", speed: -15, indicator: 4 },
    { name: "speed not a number", speed: null, indicator: 3 },
    { name: "blank step display", speed: 0, indicator: 0 },
  ];
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  for (const c of cases) {
    await check("value axes: " + c.name, async () => {
      await page.goto(
        madePage("axes", [0, c.speed, c.speed, 0, 0], [0, 165, 1, 1, 165, c.indicator])
      );
      await page.waitForFunction(() => window.lumoraxTimeline && window.lumoraxTimeline.openMs > 0);
      const lanes = await page.evaluate(() => window.lumoraxTimeline.laneValues());
      const outside = lanes.filter((l) => l.lo !== Infinity && (l.lo < l.min || l.hi > l.max));
      assert.deepEqual(outside, [], "values outside their lane's scale");
      assert.deepEqual(errors, []);
    });
  }
  await page.close();
}

// Which slots put the doors lane's sides open, on pages whose data is made
// here: a slot written at frame 1 and cleared at frame 3.
async function doorLampCases(context) {
  const cases = [
    {
      name: "first lamp of side 0",
      slot: 188,
      value: 1,
      open: ["side 0 doors open"],
    },
    {
      name: "last lamp of side 0 with 6 cars",
      slot: 193,
      value: 1,
      open: ["side 0 doors open"],
    },
    {
      name: "first lamp of side 1",
      slot: 194,
      value: 1,
      open: ["side 1 doors open"],
    },
    {
      name: "last lamp of side 1 with 8 cars",
      slot: 201,
      value: 1,
      open: ["side 1 doors open"],
    },
    {
      name: "car status 2 in the shared slot 188",
      slot: 188,
      value: 2,
      open: [],
    },
    { name: "slot below the lamps", slot: 187, value: 1, open: [] },
    { name: "slot above the lamps", slot: 202, value: 1, open: [] },
  ];
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  for (const c of cases) {
    await check("doors lane: " + c.name, async () => {
      await page.goto(
        madePage("doors", [0, 0, 0, 0, 0], [0, 165, 6, 0, 180, 6, 1, c.slot, c.value, 3, c.slot, 0])
      );
      const states = [];
      for (const f of [0, 1, 2, 3]) {
        const shown = await pointAt(page, f);
        states.push(shown.read.states);
      }
      const opened = c.open.length ? c.open.join(", ") : "\u2013";
      assert.deepEqual(states, ["\u2013", opened, opened, "\u2013"]);
      assert.deepEqual(errors, []);
    });
  }
  await page.close();
}

// The registry's Japanese names of one table of the page's data, spread out
// from their runs ("131-135") as the page spreads them.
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

// The car statuses the cab view draws, each with the registry's meaning of
// its value in the page's data (`values`: the names' panelValues in one
// language), found by the status use's run of slots; 5 and more read as 5.
function carStatusLabels(statuses, values) {
  const runs = spreadRuns((values || {})["formation::kPanelCarStatusFirst"]);
  return statuses.map((s) => ({
    slot: s.slot,
    value: s.value,
    meaning: (runs[s.slot] || {})[Math.min(s.value, 5)],
    title: s.title,
  }));
}

// Every drawn car status whose value the registry names is labelled with
// that meaning (its tooltip ends with it), and the demo draws some.
function expectCarStatusMeanings(labels, colon) {
  const named = labels.filter((l) => l.meaning);
  assert.ok(named.length > 0, "the demo draws named car statuses: " + JSON.stringify(labels));
  for (const l of named) {
    assert.ok(l.title.endsWith(" = " + l.value + colon + l.meaning), l.slot + ": " + l.title);
  }
}

// The demo's page in a browser whose preferred language is Japanese: it
// opens in Japanese, the cab view and the marks name slots, beacons and the
// car statuses' values as the registry's Japanese gives them, axe-core finds nothing serious, and
// the language button, reached with Tab and pressed with Enter, brings
// English back at once, on the same frame. The broken checks' marks name
// their properties in Japanese.
async function languageCases(chromiumPath, args, url, checksUrl) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumorax-chromium-ja-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    args: [...args, "--lang=ja"],
    locale: "ja-JP",
    viewport: WIDE,
    headless: true,
  });
  const demo = fs.readFileSync(url.slice("file://".length), "utf8");
  const names = JSON.parse(
    /<script type="application\/json" id="lx-data">([\s\S]*?)<\/script>/.exec(demo)[1]
  ).names;
  const ja = names.ja || {};
  const texts = () =>
    page.evaluate(() => ({
      lang: document.documentElement.lang,
      zoomIn: document.getElementById("lx-zoom-in").textContent,
      lanes: [...document.querySelectorAll(".lx-lane-title")].map((e) => e.textContent),
      cab: document.getElementById("lx-cab").textContent,
      cabHead: document.getElementById("lx-cab-head").textContent,
      lamps: [...document.querySelectorAll("#lx-cab .lxc-lamp")].map((e) => ({
        slot: e.getAttribute("data-slot"),
        label: e.getAttribute("aria-label"),
      })),
      statuses: [...document.querySelectorAll("#lx-cab [data-status]")].map((e) => ({
        slot: Number(e.getAttribute("data-slot")),
        value: Number(e.getAttribute("data-value")),
        title: e.title,
      })),
      beacons: [...document.querySelectorAll('.lx-mark[data-kind="beacon"] .lx-label')].map(
        (e) => e.title
      ),
      frame: window.lumoraxTimeline.shownFrame(),
      focused: document.activeElement && document.activeElement.id,
    }));
  const errors = [];
  let page = null;
  try {
    page = await context.newPage();
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    await page.goto(url);
    await page.waitForFunction(() => window.lumoraxTimeline && window.lumoraxTimeline.openMs > 0);
    await check(
      "demo in Japanese: opens in Japanese with the registry's Japanese names",
      async () => {
        const t = await texts();
        assert.equal(t.lang, "ja");
        assert.equal(t.zoomIn, "拡大");
        assert.ok(t.cabHead.includes("運転台"), t.cabHead);
        assert.ok(t.lanes[0].startsWith("線路"), t.lanes.join(" | "));
        const panel = spreadRuns(ja.panel);
        const alarm = t.lamps.find((l) => l.slot === "122");
        assert.ok(panel[122], "the data carries the registry's Japanese of panel 122");
        assert.equal(alarm && alarm.label, panel[122] + "：消灯");
        assert.ok(t.cab.includes(ja.displays[4]), "the speed-step lamps' display name: " + t.cab);
        expectCarStatusMeanings(carStatusLabels(t.statuses, ja.panelValues), "：");
        const beacons = spreadRuns(ja.beacons);
        assert.ok(t.beacons.length > 0, "the demo passes beacons");
        for (const tip of t.beacons) {
          const type = Number(/^地上子 (\d+)/.exec(tip)[1]);
          assert.ok(tip.startsWith("地上子 " + type + " " + beacons[type] + "\n"), tip);
        }
        assert.deepEqual(errors, []);
      }
    );
    await check("demo in Japanese: no serious accessibility finding (axe-core)", () =>
      expectNoSeriousAxeFinding(page)
    );
    await check(
      "demo in Japanese: the language button, by the keyboard, switches to English at once",
      async () => {
        await page.keyboard.press("ArrowRight"); // the cursor on frame 1
        let focused = "";
        for (let i = 0; i < 10 && focused !== "lx-lang"; i++) {
          await page.keyboard.press("Tab");
          focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
        }
        assert.equal(focused, "lx-lang", "Tab reaches the language button");
        const before = await texts();
        await page.keyboard.press("Enter");
        const t = await texts();
        assert.equal(t.lang, "en");
        assert.equal(t.zoomIn, "zoom in");
        assert.ok(t.cabHead.startsWith("Cab after the frame"), t.cabHead);
        const alarm = t.lamps.find((l) => l.slot === "122");
        assert.equal(alarm && alarm.label, names.panel[122] + ": dark");
        expectCarStatusMeanings(carStatusLabels(t.statuses, names.panelValues), ": ");
        assert.ok(
          t.beacons.every((tip) => /^beacon \d+/.test(tip)),
          t.beacons[0]
        );
        assert.equal(t.frame, before.frame, "the same frame after the switch");
        assert.equal(t.focused, "lx-lang", "the focus stays on the button");
        assert.deepEqual(errors, []);
      }
    );
    await check(
      "broken checks in Japanese: the marks name their properties in Japanese",
      async () => {
        await page.goto(checksUrl);
        await page.waitForFunction(
          () => window.lumoraxTimeline && window.lumoraxTimeline.openMs > 0
        );
        const tips = await page.$$eval('.lx-mark[data-kind="check"] .lx-label', (l) =>
          l.map((e) => e.title)
        );
        const held = tips.filter((t) =>
          t.startsWith("検査不合格：停止信号の手前で停止 (stop-signal-held)：")
        );
        assert.equal(held.length, 1, tips.join(" | "));
        assert.ok(held[0].includes("passed the stop signal at 500 m"), held[0]);
        assert.deepEqual(errors, []);
      }
    );
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  console.log("browser: " + passed + " passed, " + (failed + 1) + " failed");
  process.exit(1);
});
