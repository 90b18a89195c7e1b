// The live cab page in the system Chromium: opened from disk, the demo route
// driven with key presses (reverser, brake, power, the acknowledgement key
// B1), the cab view's elements checked against the session's trace, the
// session replayed on the native 64-bit host to the same trace, and the
// page's frame rate over a minute of driving measured and reported.
// Fails on any console error, page error or request that leaves the file.
//
//   node live-cab.test.mjs --page dist/web/lumorax-cab.html --out DIR
//       [--native-host build/native64/lumorax_host --native-plugin dist/linux64/lumorax64.so]
//       [--fps-seconds 60]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const kCalendarSeconds = 1700000000;
const kBrakeNotches = 8; // the demo route's vehicle
const kAlarmLamp = 122;
const kAcknowledgeLamp = 125;
const kStepIndicator = 165; // step + 1
const kAlarmSpeedKmh = [0, 21, 31, 51, 71, 111]; // by step
const kAcknowledgedLimitKmh = 31;
const kStopSignalM = 2700; // the demo route's signal at stop
const kDriveTimeoutMs = 150000;

function args(argv) {
  const a = { fpsSeconds: 60 };
  for (let i = 0; i < argv.length; i += 2) {
    const k = argv[i].replace(/^--/, "").replace(/-(.)/g, (_, c) => c.toUpperCase());
    a[k] = argv[i + 1];
  }
  a.fpsSeconds = Number(a.fpsSeconds);
  return a;
}

function chromiumOnPath() {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) {
        return p;
      }
    }
  }
  return null;
}

// Panel and sound values after the trace's last frame, carried from 0 as the
// host's arrays start; the trace lists only what each frame changed.
function slotsAfter(trace) {
  const values = { panel: new Array(256).fill(0), sound: new Array(256).fill(0) };
  for (const line of trace.split("\n")) {
    if (!line.startsWith("t=")) {
      continue;
    }
    for (const part of line.split(" | ")) {
      const m = /^(panel|sound):(.*)$/.exec(part);
      if (!m) {
        continue;
      }
      for (const pair of m[2].trim().split(/\s+/)) {
        const [slot, value] = pair.split("=").map(Number);
        values[m[1]][slot] = value;
      }
    }
  }
  return values;
}

const failures = [];
function check(ok, what) {
  if (!ok) {
    failures.push(what);
  }
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
}

