// The live cab page: the scenario host's drive mode, inside the page, with
// the driver at the keyboard. The module (createLumorax) holds the plug-in
// and the live cab; this script feeds it the page's time and keys, and draws
// the cab view, the driver's desk and the cab log after every frame.
//
// Frames run on the drive clock of the scenario (its model line's frames per
// second): each animation frame of the page runs as many plug-in frames as
// the real time elapsed since the last one, times the time warp, asks for.
// Restart and a new route make a fresh module instance, since a plug-in
// starts from fresh state only when it is loaded afresh.
//
// The page speaks English or Japanese: Japanese when the browser's preferred
// language is Japanese, else English; the language button switches at once,
// the drive going on. The cab's names are the registry's in the language
// shown (the module's names and their names.ja); the page's own texts are
// the table TEXT below, and cab.html's elements name their text in it
// (data-t: the text, data-t-label: aria-label, data-t-title: title).
(function () {
  "use strict";

  var TEXT = {
    en: {
      title: "Lumorax live cab",
      route: "route:",
      demo: "Demo route",
      open: "Open scenario\u2026",
      restart: "Restart",
      pause: "Pause",
      goOn: "Go on",
      step: "Step frame",
      stepTitle: "N: one frame while paused",
      warp: "time warp",
      mute: "mute",
      language: "日本語",
      languageLabel: "日本語で表示する (Japanese)",
      other: "ja",
      guide: "First drive",
      hideGuide: "Hide this guide",
      desk: "Driver's desk",
      routeAhead: "route ahead",
      controls: "on-screen controls",
      cab: "Cab",
      log: "Cab log",
      hostLines: "host lines",
      notchLines: "notch lines",
      logLabel: "cab log",
      keys: "Keys",
      deskKeys: {
        KeyA: "power notch up",
        KeyZ: "power notch down",
        Period: "brake notch up",
        Comma: "brake notch down",
        Slash: "emergency brake",
        KeyM: "brake released",
        ArrowUp: "reverser forward",
        ArrowDown: "reverser back",
        Enter: "horn (Shift: second horn)",
        KeyP: "pause / go on",
        KeyN: "one frame (paused)",
        KeyR: "restart",
      },
      message: "message: ",
      doorsOpen: "doors open",
      doorsClosed: "doors closed",
      finished: "finished",
      paused: "paused",
      running: "running",
      frames: " frames",
      handles: ["", "driver", "plug-in", "power", "brake", "reverser"],
      speedometer: function (kmh, allowed) {
        return (
          "speedometer: " + kmh + " km/h" + (allowed > 0 ? ", allowed " + allowed + " km/h" : "")
        );
      },
      alarmOn: "overspeed alarm: the plug-in brakes the train",
      alarmOff: "overspeed alarm released",
      acknowledgedOn: "alarm acknowledged",
      acknowledgedOff: "acknowledgement ended",
      emergencyOn: "emergency brake",
      emergencyOff: "emergency brake released",
      noDrive: "no drive: the scenario has an error",
      nextSignal: function (at, aspect, dist) {
        return (
          "next signal: " + (at === null ? "none" : at + " m, aspect " + aspect + ", in " + dist)
        );
      },
      nextBeacon: function (name, at, dist) {
        return "next beacon: " + (at === null ? "none" : name + " at " + at + " m, in " + dist);
      },
      nextStation: function (at, tolerance, dist) {
        return (
          "next station: " +
          (at === null ? "none" : at + " m \u00b1 " + tolerance + " m, in " + dist)
        );
      },
      allowed: "allowed: ",
      stopStep: "stop (step 0)",
      acknowledged: " (acknowledged)",
      doorLampsLit: function (side, lit, cars) {
        return "side " + side + ": " + lit + " of " + cars + " door lamps lit";
      },
      doorLampsSide: function (side) {
        return "door lamps side " + side;
      },
      guideSteps: function (ack, limitKmh) {
        return [
          "Reverser forward: \u2191.",
          "Release the brake: M (or , a notch at a time).",
          "Power: A a notch up, Z a notch down; keep below the allowed speed on the speedometer.",
          "The overspeed alarm (lamp and sound) means the plug-in brakes the train until it is below the alarm speed of the step in force; the handles come back to you afterwards.",
          "Held at a stop signal: once the train stands, press " +
            (ack || "the acknowledgement key") +
            " to acknowledge, then drive on at up to " +
            limitKmh +
            " km/h.",
          "P pauses, R restarts; the keys table lists the rest.",
        ];
      },
      powerDown: "power \u2212",
      powerUp: "power +",
      brakeDown: "brake \u2212",
      brakeUp: "brake +",
      emergency: "emergency brake",
      reverserForward: "reverser forward",
      reverserBack: "reverser back",
      key: "key ",
      colon: ": ",
      keyTable: ["key", "name", "keyboard"],
      deskRow: "driver's desk",
    },
    ja: {
      title: "Lumorax ライブ運転台",
      route: "路線：",
      demo: "デモ路線",
      open: "シナリオを開く\u2026",
      restart: "最初から",
      pause: "一時停止",
      goOn: "再開",
      step: "1 フレーム進める",
      stepTitle: "N：一時停止中に 1 フレーム進める",
      warp: "時間倍率",
      mute: "消音",
      language: "English",
      languageLabel: "Show in English (英語で表示する)",
      other: "en",
      guide: "はじめての運転",
      hideGuide: "この案内を閉じる",
      desk: "運転台",
      routeAhead: "この先の線路",
      controls: "画面上の操作ボタン",
      cab: "運転台の表示",
      log: "運転台ログ",
      hostLines: "ホストの行",
      notchLines: "ノッチの行",
      logLabel: "運転台ログ",
      keys: "キー",
      deskKeys: {
        KeyA: "力行ノッチを上げる",
        KeyZ: "力行ノッチを下げる",
        Period: "ブレーキノッチを上げる",
        Comma: "ブレーキノッチを下げる",
        Slash: "非常ブレーキ",
        KeyM: "ブレーキ緩解",
        ArrowUp: "レバーサー前進",
        ArrowDown: "レバーサー後進",
        Enter: "警笛（Shift：第 2 警笛）",
        KeyP: "一時停止／再開",
        KeyN: "1 フレーム進める（一時停止中）",
        KeyR: "最初から",
      },
      message: "メッセージ：",
      doorsOpen: "戸開",
      doorsClosed: "戸閉",
      finished: "終了",
      paused: "一時停止中",
      running: "運転中",
      frames: " フレーム",
      handles: ["", "運転士", "プラグイン", "力行", "ブレーキ", "レバーサー"],
      speedometer: function (kmh, allowed) {
        return "速度計：" + kmh + " km/h" + (allowed > 0 ? "、許容速度 " + allowed + " km/h" : "");
      },
      alarmOn: "速度超過警報：プラグインがブレーキをかけています",
      alarmOff: "速度超過警報が解除されました",
      acknowledgedOn: "警報を確認しました",
      acknowledgedOff: "確認扱いが終わりました",
      emergencyOn: "非常ブレーキ",
      emergencyOff: "非常ブレーキが緩解されました",
      noDrive: "運転なし：シナリオに誤りがあります",
      nextSignal: function (at, aspect, dist) {
        return "次の信号：" + (at === null ? "なし" : at + " m、現示 " + aspect + "、あと " + dist);
      },
      nextBeacon: function (name, at, dist) {
        return "次の地上子：" + (at === null ? "なし" : name + "（" + at + " m）、あと " + dist);
      },
      nextStation: function (at, tolerance, dist) {
        return (
          "次の停車駅：" +
          (at === null ? "なし" : at + " m \u00b1 " + tolerance + " m、あと " + dist)
        );
      },
      allowed: "許容速度：",
      stopStep: "停止（速度段 0）",
      acknowledged: "（確認扱い）",
      doorLampsLit: function (side, lit, cars) {
        return side + " 側：車側灯 " + cars + " 灯中 " + lit + " 灯点灯";
      },
      doorLampsSide: function (side) {
        return "車側灯 " + side + " 側";
      },
      guideSteps: function (ack, limitKmh) {
        return [
          "レバーサーを前進に：\u2191。",
          "ブレーキを緩める：M（または , で 1 ノッチずつ）。",
          "力行：A で 1 ノッチ上げ、Z で 1 ノッチ下げ。速度計の許容速度を超えないように運転します。",
          "速度超過警報（表示灯と警報音）が出ると、有効な速度段の警報速度を下回るまでプラグインがブレーキをかけます。その後、ハンドル操作は運転士に戻ります。",
          "停止信号で止められたとき：列車が停止してから " +
            (ack || "確認キー") +
            " を押して確認扱いをし、" +
            limitKmh +
            " km/h 以下で運転を続けます。",
          "P で一時停止、R で最初から。そのほかのキーはキーの表にあります。",
        ];
      },
      powerDown: "力行 \u2212",
      powerUp: "力行 +",
      brakeDown: "ブレーキ \u2212",
      brakeUp: "ブレーキ +",
      emergency: "非常ブレーキ",
      reverserForward: "レバーサー前進",
      reverserBack: "レバーサー後進",
      key: "キー ",
      colon: "：",
      keyTable: ["キー", "名称", "キーボード"],
      deskRow: "運転操作",
    },
  };
  var LANG = window.lumoraxPreferredLanguage();
  var T = TEXT[LANG];

  // The plug-in's keys 0 to 15 on the keyboard: [KeyboardEvent.code, label]
  // by key code, from the registry's usual host assignment ("Page Up", "2")
  // inside the module; filled when the module's names are read.
  var PLUGIN_KEYS = [];
  function pluginKeysOf(names) {
    var out = [];
    var labels = names.hostDefaultKeys || {};
    Object.keys(labels).forEach(function (k) {
      var label = labels[k];
      var code = /^\d$/.test(label) ? "Digit" + label : label.replace(/ /g, "");
      out[Number(k)] = [code, label];
    });
    return out;
  }
  // The driver's handles and the page's own controls (their uses: T.deskKeys).
  var DESK_KEYS = [
    ["KeyA", "A"],
    ["KeyZ", "Z"],
    ["Period", "."],
    ["Comma", ","],
    ["Slash", "/"],
    ["KeyM", "M"],
    ["ArrowUp", "\u2191"],
    ["ArrowDown", "\u2193"],
    ["Enter", "Enter"],
    ["KeyP", "P"],
    ["KeyN", "N"],
    ["KeyR", "R"],
  ];
  // Input kinds of lmx_live_input.
  var INPUT = { power: 0, brake: 1, reverser: 2, keyDown: 3, keyUp: 4, horn: 5 };
  // Fields of lmx_live_state.
  var ST = {
    time: 0,
    location: 1,
    speed: 2,
    current: 3,
    brake: 4,
    power: 5,
    reverser: 6,
    constantSpeed: 7,
    driverBrake: 8,
    driverPower: 9,
    doorsOpen: 10,
    frameMs: 11,
    finished: 12,
  };
  var SLOTS = 256;
  var MAX_FRAMES_PER_DRAW = 480; // a stalled tab does not run minutes at once
  var SPEEDO_MAX_KMH = 120;
  var LOG_MAX_CHARS = 400000;
  var DEFAULT_TOLERANCE_M = 5; // a station line without tolerance= (the host's default)
  var GUIDE_KEY = "lumorax-cab-guide";

  var $ = function (id) {
    return document.getElementById(id);
  };
  var page = {
    m: null,
    api: null,
    names: null,
    route: { name: "demo.scn", text: "" },
    vehicle: null,
    paused: false,
    warp: 1,
    owed: 0,
    last: null,
    held: {},
    brake: 0,
    power: 0,
    reverser: 0,
    brakeNotches: 8,
    powerNotches: 5,
    lastPanel: null,
    lastSound: null,
    stats: null,
    opened: false,
    messageOpen: false,
  };

  // The calendar time the plug-in's Initialize reads, unless the scenario
  // has a clock line: the computer's clock, or ?time=SECONDS in the page's
  // address for a repeatable session.
  function calendarSeconds() {
    var q = new URLSearchParams(location.search).get("time");
    return q !== null && /^\d+$/.test(q) ? Number(q) : Math.floor(Date.now() / 1000);
  }

  function showError(text) {
    var e = $("error");
    e.textContent = text;
    e.style.display = text ? "block" : "none";
  }

  function wrap(m) {
    return {
      open: m.cwrap("lmx_live_open", "number", ["string", "string", "number"]),
      error: m.cwrap("lmx_live_error", "string", []),
      frame: m.cwrap("lmx_live_frame", "number", []),
      input: m.cwrap("lmx_live_input", null, ["number", "number"]),
      finish: m.cwrap("lmx_live_finish", null, []),
      panel: m.cwrap("lmx_live_panel", "number", []),
      sound: m.cwrap("lmx_live_sound", "number", []),
      state: m.cwrap("lmx_live_state", "number", []),
      takeLog: m.cwrap("lmx_live_take_log", "string", []),
      takeMessages: m.cwrap("lmx_live_take_messages", "string", []),
      trace: m.cwrap("lmx_live_trace", "string", []),
      replay: m.cwrap("lmx_live_replay", "string", []),
      names: m.cwrap("lmx_cab_names", "string", []),
    };
  }

  // The vehicle line of a scenario, for the handles' ranges.
  function vehicleOf(text) {
    var v = { brakeNotches: 8, powerNotches: 5 };
    var line = text.split("\n").find(function (l) {
      return /^\s*vehicle\b/.test(l);
    });
    if (line) {
      var b = /brakeNotches=(\d+)/.exec(line);
      var p = /powerNotches=(\d+)/.exec(line);
      if (b) {
        v.brakeNotches = Number(b[1]);
      }
      if (p) {
        v.powerNotches = Number(p[1]);
      }
    }
    return v;
  }

  function state() {
    var p = page.api.state() >> 3;
    return page.m.HEAPF64.subarray(p, p + 13);
  }

  function slots(ptr) {
    return page.m.HEAP32.subarray(ptr >> 2, (ptr >> 2) + SLOTS);
  }

  // A fresh module and live cab on the current route.
  function start() {
    page.opened = false;
    stopSounds();
    page.owed = 0;
    page.last = null;
    page.held = {};
    page.lastPanel = null;
    page.lastSound = null;
    page.soundWritten = new Array(SLOTS).fill(false);
    page.stats = { frames: 0, draws: 0, started: performance.now(), intervals: [], work: [] };
    page.log = [];
    page.announced = null;
    page.logChars = 0;
    page.route.ahead = routeOf(page.route.text);
    renderLog();
    $("route-name").textContent = page.route.name;
    showError("");
    var ready = createLumorax({ noInitialRun: true }).then(function (m) {
      page.m = m;
      page.api = wrap(m);
      if (!page.names) {
        page.names = JSON.parse(page.api.names());
        PLUGIN_KEYS = pluginKeysOf(page.names);
        page.cn = window.lumoraxCabNumbers(page.names);
        buildNamed();
      }
      if (!page.api.open(page.route.name, page.route.text, calendarSeconds())) {
        showError(page.api.error());
        clearDesk();
        return;
      }
      var v = vehicleOf(page.route.text);
      page.brakeNotches = v.brakeNotches;
      page.powerNotches = v.powerNotches;
      var s = state();
      page.brake = s[ST.driverBrake];
      page.power = s[ST.driverPower];
      page.reverser = 0;
      page.opened = true;
      draw(true);
      var shown = page.api.takeMessages();
      if (shown) {
        showMessages(shown);
      }
    });
    window.lumoraxCab.ready = ready;
    return ready;
  }

  function input(kind, value) {
    if (page.opened) {
      page.api.input(kind, value);
    }
  }

  function setPower(n) {
    n = Math.max(0, Math.min(page.powerNotches, n));
    if (n !== page.power) {
      page.power = n;
      input(INPUT.power, n);
    }
  }

  function setBrake(n) {
    n = Math.max(0, Math.min(page.brakeNotches + 1, n));
    if (n !== page.brake) {
      page.brake = n;
      input(INPUT.brake, n);
    }
  }

  function setReverser(n) {
    n = Math.max(-1, Math.min(1, n));
    if (n !== page.reverser) {
      page.reverser = n;
      input(INPUT.reverser, n);
    }
  }

  // One frame of the plug-in; false once the session is over.
  function runFrame() {
    if (!page.opened || page.api.frame() === 0) {
      return false;
    }
    // An on-screen key is let go after the frame it was pressed before.
    (page.pendingUp || []).splice(0).forEach(function (k) {
      input(INPUT.keyUp, k);
    });
    page.stats.frames++;
    // Sounds follow every frame, not every picture: a play-once stands in
    // its slot for one frame only, and a picture may follow several frames.
    var sound = slots(page.api.sound());
    for (var i = 0; i < SLOTS; i++) {
      if (sound[i] !== 0) {
        page.soundWritten[i] = true;
      }
    }
    playSounds(sound);
    var messages = page.api.takeMessages();
    if (messages) {
      showMessages(messages);
    }
    return true;
  }

  // A message box of the plug-in: the host's thread waits until OK, so the
  // drive waits too.
  function showMessages(text) {
    var lines = text.split("\n").filter(Boolean);
    var d = $("message");
    var first = lines[0];
    var cut = first.indexOf(": ");
    d.querySelector(".caption").textContent = cut >= 0 ? first.slice(0, cut) : "";
    d.querySelector(".text").textContent = [cut >= 0 ? first.slice(cut + 2) : first]
      .concat(lines.slice(1))
      .join("\n");
    page.messageOpen = true;
    announce(T.message + lines.join(" "));
    if (!d.open) {
      d.showModal();
    }
  }

  function changed(now, before) {
    if (!before) {
      return true;
    }
    for (var i = 0; i < SLOTS; i++) {
      if (now[i] !== before[i]) {
        return true;
      }
    }
    return false;
  }

  function draw(force) {
    if (!page.opened) {
      return;
    }
    var panel = slots(page.api.panel());
    var sound = slots(page.api.sound());
    // A sound slot still at the host's starting 0 has not been written by the
    // plug-in: the cab view shows it as such, as the timeline page does,
    // rather than as a loop at full volume.
    for (var i = 0; i < SLOTS; i++) {
      if (sound[i] !== 0) {
        page.soundWritten[i] = true;
      }
    }
    if (force || changed(panel, page.lastPanel) || changed(sound, page.lastSound)) {
      drawCab($("cab"), panel, sound, shownNames(), page.soundWritten);
      page.lastPanel = Int32Array.from(panel);
      page.lastSound = Int32Array.from(sound);
    }
    var s = state();
    var kmh = s[ST.speed];
    var st = $("speed-text");
    st.textContent = kmh.toFixed(1) + " km/h";
    st.setAttribute("data-speed", kmh.toFixed(2));
    drawSpeedometer(kmh, allowedKmh(panel));
    $("position").textContent =
      (s[ST.location] / 1000).toFixed(3) +
      " km \u00b7 " +
      s[ST.current].toFixed(0) +
      " A \u00b7 t=" +
      s[ST.time] +
      " ms";
    var doors = $("doors");
    doors.textContent = s[ST.doorsOpen] ? T.doorsOpen : T.doorsClosed;
    doors.setAttribute("data-open", s[ST.doorsOpen] ? "1" : "0");
    drawHandles(s);
    var log = page.api.takeLog();
    if (log) {
      addLog(log);
    }
    drawDoorLamps(panel);
    drawRouteAhead(s, panel);
    announceLamps(panel);
    $("status").textContent =
      (s[ST.finished] ? T.finished : page.paused ? T.paused : T.running) +
      " \u00b7 " +
      page.stats.frames +
      T.frames;
    $("pause").textContent = page.paused ? T.goOn : T.pause;
  }

  function drawHandles(s) {
    var h = $("handles");
    var rev = function (v) {
      return v > 0 ? "F" : v < 0 ? "B" : "N";
    };
    var brake = function (v) {
      return v > page.brakeNotches ? "EB" : v === 0 ? "0" : "B" + v;
    };
    var over = s[ST.brake] > s[ST.driverBrake] || s[ST.power] < s[ST.driverPower];
    h.innerHTML = "";
    var w = T.handles;
    var rows = [
      ["", w[0], w[1], w[2]],
      ["power", w[3], "P" + s[ST.driverPower], "P" + s[ST.power]],
      ["brake", w[4], brake(s[ST.driverBrake]), brake(s[ST.brake])],
      ["reverser", w[5], rev(page.reverser), rev(s[ST.reverser])],
    ];
    rows.forEach(function (r, i) {
      r.slice(1).forEach(function (c, j) {
        var d = document.createElement("div");
        d.textContent = c;
        if (i > 0 && j === 2) {
          d.id = "returned-" + r[0];
          if (over && i < 3) {
            d.className = "over";
          }
        }
        h.appendChild(d);
      });
    });
    h.setAttribute("data-brake", String(s[ST.brake]));
    h.setAttribute("data-power", String(s[ST.power]));
  }

  function drawSpeedometer(kmh, allowed) {
    var svg = $("speedometer");
    if (!svg.firstChild) {
      var ticks = "";
      for (var v = 0; v <= SPEEDO_MAX_KMH; v += 10) {
        var a = Math.PI * (1 - v / SPEEDO_MAX_KMH);
        var x1 = 100 + 80 * Math.cos(a),
          y1 = 105 - 80 * Math.sin(a);
        var x2 = 100 + 90 * Math.cos(a),
          y2 = 105 - 90 * Math.sin(a);
        ticks +=
          '<line x1="' +
          x1 +
          '" y1="' +
          y1 +
          '" x2="' +
          x2 +
          '" y2="' +
          y2 +
          '" stroke="#333" stroke-width="2"/>';
        if (v % 20 === 0) {
          ticks +=
            '<text x="' +
            (100 + 68 * Math.cos(a)) +
            '" y="' +
            (109 - 68 * Math.sin(a)) +
            '" font-size="10" text-anchor="middle">' +
            v +
            "</text>";
        }
      }
      svg.innerHTML =
        '<path d="M10 105 A90 90 0 0 1 190 105" fill="none" stroke="#1d2736" stroke-width="3"/>' +
        ticks +
        '<line id="allowed-mark" stroke="#b35c00" stroke-width="5" visibility="hidden"/>' +
        '<line id="needle" x1="100" y1="105" x2="20" y2="105" stroke="#c0392b" ' +
        'stroke-width="3"/><circle cx="100" cy="105" r="5" fill="#1d2736"/>';
    }
    // The allowed speed: a mark on the dial (hidden when there is none).
    var mark = $("allowed-mark");
    var allowedAngle =
      Math.PI * (1 - Math.max(0, Math.min(SPEEDO_MAX_KMH, allowed || 0)) / SPEEDO_MAX_KMH);
    mark.setAttribute("x1", String(100 + 70 * Math.cos(allowedAngle)));
    mark.setAttribute("y1", String(105 - 70 * Math.sin(allowedAngle)));
    mark.setAttribute("x2", String(100 + 95 * Math.cos(allowedAngle)));
    mark.setAttribute("y2", String(105 - 95 * Math.sin(allowedAngle)));
    mark.setAttribute("visibility", allowed > 0 ? "visible" : "hidden");
    svg.setAttribute("aria-label", T.speedometer(kmh.toFixed(0), allowed));
    var angle = Math.PI * (1 - Math.max(0, Math.min(SPEEDO_MAX_KMH, kmh)) / SPEEDO_MAX_KMH);
    var n = $("needle");
    n.setAttribute("x2", String(100 + 78 * Math.cos(angle)));
    n.setAttribute("y2", String(105 - 78 * Math.sin(angle)));
  }

  // --- Sounds, made in the page (no files, no request): what each sound
  // slot commands, when it changes. Loops follow their volume (the slot's
  // value below 0: hundredths of a decibel down); the play-once values play
  // once; the stop value stops. The audio starts with the first key or click
  // (browsers allow sound only after one); the mute box silences it.
  var audio = { ctx: null, master: null, loops: {}, last: null, played: [] };
  function audioContext() {
    if (!audio.ctx) {
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) {
        return null;
      }
      audio.ctx = new Ctx();
      audio.master = audio.ctx.createGain();
      audio.master.gain.value = $("mute").checked ? 0 : 1;
      audio.master.connect(audio.ctx.destination);
    }
    if (audio.ctx.state === "suspended") {
      audio.ctx.resume();
    }
    return audio.ctx;
  }
  // The voice of a slot: the alarm beeps, chimes ring, the door-open sound
  // buzzes, the keys click.
  function voice(slot) {
    var cn = page.cn;
    if (slot === cn.soundAlarm) {
      return { type: "square", freq: 1000, beep: 0.25, gain: 0.15, length: 0.5 };
    }
    if ((slot >= cn.chimeFirst && slot <= cn.chimeLast) || slot === cn.approachChime) {
      return { type: "sine", freq: 660 + 40 * (slot - cn.chimeFirst), gain: 0.3, length: 1.2 };
    }
    if (slot === cn.doorOpen) {
      return { type: "sawtooth", freq: 440, gain: 0.08, length: 0.6 };
    }
    return { type: "triangle", freq: 1800, gain: 0.2, length: 0.06 };
  }
  function loopGain(value) {
    return value >= 0 ? 1 : Math.pow(10, value / 2000);
  }
  function startLoop(slot, value) {
    var ctx = audioContext();
    if (!ctx) {
      return;
    }
    var v = voice(slot);
    var osc = ctx.createOscillator();
    var gain = ctx.createGain();
    osc.type = v.type;
    osc.frequency.value = v.freq;
    gain.gain.value = v.gain * loopGain(value);
    if (v.beep) {
      // On and off every beep seconds.
      var lfo = ctx.createOscillator();
      var depth = ctx.createGain();
      lfo.type = "square";
      lfo.frequency.value = 1 / (2 * v.beep);
      depth.gain.value = v.gain * loopGain(value);
      lfo.connect(depth);
      depth.connect(gain.gain);
      lfo.start();
      osc.lfo = lfo;
    }
    osc.connect(gain);
    gain.connect(audio.master);
    osc.start();
    audio.loops[slot] = { osc: osc, gain: gain, value: value };
  }
  function stopLoop(slot) {
    var l = audio.loops[slot];
    if (l) {
      l.osc.stop();
      if (l.osc.lfo) {
        l.osc.lfo.stop();
      }
      l.gain.disconnect();
      delete audio.loops[slot];
    }
  }
  function playOnce(slot) {
    audio.played.push(slot);
    var ctx = audioContext();
    if (!ctx) {
      return;
    }
    var v = voice(slot);
    var osc = ctx.createOscillator();
    var gain = ctx.createGain();
    osc.type = v.type;
    osc.frequency.value = v.freq;
    gain.gain.setValueAtTime(v.gain, ctx.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, ctx.currentTime + v.length);
    osc.connect(gain);
    gain.connect(audio.master);
    osc.start();
    osc.stop(ctx.currentTime + v.length);
  }
  function playSounds(sound) {
    var cn = page.cn;
    if (!cn) {
      return;
    }
    var last = audio.last || new Int32Array(SLOTS);
    cn.soundSlots.forEach(function (slot) {
      var v = sound[slot];
      if (v === last[slot] || !page.soundWritten[slot]) {
        return;
      }
      if (v === cn.soundOnce) {
        stopLoop(slot);
        playOnce(slot);
      } else if (v === cn.soundStop) {
        stopLoop(slot);
      } else if (v <= cn.soundLoop && v > cn.soundStop) {
        if (audio.loops[slot]) {
          audio.loops[slot].gain.gain.value = voice(slot).gain * loopGain(v);
          audio.loops[slot].value = v;
        } else {
          startLoop(slot, v);
        }
      }
    });
    audio.last = Int32Array.from(sound);
  }
  function stopSounds() {
    Object.keys(audio.loops).forEach(function (slot) {
      stopLoop(Number(slot));
    });
    audio.last = null;
  }

  // Alarms and messages for a screen reader: the live region says when the
  // alarm lamp lights or goes out, the acknowledgement, the emergency brake,
  // and every message box.
  function announce(text) {
    var region = $("announce");
    region.textContent = "";
    // A new node, so that the same words said again are said again.
    var line = document.createElement("div");
    line.textContent = text;
    region.appendChild(line);
  }
  function announceLamps(panel) {
    var cn = page.cn;
    if (!cn) {
      return;
    }
    var before = page.announced || {};
    var lamps = [
      [cn.alarmLamp, T.alarmOn, T.alarmOff],
      [cn.acknowledgeLamp, T.acknowledgedOn, T.acknowledgedOff],
      [cn.emergency, T.emergencyOn, T.emergencyOff],
    ];
    var now = {};
    lamps.forEach(function (l) {
      now[l[0]] = panel[l[0]] !== 0;
      if (before[l[0]] !== undefined && now[l[0]] !== before[l[0]]) {
        announce(now[l[0]] ? l[1] : l[2]);
      }
    });
    page.announced = now;
  }

  // The desk after a scenario that does not open: no drive, nothing shown
  // from the one before.
  function clearDesk() {
    page.opened = false;
    stopSounds();
    var cab = $("cab");
    cab.textContent = "";
    cab.__lumoraxCab = null;
    $("speed-text").textContent = "\u2013 km/h";
    $("speed-text").setAttribute("data-speed", "");
    $("position").textContent = "";
    $("doors").textContent = "";
    $("door-lamps").textContent = "";
    $("route-ahead").textContent = "";
    $("handles").textContent = "";
    drawSpeedometer(0, 0);
    $("status").textContent = T.noDrive;
  }

  // --- The cab log: every line kept (up to LOG_MAX_CHARS), shown through
  // the filters.
  function addLog(text) {
    text.split("\n").forEach(function (line) {
      if (line) {
        page.log.push(line);
        page.logChars += line.length + 1;
      }
    });
    while (page.logChars > LOG_MAX_CHARS && page.log.length > 1) {
      page.logChars -= page.log.shift().length + 1;
    }
    renderLog();
  }
  function logShown(line) {
    if (!$("log-host").checked && / host: /.test(line)) {
      return false;
    }
    if (!$("log-notches").checked && / driver: Set(Power|Brake) /.test(line)) {
      return false;
    }
    return true;
  }
  function renderLog() {
    var l = $("log");
    var atEnd = l.scrollTop + l.clientHeight >= l.scrollHeight - 4;
    l.textContent = (page.log || []).filter(logShown).join("\n");
    if (atEnd) {
      l.scrollTop = l.scrollHeight;
    }
    // The route strip reads the aspects the host sent from the log.
    (page.log || []).slice(page.logRead || 0).forEach(readAspect);
    page.logRead = (page.log || []).length;
  }

  // --- The route ahead, from the scenario's track lines and the aspects
  // the host sends (the cab log's "the signal ahead (P m) shows aspect A").
  function routeOf(text) {
    var r = { signals: [], beacons: [], stations: [] };
    text.split("\n").forEach(function (line) {
      var w = line.replace(/#.*/, "").trim().split(/\s+/);
      var opt = function (name, dflt) {
        for (var i = 2; i < w.length; i++) {
          var m = new RegExp("^" + name + "=(-?[\\d.]+)$").exec(w[i]);
          if (m) {
            return Number(m[1]);
          }
        }
        return dflt;
      };
      if (w[0] === "signal" && w.length >= 3) {
        r.signals.push({ at: Number(w[1]), aspect: Number(w[2]) });
      } else if (w[0] === "beacon" && w.length >= 3) {
        r.beacons.push({ at: Number(w[1]), type: Number(w[2]), optional: opt("optional", 0) });
      } else if (w[0] === "station" && w.length >= 2) {
        r.stations.push({ at: Number(w[1]), tolerance: opt("tolerance", DEFAULT_TOLERANCE_M) });
      }
    });
    ["signals", "beacons", "stations"].forEach(function (k) {
      r[k].sort(function (a, b) {
        return a.at - b.at;
      });
    });
    return r;
  }
  function readAspect(line) {
    var m = /the signal ahead \((-?[\d.]+) m\) shows aspect (-?\d+)/.exec(line);
    if (m && page.route.ahead) {
      page.route.ahead.signals.forEach(function (sg) {
        if (sg.at === Number(m[1])) {
          sg.shown = Number(m[2]);
        }
      });
    }
  }
  function drawRouteAhead(s, panel) {
    var r = page.route.ahead;
    if (!r) {
      return;
    }
    var x = s[ST.location];
    var next = function (list, reach) {
      for (var i = 0; i < list.length; i++) {
        if (list[i].at + (reach ? reach(list[i]) : 0) > x) {
          return list[i];
        }
      }
      return null;
    };
    var sg = next(r.signals);
    var bc = next(r.beacons);
    var st = next(r.stations, function (v) {
      return v.tolerance;
    });
    var dist = function (at) {
      return (at - x).toFixed(0) + " m";
    };
    var beaconName = function (t) {
      var names = shownNames();
      var n = names.beacons && names.beacons[t];
      return t + (n ? " " + n : "");
    };
    var parts = [
      sg
        ? T.nextSignal(sg.at, sg.shown !== undefined ? sg.shown : sg.aspect, dist(sg.at))
        : T.nextSignal(null),
      bc ? T.nextBeacon(beaconName(bc.type), bc.at, dist(bc.at)) : T.nextBeacon(null),
      st ? T.nextStation(st.at, st.tolerance, dist(st.at)) : T.nextStation(null),
      T.allowed + allowedText(panel),
    ];
    var text = parts.join(" \u00b7 ");
    var el = $("route-ahead");
    if (el.getAttribute("data-text") !== text) {
      el.setAttribute("data-text", text);
      el.innerHTML = parts
        .map(function (p) {
          return "<span>" + escapeHtml(p) + "</span>";
        })
        .join("");
    }
  }

  // The allowed speed (km/h) now: the alarm speed of the step in force, or
  // the acknowledged allowance while it holds; 0 when there is none (the
  // stop step, a blank display).
  function allowedKmh(panel) {
    var cn = page.cn;
    if (!cn || !panel) {
      return 0;
    }
    var step = panel[cn.stepIndicator] - 1;
    if (panel[cn.acknowledgeLamp] !== 0 && step < cn.acknowledgeEndStep) {
      return cn.acknowledgedLimitKmh;
    }
    return step >= 1 && step < cn.alarmSpeedKmh.length ? cn.alarmSpeedKmh[step] : 0;
  }
  function allowedText(panel) {
    var cn = page.cn;
    var v = allowedKmh(panel);
    if (!cn) {
      return "\u2013";
    }
    var step = panel[cn.stepIndicator] - 1;
    if (v === 0) {
      return step === 0 ? T.stopStep : "\u2013";
    }
    return (
      v +
      " km/h" +
      (panel[cn.acknowledgeLamp] !== 0 && step < cn.acknowledgeEndStep ? T.acknowledged : "")
    );
  }

  // The plug-in's door lamps, per side, on the desk beside the host's doors.
  function drawDoorLamps(panel) {
    var cn = page.cn;
    if (!cn) {
      return;
    }
    var cars = Math.max(0, Math.min(cn.doorLampsPerSide, panel[cn.carCount]));
    var html = "";
    var text = [];
    for (var side = 0; side < 2; side++) {
      var lit = 0;
      var dots = "";
      for (var car = 0; car < cars; car++) {
        var on = panel[cn.doorLampFirst + side * cn.doorLampsPerSide + car] === 1;
        lit += on ? 1 : 0;
        dots += '<span class="lamp-dot' + (on ? " on" : "") + '"></span>';
      }
      var words = T.doorLampsLit(side, lit, cars);
      text.push(words);
      html +=
        '<div role="img" aria-label="' +
        words +
        '" data-side="' +
        side +
        '" data-lit="' +
        lit +
        '">' +
        T.doorLampsSide(side) +
        " " +
        dots +
        " " +
        lit +
        "/" +
        cars +
        "</div>";
    }
    var el = $("door-lamps");
    if (el.getAttribute("data-text") !== text.join(";")) {
      el.setAttribute("data-text", text.join(";"));
      el.innerHTML = html;
    }
  }

  // --- The first-drive guide, with the keys' names from the registry.
  function keyLabel(names, constant) {
    var k = page.cn && page.cn.keys && page.cn.keys[constant];
    if (!k) {
      return "";
    }
    var code = k[0][1];
    var host = (names.hostKeys && names.hostKeys[code]) || T.key + code;
    var kb = names.hostDefaultKeys && names.hostDefaultKeys[code];
    return host + (kb ? " (" + kb + ")" : "");
  }
  function buildGuide(names) {
    var ack = keyLabel(names, "cabKey::kAcknowledge");
    var steps = T.guideSteps(ack, page.cn.acknowledgedLimitKmh);
    $("guide-steps").innerHTML = steps
      .map(function (t) {
        return "<li>" + escapeHtml(t) + "</li>";
      })
      .join("");
    var hidden;
    try {
      hidden = window.localStorage.getItem(GUIDE_KEY) === "hidden";
    } catch (e) {
      hidden = false; // no storage: the guide shows
    }
    $("guide").hidden = hidden;
  }

  // --- On-screen controls for touch screens (shown below 900 px).
  function buildControls(names) {
    var box = $("controls");
    box.textContent = "";
    var add = function (text, label, action) {
      var b = document.createElement("button");
      b.type = "button";
      b.textContent = text;
      if (label) {
        b.setAttribute("aria-label", label);
      }
      b.addEventListener("click", action);
      b.addEventListener("mouseup", function () {
        b.blur();
      });
      box.appendChild(b);
    };
    add(T.powerDown, null, function () {
      setPower(page.power - 1);
    });
    add(T.powerUp, null, function () {
      setPower(page.power + 1);
    });
    add(T.brakeDown, null, function () {
      setBrake(page.brake - 1);
    });
    add(T.brakeUp, null, function () {
      setBrake(page.brake + 1);
    });
    add(T.emergency, null, function () {
      setBrake(page.brakeNotches + 1);
    });
    add(T.reverserForward, null, function () {
      setReverser(page.reverser + 1);
    });
    add(T.reverserBack, null, function () {
      setReverser(page.reverser - 1);
    });
    PLUGIN_KEYS.forEach(function (k, i) {
      var host = (names.hostKeys && names.hostKeys[i]) || T.key + i;
      var use = names.keys && names.keys["0"] && names.keys["0"][i];
      add(host, T.key + host + (use ? T.colon + use : ""), function () {
        input(INPUT.keyDown, i);
        page.pendingUp = page.pendingUp || [];
        page.pendingUp.push(i);
      });
    });
  }

  function escapeHtml(t) {
    return String(t).replace(/[&<>"]/g, function (c) {
      return { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" }[c];
    });
  }

  // Keys 0 to 15 with the host's names and their use on the normal screen,
  // then the driver's desk.
  function buildKeyMap(names) {
    var t = $("keymap");
    var host = names.hostKeys || {};
    var normal = (names.keys && names.keys["0"]) || {};
    var normalScreen = (names.screens && names.screens[0]) || "";
    var html =
      "<tr><th>" +
      T.keyTable.join("</th><th>") +
      "</th><th>" +
      escapeHtml(normalScreen) +
      "</th></tr>";
    PLUGIN_KEYS.forEach(function (k, i) {
      html +=
        '<tr id="key-' +
        i +
        '"><td>' +
        i +
        "</td><td>" +
        escapeHtml(host[i] || "") +
        "</td><td><kbd>" +
        k[1] +
        "</kbd></td><td>" +
        escapeHtml(normal[i] || "") +
        "</td></tr>";
    });
    html +=
      '<tr><th colspan="2">' + T.deskRow + "</th><th>" + T.keyTable[2] + "</th><td></td></tr>";
    DESK_KEYS.forEach(function (k) {
      html +=
        '<tr><td colspan="2">' +
        T.deskKeys[k[0]] +
        "</td><td><kbd>" +
        k[1] +
        "</kbd></td><td></td></tr>";
    });
    t.innerHTML = html;
  }

  function pluginKeyOf(code) {
    for (var i = 0; i < PLUGIN_KEYS.length; i++) {
      if (PLUGIN_KEYS[i] && PLUGIN_KEYS[i][0] === code) {
        return i;
      }
    }
    return -1;
  }

  // Keys reach the cab whatever has the focus: a focused button still takes
  // Enter and Space (that presses it), a check box Space; every other key,
  // and every key on the time-warp select, drives. The plug-in's message box
  // holds the keys while it is open; the file dialog is the system's.
  function onKey(e, down) {
    if (page.messageOpen || e.ctrlKey || e.altKey || e.metaKey) {
      return;
    }
    var t = e.target;
    var tag = t && t.tagName;
    var pressing = e.code === "Enter" || e.code === "NumpadEnter" || e.code === "Space";
    if ((tag === "BUTTON" || (tag === "INPUT" && t.type === "checkbox")) && pressing) {
      return;
    }
    if (tag === "INPUT" && t.type !== "checkbox") {
      return;
    }
    var key = pluginKeyOf(e.code);
    if (key >= 0) {
      e.preventDefault();
      if (down && !page.held[key]) {
        page.held[key] = true;
        input(INPUT.keyDown, key);
      } else if (!down && page.held[key]) {
        page.held[key] = false;
        input(INPUT.keyUp, key);
      }
      var row = $("key-" + key);
      if (row) {
        row.classList.toggle("down", down);
      }
      return;
    }
    if (!down) {
      return;
    }
    var handled = true;
    switch (e.code) {
      case "KeyA":
        setPower(page.power + 1);
        break;
      case "KeyZ":
        setPower(page.power - 1);
        break;
      case "Period":
        setBrake(page.brake + 1);
        break;
      case "Comma":
        setBrake(page.brake - 1);
        break;
      case "Slash":
        setBrake(page.brakeNotches + 1);
        break;
      case "KeyM":
        setBrake(0);
        break;
      case "ArrowUp":
        setReverser(page.reverser + 1);
        break;
      case "ArrowDown":
        setReverser(page.reverser - 1);
        break;
      case "Enter":
        if (!e.repeat) {
          input(INPUT.horn, e.shiftKey ? 1 : 0);
        }
        break;
      case "KeyP":
        togglePause();
        break;
      case "KeyN":
        stepFrame();
        break;
      case "KeyR":
        if (!e.repeat) {
          start();
        }
        break;
      default:
        handled = false;
    }
    if (handled) {
      e.preventDefault();
    }
  }

  function togglePause() {
    page.paused = !page.paused;
    page.last = null;
    page.owed = 0;
    draw(false);
  }

  function stepFrame() {
    if (page.paused && runFrame()) {
      draw(false);
    }
  }

  function tick(now) {
    requestAnimationFrame(tick);
    var s = page.stats;
    if (s && page.last !== null) {
      s.intervals.push(now - page.last);
    }
    var elapsed = page.last === null ? 0 : now - page.last;
    page.last = now;
    if (!page.opened || page.paused || page.messageOpen) {
      return;
    }
    var began = performance.now();
    page.owed += elapsed * page.warp;
    var ran = 0;
    while (ran < MAX_FRAMES_PER_DRAW && !page.messageOpen) {
      var frameMs = state()[ST.frameMs];
      if (page.owed < frameMs) {
        break;
      }
      if (!runFrame()) {
        break;
      }
      page.owed -= frameMs;
      ran++;
    }
    if (ran === MAX_FRAMES_PER_DRAW) {
      page.owed = 0;
    }
    draw(false);
    s.draws++;
    s.work.push(performance.now() - began);
  }

  function loadFile(file) {
    file.text().then(function (text) {
      page.route = { name: file.name, text: text };
      return start();
    });
  }

  // For tests and for authors at the console: the session so far.
  window.lumoraxCab = {
    ready: null,
    trace: function () {
      return page.api ? page.api.trace() : "";
    },
    replayScenario: function () {
      return page.api ? page.api.replay() : "";
    },
    finish: function () {
      if (page.api) {
        page.api.finish();
        draw(true);
      }
    },
    open: function (name, text) {
      page.route = { name: name, text: text };
      return start();
    },
    stats: function () {
      return page.stats;
    },
    state: function () {
      return page.opened ? Array.from(state()) : null;
    },
    // The sounds: the loops playing (slot: the slot's value) and the slots
    // played once so far; whether they are muted.
    sounds: function () {
      var loops = {};
      Object.keys(audio.loops).forEach(function (slot) {
        loops[slot] = audio.loops[slot].value;
      });
      return {
        loops: loops,
        played: audio.played.slice(),
        muted: $("mute").checked,
        gain: audio.master ? audio.master.gain.value : null,
      };
    },
    paused: function () {
      return page.paused;
    },
    // The registry's names and numbers as the module gives them.
    names: function () {
      return page.names;
    },
  };

  // --- The language: the page's texts, the registry's names in it, and what
  // is drawn from them, switched at once; the drive goes on.
  function shownNames() {
    return window.lumoraxNamesIn(page.names || {}, LANG) || {};
  }
  function buildNamed() {
    var names = shownNames();
    buildKeyMap(names);
    buildGuide(names);
    buildControls(names);
  }
  function setLanguage(lang) {
    LANG = lang === "ja" ? "ja" : "en";
    T = TEXT[LANG];
    document.documentElement.lang = LANG;
    window.setCabLanguage(LANG);
    document.querySelectorAll("[data-t]").forEach(function (e) {
      e.textContent = T[e.getAttribute("data-t")];
    });
    document.querySelectorAll("[data-t-label]").forEach(function (e) {
      e.setAttribute("aria-label", T[e.getAttribute("data-t-label")]);
    });
    document.querySelectorAll("[data-t-title]").forEach(function (e) {
      e.title = T[e.getAttribute("data-t-title")];
    });
    var b = $("lang");
    b.textContent = T.language;
    b.lang = T.other;
    b.setAttribute("aria-label", T.languageLabel);
    b.title = T.languageLabel;
    $("pause").textContent = page.paused ? T.goOn : T.pause;
    if (page.names) {
      var guideHidden = $("guide").hidden;
      buildNamed();
      $("guide").hidden = guideHidden;
      $("route-ahead").removeAttribute("data-text");
      $("door-lamps").removeAttribute("data-text");
      draw(true);
    }
    if (!page.opened && page.api) {
      $("status").textContent = T.noDrive;
    }
  }
  setLanguage(LANG);
  $("lang").addEventListener("click", function () {
    setLanguage(T.other);
  });

  page.route.text = $("demo-route").textContent;
  document.addEventListener("keydown", function (e) {
    onKey(e, true);
  });
  document.addEventListener("keyup", function (e) {
    onKey(e, false);
  });
  $("message").addEventListener("close", function () {
    page.messageOpen = false;
    page.last = null;
  });
  $("restart").addEventListener("click", function () {
    start();
  });
  $("demo").addEventListener("click", function () {
    page.route = { name: "demo.scn", text: $("demo-route").textContent };
    start();
  });
  $("pause").addEventListener("click", togglePause);
  $("step").addEventListener("click", stepFrame);
  $("warp").addEventListener("change", function (e) {
    page.warp = Number(e.target.value);
  });
  $("open").addEventListener("click", function () {
    $("file").click();
  });
  $("log-host").addEventListener("change", renderLog);
  $("mute").addEventListener("change", function () {
    if (audio.master) {
      audio.master.gain.value = $("mute").checked ? 0 : 1;
    }
  });
  // The first key or click lets the page's sounds start.
  ["keydown", "pointerdown"].forEach(function (type) {
    document.addEventListener(type, audioContext, { once: true });
  });
  $("log-notches").addEventListener("change", renderLog);
  $("guide-hide").addEventListener("click", function () {
    $("guide").hidden = true;
    try {
      window.localStorage.setItem(GUIDE_KEY, "hidden");
    } catch (e) {
      // A page without storage shows the guide again next time.
    }
  });
  $("file").addEventListener("change", function (e) {
    if (e.target.files[0]) {
      loadFile(e.target.files[0]);
    }
    e.target.value = "";
  });
  // Buttons keep no focus, so Space and Enter reach the cab, not the button.
  document.querySelectorAll("header button").forEach(function (b) {
    b.addEventListener("mouseup", function () {
      b.blur();
    });
  });
  start();
  requestAnimationFrame(tick);
})();