async function main() {
  const a = args(process.argv.slice(2));
  const exe = chromiumOnPath();
  if (!exe) {
    console.log("no chromium on PATH: skipped");
    return 0;
  }
  fs.mkdirSync(a.out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumorax-cab-"));
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: exe,
    headless: true,
    chromiumSandbox: !root, // --no-sandbox only when running as root
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
    viewport: { width: 1280, height: 1000 },
  });
  const problems = [];
  const page = context.pages()[0] || (await context.newPage());
  page.on("console", (m) => {
    if (m.type() === "error") {
      problems.push("console error: " + m.text());
    }
  });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  const pageUrl = pathToFileURL(path.resolve(a.page)).href;
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith(pageUrl.split("?")[0]) || url.startsWith("data:")) {
      return route.continue();
    }
    problems.push("request outside the page: " + url);
    return route.abort();
  });

  try {
    await page.goto(pageUrl + "?time=" + kCalendarSeconds);
    await page.evaluate(() => window.lumoraxCab.ready);
    check((await page.evaluate(() => window.lumoraxCab.state())) !== null, "the demo route opens");
    const names = await page.$$eval("#keymap tr[id^=key-] td:nth-child(2)", (c) =>
      c.map((x) => x.textContent)
    );
    check(
      names.join(" ") === "S A1 A2 B1 B2 C1 C2 D E F G H I J K L",
      "the key map names keys 0 to 15"
    );

    const slot = (array, n) =>
      page.$eval(`#cab [data-array=${array}][data-slot="${n}"]`, (e) => Number(e.dataset.value));
    // The desk and the alarm lamp as one drawing of the page shows them: read
    // apart, a frame drawn between the two reads pairs the handles of the
    // frame before the alarm with the alarm.
    const desk = () =>
      page.evaluate((alarmSlot) => {
        const s = window.lumoraxCab.state();
        const h = document.getElementById("handles").dataset;
        const lamp = document.querySelector(`#cab [data-array=panel][data-slot="${alarmSlot}"]`);
        return {
          alarm: lamp !== null && Number(lamp.dataset.value) !== 0,
          time: s[0],
          location: s[1],
          speed: s[2],
          brake: Number(h.brake),
          power: Number(h.power),
          driverPower: s[9],
        };
      }, kAlarmLamp);
    const key = (k, times = 1) =>
      (async () => {
        for (let i = 0; i < times; ++i) {
          await page.keyboard.press(k);
        }
      })();

    await page.selectOption("#warp", "8");
    await page.evaluate(() => document.activeElement.blur());
    await key("ArrowUp"); // reverser forward
    await key("KeyM"); // brake released
    await key("Enter"); // horn
    await key("Shift+Enter"); // second horn

    // Drive on under the permitted speed of the step shown, until the first
    // alarm; stand, acknowledge with B1 (Home) where the alarm waits for it,
    // and go on past the signal at stop at acknowledged speed.
    let sawAlarm = false;
    let acknowledged = false;
    const begun = Date.now();
    for (;;) {
      const d = await desk();
      if (d.location > kStopSignalM + 20 || Date.now() - begun > kDriveTimeoutMs) {
        break;
      }
      if (d.alarm) {
        if (!sawAlarm) {
          sawAlarm = true;
          await page.screenshot({ path: path.join(a.out, "alarm.png"), fullPage: true });
          check(
            d.brake >= kBrakeNotches && d.power === 0,
            `alarm lamp lit: the plug-in returns full service brake and no power (brake ${d.brake}, power ${d.power})`
          );
        }
        if (d.driverPower > 0) {
          await key("KeyZ", d.driverPower);
        }
        if (d.speed === 0) {
          await page.waitForTimeout(300);
          await key("Home");
          await page.waitForTimeout(400);
          const ack = await slot("panel", kAcknowledgeLamp);
          const still = await slot("panel", kAlarmLamp);
          if (ack !== 0) {
            acknowledged = true;
            await page.screenshot({ path: path.join(a.out, "acknowledged.png"), fullPage: true });
            check(still === 0, "B1 at a stand: acknowledgement lamp on, alarm lamp off");
          }
        }
        await page.waitForTimeout(100);
        continue;
      }
      const shown = await slot("panel", kStepIndicator);
      const step = shown - 1;
      const ackOn = (await slot("panel", kAcknowledgeLamp)) !== 0;
      const limit = ackOn
        ? kAcknowledgedLimitKmh
        : step > 0
          ? kAlarmSpeedKmh[step]
          : kAlarmSpeedKmh[1];
      const target = limit - 8;
      if (d.speed < target - 4 && d.driverPower < 3) {
        await key("KeyA");
      } else if (d.speed > target && d.driverPower > 0) {
        await key("KeyZ", d.driverPower);
      }
      await page.waitForTimeout(100);
    }
    const end = await desk();
    check(sawAlarm, "the drive raised the overspeed alarm");
    check(acknowledged, "the alarm was acknowledged with B1 at a stand");
    check(
      end.location > kStopSignalM,
      `the train passed the signal at stop (at ${end.location.toFixed(1)} m)`
    );

    await key("Slash"); // emergency brake
    await page.waitForTimeout(300);
    const emergency = await desk();

    // The cab view after the last frame against the trace of the session.
    await page.evaluate(() => window.lumoraxCab.finish());
    await page.screenshot({ path: path.join(a.out, "finished.png"), fullPage: true });
    const trace = await page.evaluate(() => window.lumoraxCab.trace());
    const replay = await page.evaluate(() => window.lumoraxCab.replayScenario());
    fs.writeFileSync(path.join(a.out, "demo.trace"), trace);
    const calls = [
      "SetReverser(1)",
      "SetBrake(0)",
      "HornBlow(0)",
      "HornBlow(1)",
      "KeyDown(3)",
      "KeyUp(3)",
      `SetBrake(${kBrakeNotches + 1})`,
    ];
    const missing = calls.filter((c) => !trace.includes(c));
    check(
      missing.length === 0,
      `the keys reached the plug-in as host calls${missing.length ? "; missing: " + missing.join(", ") : ""}`
    );
    check(
      emergency.brake === kBrakeNotches + 1,
      `the emergency key: the plug-in returns brake ${emergency.brake}`
    );
    fs.mkdirSync(path.join(a.out, "replay"), { recursive: true });
    const replayPath = path.join(a.out, "replay", "demo.scn");
    fs.writeFileSync(replayPath, replay);
    const expected = slotsAfter(trace);
    const drawn = await page.$$eval("#cab [data-array][data-slot]", (els) =>
      els.map((e) => [e.dataset.array, Number(e.dataset.slot), Number(e.dataset.value)])
    );
    const wrong = drawn.filter(([arr, s, v]) => expected[arr][s] !== v);
    check(
      drawn.length > 0 && wrong.length === 0,
      `the cab view's ${drawn.length} slot elements show the trace's last values` +
        (wrong.length
          ? `; differ: ${wrong
              .slice(0, 8)
              .map((w) => `${w[0]} ${w[1]}=${w[2]} (trace ${expected[w[0]][w[1]]})`)
              .join(", ")}`
          : "")
    );

    if (a.nativeHost && fs.existsSync(a.nativeHost) && fs.existsSync(a.nativePlugin)) {
      const dir = path.join(a.out, "replay");
      let native = "";
      try {
        execFileSync(
          a.nativeHost,
          ["--plugin", a.nativePlugin, "--quiet", "--out", dir, replayPath],
          { stdio: ["ignore", "pipe", "pipe"] }
        );
        native = fs.readFileSync(path.join(dir, "demo.trace"), "utf8");
      } catch (e) {
        console.log(`the native host failed on ${replayPath}: ${e.stderr || e.message}`);
      }
      const lines = trace.split("\n").filter((l) => l.startsWith("t=")).length;
      check(
        native === trace,
        `the session replayed on the native 64-bit host gives the page's trace (${lines} frames)`
      );
    } else {
      console.log("no native 64-bit host: the replay of the session is not compared");
    }

    // A minute of driving at the real time, for the frame rate.
    // An author's scenario: its reader's errors in the page, file and line;
    // a message box of the plug-in as a dialog that holds the drive until OK.
    await page.evaluate(() => window.lumoraxCab.open("bad.scn", "vehicle cars=6\nLoad\nbogus 1\n"));
    const error = await page.$eval("#error", (e) => (e.offsetParent !== null ? e.textContent : ""));
    check(error.startsWith("bad.scn:3: "), `a malformed scenario shows its error: "${error}"`);
    const beaconRoute = [
      "vehicle brakeNotches=8 cars=6",
      "signal 0 5",
      "beacon 3 115",
      "Load",
      "SetVehicleSpec",
      "Initialize 0",
      "SetBrake 0",
      "SetReverser 1",
      "drive limit=60000",
      "",
    ].join("\n");
    await page.evaluate((t) => window.lumoraxCab.open("beacon.scn", t), beaconRoute);
    await key("KeyA", 2);
    await page.waitForSelector("dialog#message[open]", { timeout: 30000 });
    const caption = await page.$eval("dialog#message .caption", (e) => e.textContent);
    const text = await page.$eval("dialog#message .text", (e) => e.textContent);
    check(
      caption === "\u30a8\u30e9\u30fc\u30e1\u30c3\u30bb\u30fc\u30b8" &&
        text ===
          "\u672a\u5b9f\u88c5\u306e\u6a5f\u80fd\u3092\u4f7f\u7528\u3057\u3088\u3046\u3068\u3057\u307e\u3057\u305f",
      `an unimplemented beacon type shows the plug-in's message box: "${caption}: ${text}"`
    );
    await page.screenshot({ path: path.join(a.out, "message.png"), fullPage: true });
    const held = (await desk()).time;
    await page.waitForTimeout(400);
    const stillHeld = (await desk()).time;
    await page.click("dialog#message button");
    await page.waitForTimeout(400);
    const after = (await desk()).time;
    check(
      stillHeld === held && after > held,
      `the drive waits while the message is shown (t=${held}, ${stillHeld}) and goes on after OK (t=${after})`
    );
    // The same message from a host call of the script before the drive.
    const early = beaconRoute.replace(
      "Initialize 0",
      "Initialize 0\nSetBeaconData type=124 optional=5"
    );
    await page.evaluate((t) => window.lumoraxCab.open("early.scn", t), early);
    await page.waitForSelector("dialog#message[open]", { timeout: 30000 });
    const earlyText = await page.$eval("dialog#message .text", (e) => e.textContent);
    check(
      earlyText === text && (await desk()).time === 0,
      `a message of the calls before the drive is shown before the first frame: "${earlyText}"`
    );
    await page.click("dialog#message button");
    // The host's doors at a station stop: open while the train stands at
    // the mark, closed after the dwell, as the scenario host does them.
    const stationRoute = [
      "vehicle brakeNotches=8 cars=6",
      "station 2 dwell=3000",
      "Load",
      "SetVehicleSpec",
      "Initialize 0",
      "drive limit=60000",
      "",
    ].join("\n");
    await page.evaluate((t) => window.lumoraxCab.open("station.scn", t), stationRoute);
    const doorsOpen = () => page.$eval("#doors", (e) => e.dataset.open === "1");
    // A few seconds of driving and the dwell: on a two-core machine busy with
    // builds beside the test they took more than 10 s.
    await page.waitForFunction(() => document.getElementById("doors").dataset.open === "1", null, {
      timeout: 30000,
    });
    await page.waitForFunction(() => document.getElementById("doors").dataset.open === "0", null, {
      timeout: 30000,
    });
    const callTime = (trace, call) => {
      const line = trace.split("\n").find((l) => l.startsWith("t=") && l.includes(call));
      return line ? Number(/^t=(\d+)/.exec(line)[1]) : -1;
    };
    const stationTrace = await page.evaluate(() => window.lumoraxCab.trace());
    const openedAt = callTime(stationTrace, "DoorOpen()");
    const closedAt = callTime(stationTrace, "DoorClose()");
    check(
      !(await doorsOpen()) && openedAt === 0 && closedAt === 3000,
      `doors open at the station stop and close after the 3000 ms dwell (DoorOpen before t=${openedAt}, DoorClose before t=${closedAt})`
    );

    await page.click("#demo");
    await page.evaluate(() => window.lumoraxCab.ready);

    // Paused, a restart runs no frame until a step asks for one.
    await key("KeyP");
    await page.click("#restart");
    await page.evaluate(() => window.lumoraxCab.ready);
    const frameTimes = [];
    for (let i = 0; i < 3; ++i) {
      frameTimes.push(await page.evaluate(() => window.lumoraxCab.stats().frames));
      await key("KeyN");
    }
    const time = (await desk()).time;
    check(
      frameTimes.join(",") === "0,1,2" && time === 33,
      `paused after a restart: frames ${frameTimes.join(",")} step by step, at t=${time} ms after three`
    );
    await key("KeyP");
    await page.selectOption("#warp", "1");
    await page.evaluate(() => document.activeElement.blur());
    await key("ArrowUp");
    await key("KeyM");
    await key("KeyA", 2);
    await page.waitForTimeout(a.fpsSeconds * 1000);
    const stats = await page.evaluate(() => {
      const s = window.lumoraxCab.stats();
      return { frames: s.frames, draws: s.draws, intervals: s.intervals, work: s.work };
    });
    const total = stats.intervals.reduce((x, y) => x + y, 0);
    const late = stats.intervals.filter((x) => x > (1000 / 60) * 1.5).length;
    const sorted = [...stats.work].sort((x, y) => x - y);
    const report = {
      seconds: +(total / 1000).toFixed(1),
      pageFramesPerSecond: +(stats.intervals.length / (total / 1000)).toFixed(2),
      intervalsOver25ms: late,
      intervals: stats.intervals.length,
      pluginFrames: stats.frames,
      workMsMean: +(sorted.reduce((x, y) => x + y, 0) / sorted.length).toFixed(3),
      workMsP99: +sorted[Math.floor(sorted.length * 0.99)].toFixed(3),
      workMsMax: +sorted[sorted.length - 1].toFixed(3),
    };
    fs.writeFileSync(path.join(a.out, "frame-rate.json"), JSON.stringify(report, null, 2) + "\n");
    console.log("frame rate over the drive (reported, not checked): " + JSON.stringify(report));
    check(stats.frames > 0, "the page ran plug-in frames during the minute");
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const p of problems) {
    check(false, p);
  }
  check(problems.length === 0, "no console error, page error or outside request");
  console.log(
    failures.length === 0 ? "live cab: all checks passed" : `live cab: ${failures.length} failed`
  );
  return failures.length === 0 ? 0 : 1;
}

process.exitCode = await main();
