// The timeline page: reads the run's data from the page itself and draws the
// lanes with uPlot (zoom, pan, cursor), the cursor's readout and the cab view
// of the frame under the cursor. Nothing is fetched.
//
// The page speaks English or Japanese: Japanese when the browser's preferred
// language is Japanese, else English, and the language button switches at
// once. A switch draws the page again in the other language (page(lang,
// keep)), at the same zoom, axis and frame. The cab's names are the
// registry's in either language (the data's names and names.ja); the page's
// own texts are the table TEXT below.
(function page(lang, keep) {
  "use strict";

  var started = performance.now();
  var TEXT = {
    en: {
      title: "Lumorax timeline: ",
      language: "日本語",
      languageLabel: "日本語で表示する (Japanese)",
      other: "ja",
      key: "key ",
      beacon: "beacon ",
      arrays: { panel: "panel", sound: "sound" },
      signal: "signal",
      signalKey: function (k) {
        return " (key " + k + ")";
      },
      before: function (w) {
        return "before the frame at " + w;
      },
      signalTip: function (aspect, own, ownKey, passed, before) {
        return (
          "SetSignal(" +
          aspect +
          "): the section the train is in" +
          (own !== null ? ", that of the signal at " + own + " m" + ownKey + "," : "") +
          " shows aspect " +
          aspect +
          (passed !== null ? "\nsent as the train passes the signal at " + passed + " m" : "") +
          "\n" +
          before
        );
      },
      section: "section",
      beaconLabel: function (head, metres, aspect) {
        return head + ", " + metres + " m to aspect " + aspect;
      },
      beaconTip: function (name, a, metres, before) {
        return (
          name +
          "\ntype " +
          a[0] +
          ", optional " +
          a[3] +
          ", signal aspect " +
          a[1] +
          ", " +
          metres +
          " m to the signal\n" +
          before
        );
      },
      pressed: function (before) {
        return "\npressed " + before;
      },
      horn: "horn",
      reverser: "reverser ",
      hostOpens: "host opens",
      hostCloses: "host closes",
      hostDoorsTip: "(): the host's doors\n",
      vehicle: "vehicle",
      messageBy: function (m, name, before) {
        return "message box shown: " + m + "\nby " + name + ", " + before;
      },
      messageDuring: function (m, w) {
        return "message box shown: " + m + "\nduring the frame at " + w;
      },
      checkTip: function (name, text, frames, w) {
        return (
          "check broken: " +
          name +
          ": " +
          text +
          (frames > 1 ? "\non " + frames + " frames in a row" : "") +
          "\nfrom the frame at " +
          w
        );
      },
      checks: {},
      checkColon: ": ",
      chime: "chime",
      playedOnce: function (slot, w) {
        return slot + ": played once\nat " + w;
      },
      passes: "passes ",
      trackSignalTip: function (at, key, aspect, w) {
        return (
          "track signal at " +
          at +
          " m" +
          key +
          ", aspect " +
          aspect +
          " at the start\npassed at " +
          w
        );
      },
      station: "station ",
      stationTip: function (st, w) {
        return (
          (st[3] ? "station " + st[3] + " at " : "station at ") +
          st[0] +
          " m (dwell " +
          st[1] / 1000 +
          " s, tolerance " +
          st[2] +
          " m)\nreached at " +
          w
        );
      },
      nearStation: function (off, name, at) {
        return ", " + off + " m from the station " + (name ? name + " " : "") + "at " + at + " m";
      },
      stand: "stand",
      standTip: function (x, near, time) {
        return "train at a stand at " + x + " m" + near + "\n" + time;
      },
      summary: function (date, seconds, frames, from, to) {
        return (
          "Calendar time handed to Initialize: " +
          date +
          " (" +
          seconds +
          " s). " +
          frames +
          " frames" +
          (frames > 0 ? " from " + from + " to " + to : "") +
          "."
        );
      },
      side: "the frame under the cursor",
      axis: "axis",
      timeAxis: "time axis",
      distanceAxis: "distance axis",
      backwards: "distance axis (the train moved backwards)",
      zoomIn: "zoom in",
      zoomOut: "zoom out",
      panLeft: "\u2190 pan",
      panRight: "pan \u2192",
      wholeRun: "whole run",
      help: "drag to zoom, the wheel zooms at the pointer, a sideways wheel or shift+wheel pans, pinch and swipe on touch, \u2190 \u2192 move the cursor a frame (with shift a second), double-click for the whole run",
      dashed: " (dashed)",
      legend: {
        speed: "train speed",
        alarmSpeed: "alarm speed of the step in force",
        allowance: "acknowledged allowance",
        step: "speed step",
        brake: "brake command (returned)",
        driverBrake: "driver's brake notch",
        power: "power command (returned)",
        driverPower: "driver's power notch",
      },
      readout: {
        t: "time",
        x: "location, m",
        v: "speed, km/h",
        alarmSpeed: "alarm speed, km/h",
        allowance: "acknowledged, up to",
        step: "speed step",
        brake: "brake command",
        driverBrake: "driver's brake",
        power: "power command",
        driverPower: "driver's power",
        rev: "reverser",
        states: "in force",
      },
      cab: "Cab",
      cabAfter: function (time, f, n) {
        return "Cab after the frame at " + time + " (frame " + f + " of " + n + ")";
      },
      states: {
        alarm: "overspeed alarm",
        acknowledged: "alarm acknowledged",
        holdBrake: "plug-in holds the brake",
        cutPower: "plug-in cuts power",
        pattern: "pattern warning",
        beaconLamp: "beacon lamp",
        forcedStop: "forced stop beacon passed",
        side0: "side 0 doors open",
        side1: "side 1 doors open",
        pilot: "pilot lamp",
        doorSound: "door-open sound",
        hostDoors: "host's doors open",
      },
      lit: ": lit",
      blinking: ": blinking",
      litOrBlinking: ": lit or blinking",
      looping: ": looping",
      holdBrakeTip: "the returned brake command above the driver's brake notch",
      cutPowerTip: "the returned power command below the driver's power notch",
      forcedStopTip: function (type) {
        return (
          "from the first type-" +
          type +
          " beacon on: the railway's own table gives step 0 unless the speed-limit mode or the pattern mismatch decides"
        );
      },
      doorSideTip: function (side, first, last) {
        return (
          "a door lamp of side " + side + " lit (panel " + first + " to " + last + ", value 1)"
        );
      },
      hostDoorsRowTip: "the host's doors, from DoorOpen to DoorClose",
      spokenStep: " km/h, step ",
      blank: "blank",
      stop: "0 stop",
      stepAxis: "step",
      notchAxis: "notch",
      lanes: {
        track: "Track: signals, beacons, stations and stops",
        speed: "Speed against the alarm speed of the step in force, or the acknowledged allowance",
        protection: "Protection: speed step and what the plug-in did",
        driver: "Driver: notches asked and commanded, keys",
        doors: "Doors: lamps of each side, pilot lamp, sounds, the host's doors",
      },
      tooClose: function (n) {
        return " (" + n + " marks too close to label here: zoom in)";
      },
    },
    ja: {
      title: "Lumorax 運転記録: ",
      language: "English",
      languageLabel: "Show in English (英語で表示する)",
      other: "en",
      key: "キー ",
      beacon: "地上子 ",
      arrays: { panel: "パネル", sound: "サウンド" },
      signal: "信号",
      signalKey: function (k) {
        return "（キー " + k + "）";
      },
      before: function (w) {
        return w + " のフレームの前";
      },
      signalTip: function (aspect, own, ownKey, passed, before) {
        return (
          "SetSignal(" +
          aspect +
          ")：列車のいる区間" +
          (own !== null ? "（" + own + " m の信号" + ownKey + " の区間）" : "") +
          "の現示は " +
          aspect +
          (passed !== null ? "\n" + passed + " m の信号を通過したときに送信" : "") +
          "\n" +
          before
        );
      },
      section: "区間",
      beaconLabel: function (head, metres, aspect) {
        return head + "、現示 " + aspect + " まで " + metres + " m";
      },
      beaconTip: function (name, a, metres, before) {
        return (
          name +
          "\n種別 " +
          a[0] +
          "、任意値 " +
          a[3] +
          "、信号現示 " +
          a[1] +
          "、信号まで " +
          metres +
          " m\n" +
          before
        );
      },
      pressed: function (before) {
        return "\n押下：" + before;
      },
      horn: "警笛",
      reverser: "レバーサー ",
      hostOpens: "戸開（ホスト）",
      hostCloses: "戸閉（ホスト）",
      hostDoorsTip: "()：ホストの扉\n",
      vehicle: "車両",
      messageBy: function (m, name, before) {
        return "メッセージボックス表示：" + m + "\n" + name + " による、" + before;
      },
      messageDuring: function (m, w) {
        return "メッセージボックス表示：" + m + "\n" + w + " のフレーム中";
      },
      checkTip: function (name, text, frames, w) {
        return (
          "検査不合格：" +
          name +
          "：" +
          text +
          (frames > 1 ? "\n" + frames + " フレーム連続" : "") +
          "\n" +
          w +
          " のフレームから"
        );
      },
      // The host's checks (--check's properties and the expect lines).
      checks: {
        "brake-not-below-driver": "ブレーキ指令が運転士のノッチ以上",
        "alarm-holds-train": "警報中は常用最大ブレーキで力行なし",
        "stop-step-holds-train": "速度段 0 では常用最大ブレーキで力行なし",
        "stop-signal-held": "停止信号の手前で停止",
        "handles-in-range": "ハンドル指令が範囲内",
        expect: "期待値（# expect 行）",
      },
      checkColon: "：",
      chime: "チャイム",
      playedOnce: function (slot, w) {
        return slot + "：1 回再生\n" + w;
      },
      passes: "通過 ",
      trackSignalTip: function (at, key, aspect, w) {
        return at + " m の信号" + key + "、開始時の現示 " + aspect + "\n通過：" + w;
      },
      station: "駅 ",
      stationTip: function (st, w) {
        return (
          (st[3] ? "駅 " + st[3] + "（" : "駅（") +
          st[0] +
          " m、停車時間 " +
          st[1] / 1000 +
          " 秒、停止位置の許容 " +
          st[2] +
          " m）\n到達：" +
          w
        );
      },
      nearStation: function (off, name, at) {
        return "、駅 " + (name ? name + " " : "") + "（" + at + " m）から " + off + " m";
      },
      stand: "停車",
      standTip: function (x, near, time) {
        return x + " m で停車" + near + "\n" + time;
      },
      summary: function (date, seconds, frames, from, to) {
        return (
          "Initialize に渡した日時：" +
          date +
          "（" +
          seconds +
          " 秒）。" +
          frames +
          " フレーム" +
          (frames > 0 ? "（" + from + " から " + to + " まで）" : "") +
          "。"
        );
      },
      side: "カーソル位置のフレーム",
      axis: "横軸",
      timeAxis: "時間軸",
      distanceAxis: "距離軸",
      backwards: "距離軸（列車が後退したため使用不可）",
      zoomIn: "拡大",
      zoomOut: "縮小",
      panLeft: "\u2190 移動",
      panRight: "移動 \u2192",
      wholeRun: "全体",
      help: "ドラッグで拡大、ホイールでポインター位置を拡大縮小、横ホイールまたは Shift＋ホイールで移動、タッチ操作ではピンチとスワイプ、\u2190 \u2192 でカーソルを 1 フレーム（Shift 併用で 1 秒）移動、ダブルクリックで全体表示",
      dashed: "（破線）",
      legend: {
        speed: "列車速度",
        alarmSpeed: "有効な速度段の警報速度",
        allowance: "確認扱い後の許容速度",
        step: "速度段",
        brake: "ブレーキ指令（返却値）",
        driverBrake: "運転士のブレーキノッチ",
        power: "力行指令（返却値）",
        driverPower: "運転士の力行ノッチ",
      },
      readout: {
        t: "時刻",
        x: "位置 (m)",
        v: "速度 (km/h)",
        alarmSpeed: "警報速度 (km/h)",
        allowance: "確認扱い後の上限",
        step: "速度段",
        brake: "ブレーキ指令",
        driverBrake: "運転士のブレーキ",
        power: "力行指令",
        driverPower: "運転士の力行",
        rev: "レバーサー",
        states: "作動中",
      },
      cab: "運転台",
      cabAfter: function (time, f, n) {
        return time + " のフレーム後の運転台（" + n + " フレーム中 " + f + " 番目）";
      },
      states: {
        alarm: "速度超過警報",
        acknowledged: "警報確認済み",
        holdBrake: "プラグインがブレーキを保持",
        cutPower: "プラグインが力行を遮断",
        pattern: "パターン警告",
        beaconLamp: "地上子灯",
        forcedStop: "強制停止地上子を通過",
        side0: "0 側の扉が開",
        side1: "1 側の扉が開",
        pilot: "知らせ灯",
        doorSound: "戸開サウンド",
        hostDoors: "ホストの扉が開",
      },
      lit: "：点灯",
      blinking: "：点滅",
      litOrBlinking: "：点灯または点滅",
      looping: "：繰り返し再生",
      holdBrakeTip: "返却したブレーキ指令が運転士のブレーキノッチより強い",
      cutPowerTip: "返却した力行指令が運転士の力行ノッチより弱い",
      forcedStopTip: function (type) {
        return (
          "最初の種別 " +
          type +
          " の地上子から：速度制限モードまたはパターン不一致で決まらない限り、鉄道会社独自の表が速度段 0 を与える"
        );
      },
      doorSideTip: function (side, first, last) {
        return side + " 側の車側灯が点灯（パネル " + first + "〜" + last + "、値 1）";
      },
      hostDoorsRowTip: "ホストの扉、DoorOpen から DoorClose まで",
      spokenStep: " km/h、速度段 ",
      blank: "表示なし",
      stop: "0 停止",
      stepAxis: "速度段",
      notchAxis: "ノッチ",
      lanes: {
        track: "線路：信号、地上子、駅、停車",
        speed: "速度と有効な速度段の警報速度、または確認扱い後の許容速度",
        protection: "保安装置：速度段とプラグインの動作",
        driver: "運転士：ノッチの操作と指令、キー",
        doors: "扉：各側の車側灯、知らせ灯、サウンド、ホストの扉",
      },
      tooClose: function (n) {
        return "（近すぎてラベルを表示できない印が " + n + " 個：拡大してください）";
      },
    },
  };
  var LANG = lang === "ja" || lang === "en" ? lang : window.lumoraxPreferredLanguage();
  var T = TEXT[LANG];
  document.documentElement.lang = LANG;
  window.setCabLanguage(LANG);

  var D = JSON.parse(document.getElementById("lx-data").textContent);
  var F = decodeFrames(D.frames);
  var N = F.t.length;
  var names = window.lumoraxNamesIn(
    D.names || {
      panel: {},
      sound: {},
      keys: {},
      hostKeys: {},
      beacons: {},
    },
    LANG
  );

  var SLOTS = 256;
  // The cab's slots, sound commands and alarm speeds, from the registry data
  // the host wrote into the page (cabview.js reads it).
  var CN = window.lumoraxCabNumbers(names);
  var P = {
    alarm: CN.alarmLamp,
    acknowledged: CN.acknowledgeLamp,
    beaconLamp: CN.beaconLamp,
    pattern: CN.pattern,
    pilot: CN.pilot,
    indicator: CN.stepIndicator,
    menu: CN.menuScreen,
    doorScreen: CN.doorScreen,
    doorLampFirst: CN.doorLampFirst,
    doorLampsPerSide: CN.doorLampsPerSide,
    doorLampSide1Last: CN.doorLampSide1Last,
  };
  var S = {
    alarm: CN.soundAlarm,
    chimeFirst: CN.chimeFirst,
    chimeLast: CN.chimeLast,
    approachChime: CN.approachChime,
    doorOpen: CN.doorOpen,
  };
  var SOUND_STOP = CN.soundStop;
  var SOUND_ONCE = CN.soundOnce;
  var FORCED_STOP_BEACON = CN.forcedStopBeacon;
  var ALARM_SPEED_KMH = CN.alarmSpeedKmh; // by step; 0 for the stop step
  var CHECKPOINT_FRAMES = 128; // a full copy of the arrays every this many frames
  var LEFT_GUTTER_PX = 140; // room for the row labels; every lane's plot starts here
  var MIN_CHART_PX = 320;

  // One colour per series, each at least 4.5:1 on white.
  var COLOURS = {
    speed: "#1f5fbf",
    alarmSpeed: "#b03a2e",
    allowance: "#8a5a00",
    step: "#6c3483",
    brake: "#6e2c00",
    driverBrake: "#a04000",
    power: "#1e6b34",
    driverPower: "#0e6655",
  };
  // Fills of the state bands.
  var BANDS = {
    alarm: "#e6a39c",
    acknowledged: "#f3d27a",
    holdBrake: "#c9a48a",
    cutPower: "#9cc9a9",
    pattern: "#c7a4da",
    beaconLamp: "#a9c6e8",
    forcedStop: "#d98880",
    side0: "#f5b041",
    side1: "#e59866",
    pilot: "#82c996",
    doorSound: "#aed6f1",
    hostDoors: "#7f8c8d",
  };

  // --- The frames' columns ------------------------------------------------
  // The host writes each column as the differences of its integer values
  // (the trace's text without its decimal point), differenced once or
  // twice, in a text of URL-safe characters (Timeline.cpp says how). A page
  // made by hand may give plain arrays instead.
  function decodeFrames(frames) {
    var out = {};
    var n = frames.n !== undefined ? frames.n : frames.t.length;
    Object.keys(frames).forEach(function (k) {
      if (k !== "n") {
        out[k] = Array.isArray(frames[k]) ? frames[k] : decodeColumn(frames[k], n, k);
      }
    });
    return out;
  }
  // The frames are decoded first of all: the constants live in the function.
  function decodeColumn(col, n, name) {
    var DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    var DIGIT = new Int8Array(128).fill(-1);
    for (var di = 0; di < DIGITS.length; di++) {
      DIGIT[DIGITS.charCodeAt(di)] = di;
    }
    var NONE = 33; // "!"
    var RUN = 46; // "."
    var REPEAT = 126; // "~"
    var s = col.s;
    var i = 0;
    var sym = new Float64Array(n); // the differences; NaN: no value
    var k = 0;
    function bad(what) {
      return new Error("the page's data: column " + name + ": " + what + " at character " + i);
    }
    function number() {
      var z = 0;
      var mul = 1;
      var c;
      do {
        c = i < s.length ? DIGIT[s.charCodeAt(i)] : -1;
        if (c < 0) {
          throw bad("not a digit");
        }
        i++;
        z += (c & 31) * mul;
        mul *= 32;
      } while (c >= 32);
      return z % 2 === 0 ? z / 2 : -(z + 1) / 2;
    }
    function symbol() {
      if (s.charCodeAt(i) === NONE) {
        i++;
        return NaN;
      }
      return number();
    }
    while (i < s.length) {
      var ch = s.charCodeAt(i);
      var count;
      if (ch === RUN) {
        i++;
        count = number();
        var v = symbol();
        if (k + count > n) {
          throw bad("more frames than " + n);
        }
        sym.fill(v, k, k + count);
        k += count;
      } else if (ch === REPEAT) {
        i++;
        var p = number();
        count = p * number();
        if (p > k || k + count > n) {
          throw bad("a repeat outside the frames");
        }
        for (var r = 0; r < count; r++) {
          sym[k + r] = sym[k + r - p];
        }
        k += count;
      } else {
        if (k >= n) {
          throw bad("more frames than " + n);
        }
        sym[k++] = symbol();
      }
    }
    if (k !== n) {
      throw bad(k + " frames of " + n);
    }
    var scale = Math.pow(10, col.d || 0);
    var out = new Array(n);
    var value = 0;
    var step = 0;
    for (var f = 0; f < n; f++) {
      var d = sym[f];
      if (d !== d) {
        out[f] = null;
        continue;
      }
      if (col.o === 2) {
        step += d;
        value += step;
      } else {
        value += d;
      }
      out[f] = scale === 1 ? value : value / scale;
    }
    return out;
  }

  // --- The arrays at every frame --------------------------------------
  // Panel and sound changes in frame order; checkpoints hold full copies.
  function changeIndex(flat) {
    var start = new Int32Array(N + 1);
    var count = flat.length / 3;
    var k = 0;
    for (var f = 0; f <= N; f++) {
      while (k < count && flat[3 * k] < f) {
        k++;
      }
      start[f] = k;
    }
    return start;
  }
  var panelStart = changeIndex(D.panel);
  var soundStart = changeIndex(D.sound);

  function apply(flat, start, values, from, to) {
    for (var k = start[from]; k < start[to]; k++) {
      values[flat[3 * k + 1]] = flat[3 * k + 2];
    }
  }

  // The first frame that wrote each sound slot (N: none): a slot still at
  // its starting 0 has never been commanded.
  var soundFirstWrite = new Int32Array(SLOTS).fill(N);
  for (var w = D.sound.length / 3 - 1; w >= 0; w--) {
    soundFirstWrite[D.sound[3 * w + 1]] = D.sound[3 * w];
  }

  var checkpoints = [];
  (function () {
    var panel = new Int32Array(SLOTS);
    var sound = new Int32Array(SLOTS);
    for (var f = 0; f < N; f += CHECKPOINT_FRAMES) {
      checkpoints.push({ panel: panel.slice(), sound: sound.slice() });
      var to = Math.min(N, f + CHECKPOINT_FRAMES);
      apply(D.panel, panelStart, panel, f, to);
      apply(D.sound, soundStart, sound, f, to);
    }
  })();

  // The host's arrays after frame i.
  function slotsAt(i) {
    var c = Math.floor(i / CHECKPOINT_FRAMES);
    var cp = checkpoints[c];
    var panel = cp.panel.slice();
    var sound = cp.sound.slice();
    apply(D.panel, panelStart, panel, c * CHECKPOINT_FRAMES, i + 1);
    apply(D.sound, soundStart, sound, c * CHECKPOINT_FRAMES, i + 1);
    return { panel: panel, sound: sound };
  }

  // Per-frame values the lanes draw, from one pass over the changes.
  var step = new Array(N);
  var alarmSpeed = new Array(N);
  var state = {};
  var stateNames = [
    "alarm",
    "acknowledged",
    "holdBrake",
    "cutPower",
    "pattern",
    "beaconLamp",
    "forcedStop",
    "side0",
    "side1",
    "pilot",
    "doorSound",
    "hostDoors",
  ];
  stateNames.forEach(function (n) {
    state[n] = new Uint8Array(N);
  });
  var screenAt = new Int8Array(N); // 0 normal, 1 setting menu, 2 door-control screen
  var chimes = []; // [frame, slot]
  var forcedFrom = N;
  D.calls.forEach(function (c) {
    if (c[1] === "SetBeaconData" && Number(c[2][0]) === FORCED_STOP_BEACON) {
      forcedFrom = Math.min(forcedFrom, c[0]);
    }
  });
  (function () {
    var panel = new Int32Array(SLOTS);
    var sound = new Int32Array(SLOTS);
    var doorSoundWritten = false;
    for (var f = 0; f < N; f++) {
      apply(D.panel, panelStart, panel, f, f + 1);
      for (var k = soundStart[f]; k < soundStart[f + 1]; k++) {
        var slot = D.sound[3 * k + 1];
        var value = D.sound[3 * k + 2];
        sound[slot] = value;
        if (slot === S.doorOpen) {
          doorSoundWritten = true;
        }
        if (
          value === SOUND_ONCE &&
          ((slot >= S.chimeFirst && slot <= S.chimeLast) || slot === S.approachChime)
        ) {
          chimes.push([f, slot]);
        }
      }
      var ind = panel[P.indicator];
      step[f] = ind > 0 ? ind - 1 : -1;
      alarmSpeed[f] =
        step[f] >= 1 && step[f] < ALARM_SPEED_KMH.length ? ALARM_SPEED_KMH[step[f]] : 0;
      state.alarm[f] = panel[P.alarm] !== 0 ? 1 : 0;
      state.acknowledged[f] = panel[P.acknowledged] !== 0 ? 1 : 0;
      state.holdBrake[f] = F.brake[f] > F.driverBrake[f] ? 1 : 0;
      state.cutPower[f] = F.power[f] < F.driverPower[f] ? 1 : 0;
      state.pattern[f] = panel[P.pattern] !== 0 ? 1 : 0;
      state.beaconLamp[f] = panel[P.beaconLamp] !== 0 ? 1 : 0;
      state.forcedStop[f] = f >= forcedFrom ? 1 : 0;
      var lit0 = 0;
      var lit1 = 0;
      // Side 0 from the first lamp up to side 1's first; side 1 to its last.
      for (var s0 = P.doorLampFirst; s0 < P.doorLampFirst + P.doorLampsPerSide; s0++) {
        if (panel[s0] === 1) {
          lit0 = 1;
        }
      }
      for (
        var s1 = P.doorLampFirst + P.doorLampsPerSide;
        s1 <= P.doorLampSide1Last && s1 < SLOTS;
        s1++
      ) {
        if (panel[s1] === 1) {
          lit1 = 1;
        }
      }
      state.side0[f] = lit0;
      state.side1[f] = lit1;
      state.pilot[f] = panel[P.pilot] !== 0 ? 1 : 0;
      var ds = sound[S.doorOpen];
      state.doorSound[f] = doorSoundWritten && ds <= 0 && ds > SOUND_STOP ? 1 : 0;
      state.hostDoors[f] = F.hostDoors[f];
      screenAt[f] = panel[P.doorScreen] !== 0 ? 2 : panel[P.menu] !== 0 ? 1 : 0;
    }
  })();

  // The acknowledged allowance: while the acknowledgement lamp is lit in a
  // step below the one that ends it, the train may run up to the registry's
  // acknowledged limit without alarm. The speed lane draws that instead of
  // the step's alarm speed there (alarmDrawn: null where the allowance holds).
  var allowance = new Array(N);
  var alarmDrawn = new Array(N);
  for (var af = 0; af < N; af++) {
    var allowed = state.acknowledged[af] && step[af] < CN.acknowledgeEndStep;
    allowance[af] = allowed ? CN.acknowledgedLimitKmh : null;
    alarmDrawn[af] = allowed ? null : alarmSpeed[af];
  }

  // Slots with more than one use are named for the use that wrote them last:
  // the cause is read from the calls made before the frame of the write.
  var CAUSE_OF_CALL = {
    SetBeaconData: "beacon",
    DoorOpen: "door",
    DoorClose: "door",
    KeyDown: "key",
    KeyUp: "key",
    SetPower: "handle",
    SetBrake: "handle",
    SetVehicleSpec: "setUp",
    Initialize: "initialize",
  };
  var CAUSE_ORDER = ["beacon", "door", "key", "handle", "setUp", "initialize"];
  var callCauses = {}; // frame: [cause...]
  D.calls.forEach(function (c) {
    var cause = CAUSE_OF_CALL[c[1]];
    if (cause) {
      (callCauses[c[0]] = callCauses[c[0]] || []).push(cause);
    }
  });
  function causeAt(f, uses) {
    var causes = callCauses[f] || [];
    for (var i = 0; i < CAUSE_ORDER.length; i++) {
      if (causes.indexOf(CAUSE_ORDER[i]) >= 0 && uses[CAUSE_ORDER[i]]) {
        return CAUSE_ORDER[i];
      }
    }
    return uses.frame ? "frame" : null;
  }
  var lastWriter = { panel: {}, sound: {} }; // slot: [[frame, name]...] in frame order
  [
    ["panel", D.panel, names.panelUses || {}],
    ["sound", D.sound, names.soundUses || {}],
  ].forEach(function (a) {
    for (var k = 0; k < a[1].length; k += 3) {
      var slot = a[1][k + 1];
      var uses = a[2][slot];
      if (uses) {
        var cause = causeAt(a[1][k], uses);
        if (cause) {
          (lastWriter[a[0]][slot] = lastWriter[a[0]][slot] || []).push([a[1][k], uses[cause]]);
        }
      }
    }
  });
  // The names table at frame f: shared slots named for their last writer.
  function namesAt(f) {
    var out = {
      panel: Object.assign({}, names.panel),
      sound: Object.assign({}, names.sound),
      numbers: names.numbers,
      displays: names.displays,
      panelValues: names.panelValues,
    };
    ["panel", "sound"].forEach(function (array) {
      Object.keys(lastWriter[array]).forEach(function (slot) {
        var list = lastWriter[array][slot];
        for (var i = list.length - 1; i >= 0; i--) {
          if (list[i][0] <= f) {
            out[array][slot] = list[i][1];
            break;
          }
        }
      });
    });
    return out;
  }

  // --- Text ---------------------------------------------------------------
  function clock(ms) {
    var neg = ms < 0;
    var v = Math.abs(ms);
    var h = Math.floor(v / 3600000);
    var m = Math.floor(v / 60000) % 60;
    var s = Math.floor(v / 1000) % 60;
    var milli = v % 1000;
    var two = function (n) {
      return (n < 10 ? "0" : "") + n;
    };
    var text = (h > 0 ? h + ":" + two(m) : two(m)) + ":" + two(s);
    return (neg ? "-" : "") + text + "." + String(1000 + milli).slice(1);
  }
  // Tick text: whole seconds; tenths only where the zoom puts ticks between them.
  function tickClock(seconds) {
    var tenths = Math.round(Math.abs(seconds) * 10);
    var v = Math.floor(tenths / 10);
    var h = Math.floor(v / 3600);
    var m = Math.floor(v / 60) % 60;
    var s = v % 60;
    var two = function (n) {
      return (n < 10 ? "0" : "") + n;
    };
    return (
      (seconds < 0 ? "-" : "") +
      (h > 0 ? h + ":" + two(m) : m) +
      ":" +
      two(s) +
      (tenths % 10 !== 0 ? "." + (tenths % 10) : "")
    );
  }
  function numText(v, digits) {
    return v === null || v === undefined ? "nan" : v.toFixed(digits);
  }
  function slotName(array, slot) {
    var n = names[array] && names[array][slot];
    var at = T.arrays[array] + " " + slot;
    return n ? n + " (" + at + ")" : at;
  }
  function keyText(key, screen) {
    var host = names.hostKeys && names.hostKeys[key];
    var use = names.keys && names.keys[screen] && names.keys[screen][key];
    return T.key + key + (host ? " " + host : "") + (use ? ": " + use : "");
  }
  function beaconText(type) {
    var n = names.beacons && names.beacons[type];
    return T.beacon + type + (n ? " " + n : "");
  }
  // A message box's text, short enough for a label.
  var LABEL_CHARS = 18;
  function shortText(text) {
    var t = String(text);
    return t.length > LABEL_CHARS ? t.slice(0, LABEL_CHARS - 1) + "\u2026" : t;
  }
  function where(f) {
    return clock(F.t[f]) + ", " + numText(F.x[f], 1) + " m";
  }

  // --- Axis mode ------------------------------------------------------------
  var distanceOk = true;
  for (var q = 1; q < N; q++) {
    if (F.x[q] === null || F.x[q - 1] === null || F.x[q] < F.x[q - 1]) {
      distanceOk = false;
      break;
    }
  }
  var mode = "time";
  function xOf(f) {
    return mode === "time" ? F.t[f] / 1000 : F.x[f];
  }
  // First frame whose front has reached a position; -1 if never.
  function frameAtLocation(pos) {
    if (distanceOk && N > 0 && F.x[0] !== null) {
      var lo = 0;
      var hi = N; // the first frame at or past pos lies in [lo, hi]
      while (lo < hi) {
        var mid = (lo + hi) >> 1;
        if (F.x[mid] >= pos) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      return lo < N ? lo : -1;
    }
    for (var f = 0; f < N; f++) {
      if (F.x[f] !== null && F.x[f] >= pos) {
        return f;
      }
    }
    return -1;
  }

  // The position (m) of the first track signal ahead of the train at frame f;
  // null without a track or a location.
  var trackSignals = D.track
    ? D.track.signals
        .map(function (s) {
          return s[0];
        })
        .sort(function (a, b) {
          return a - b;
        })
    : [];

  // A route's signal key by the signal's position (m), where the data has one.
  var signalKeys = {};
  if (D.track) {
    D.track.signals.forEach(function (s) {
      if (s[2]) {
        signalKeys[s[0]] = s[2];
      }
    });
  }
  // "signal KEY" for a route's signal, else "signal 400 m".
  function signalName(pos) {
    return signalKeys[pos] !== undefined
      ? T.signal + " " + signalKeys[pos]
      : T.signal + " " + pos.toFixed(0) + " m";
  }
  function signalKeyText(pos) {
    return signalKeys[pos] !== undefined ? T.signalKey(signalKeys[pos]) : "";
  }

  // The section the train's front is in at frame f: its signal, the last one
  // at or behind the front (null before the first). SetSignal carries that
  // section's aspect.
  function signalBehind(f) {
    var x = F.x[f];
    if (x === null || x === undefined) {
      return null;
    }
    var found = null;
    for (var i = 0; i < trackSignals.length && trackSignals[i] <= x; i++) {
      found = trackSignals[i];
    }
    return found;
  }

  // --- Markers --------------------------------------------------------------
  // [frame, kind, label, tooltip, at (x in the distance mode; null: the
  // frame's), short label (for a crowded view; default: the label cut)]
  var marks = { track: [], protection: [], driver: [], doors: [] };
  (function () {
    // Where the train passes each track signal: the aspect the host sends
    // there is that signal's own, for the section it begins, and one mark
    // says both.
    var passedAt = {}; // frame: signal position
    var merged = {}; // signal positions told by an aspect mark
    if (D.track) {
      D.track.signals.forEach(function (s) {
        var f = frameAtLocation(s[0]);
        if (f >= 0) {
          passedAt[f] = s[0];
        }
      });
    }
    function passedNear(f) {
      for (var g = f - 1; g <= f + 1; g++) {
        if (passedAt[g] !== undefined && !merged[passedAt[g]]) {
          return passedAt[g];
        }
      }
      return null;
    }
    D.calls.forEach(function (c) {
      var f = Math.min(c[0], N - 1);
      if (f < 0) {
        return;
      }
      var name = c[1];
      var a = c[2];
      var before = T.before(where(f));
      if (name === "SetSignal") {
        // The signal the aspect belongs to: the section the train is in.
        var own = signalBehind(f);
        var passed = passedNear(f);
        if (passed !== null) {
          merged[passed] = true;
        }
        marks.track.push([
          f,
          "signal",
          (own !== null ? signalName(own) : T.signal) + ": " + a[0],
          T.signalTip(a[0], own, own !== null ? signalKeyText(own) : "", passed, before),
          undefined,
          (own !== null
            ? signalKeys[own] !== undefined
              ? signalKeys[own]
              : own.toFixed(0)
            : T.section) +
            ": " +
            a[0],
        ]);
      } else if (name === "SetBeaconData") {
        var type = Number(a[0]);
        marks.track.push([
          f,
          "beacon",
          T.beaconLabel(
            type +
              (names.beacons[type] ? " " + names.beacons[type] : "") +
              (a[3] !== "0" ? " " + a[3] : ""),
            Number(a[2]),
            a[1]
          ),
          T.beaconTip(beaconText(type), a, Number(a[2]), before),
          undefined,
          type + (a[3] !== "0" ? " " + a[3] : "") + ", " + Number(a[2]) + " m",
        ]);
      } else if (name === "KeyDown") {
        var key = Number(a[0]);
        var scr = f > 0 ? screenAt[f - 1] : 0;
        var use = names.keys[scr] && names.keys[scr][key];
        var label = (names.hostKeys[key] || T.key + key) + (use ? " " + use : "");
        marks.driver.push([
          f,
          "key",
          label,
          keyText(key, scr) + T.pressed(before),
          undefined,
          names.hostKeys[key] || T.key + key,
        ]);
      } else if (name === "SetReverser" || name === "HornBlow") {
        marks.driver.push([
          f,
          "call",
          name === "HornBlow" ? T.horn : T.reverser + a[0],
          name + "(" + a[0] + ")\n" + before,
        ]);
      } else if (name === "DoorOpen" || name === "DoorClose") {
        marks.doors.push([
          f,
          "call",
          name === "DoorOpen" ? T.hostOpens : T.hostCloses,
          name + T.hostDoorsTip + before,
        ]);
      } else if (name === "Initialize" || name === "SetVehicleSpec") {
        marks.driver.push([
          f,
          "call",
          name === "Initialize" ? "Initialize" : T.vehicle,
          name + "(" + a.join(", ") + ")\n" + before,
        ]);
      }
      c[4].forEach(function (m) {
        marks.protection.push([f, "message", shortText(m), T.messageBy(m, name, before)]);
      });
    });
    D.messages.forEach(function (m) {
      marks.protection.push([m[0], "message", shortText(m[1]), T.messageDuring(m[1], where(m[0]))]);
    });
    // The checks that broke (the protection's properties, the expect lines),
    // [frame, frames, name, text] each: the data has them only when one broke.
    (D.checks || []).forEach(function (c) {
      if (N === 0) {
        return;
      }
      var f = Math.max(0, Math.min(c[0], N - 1));
      // The property by its name in the page's language; what broke it as
      // the host's check wrote it.
      var check = T.checks[c[2]] || c[2];
      marks.protection.push([
        f,
        "check",
        check + T.checkColon + c[3],
        T.checkTip(check === c[2] ? check : check + " (" + c[2] + ")", c[3], c[1], where(f)),
        undefined,
        check,
      ]);
    });
    chimes.forEach(function (c) {
      marks.doors.push([
        c[0],
        "chime",
        // The registry's name of the chime's slot.
        names.sound[c[1]] || T.chime,
        T.playedOnce(slotName("sound", c[1]), where(c[0])),
      ]);
    });
    if (D.track) {
      D.track.signals.forEach(function (s) {
        var f = frameAtLocation(s[0]);
        if (f >= 0 && !merged[s[0]]) {
          marks.track.push([
            f,
            "signal",
            T.passes + signalName(s[0]),
            T.trackSignalTip(s[0], signalKeyText(s[0]), s[1], where(f)),
            s[0],
            "\u2192 " + (s[2] ? s[2] : s[0].toFixed(0)),
          ]);
        }
      });
      D.track.stations.forEach(function (s) {
        var f = frameAtLocation(s[0] - s[2]);
        if (f >= 0) {
          // A route's station is named, with its place in the tooltip.
          marks.track.push([
            f,
            "station",
            s[3] ? T.station + s[3] : T.station + s[0].toFixed(0) + " m",
            T.stationTip(s, where(f)),
            s[0],
            s[3] ? s[3] : undefined,
          ]);
        }
      });
    }
    // Stop marks: where the train came to a stand after moving.
    for (var f = 1; f < N; f++) {
      if (F.v[f] === 0 && F.v[f - 1] !== 0 && F.v[f - 1] !== null) {
        var near = "";
        if (D.track) {
          D.track.stations.forEach(function (s) {
            var off = F.x[f] - s[0];
            if (Math.abs(off) <= 50) {
              near = T.nearStation((off >= 0 ? "+" : "") + off.toFixed(2), s[3], s[0]);
            }
          });
        }
        marks.track.push([
          f,
          "stand",
          T.stand,
          T.standTip(numText(F.x[f], 3), near, clock(F.t[f])),
        ]);
      }
    }
    Object.keys(marks).forEach(function (k) {
      marks[k].sort(function (p, q) {
        return p[0] - q[0];
      });
    });
  })();

  // Intervals [from, to) of the frames where a state holds.
  function intervals(values) {
    var out = [];
    var f = 0;
    while (f < N) {
      if (!values[f]) {
        f++;
        continue;
      }
      var g = f;
      while (g + 1 < N && values[g + 1]) {
        g++;
      }
      out.push([f, Math.min(g + 1, N - 1)]);
      f = g + 1;
    }
    return out;
  }

  // --- Page -------------------------------------------------------------------
  var app = document.getElementById("lx-app");
  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) {
      e.className = cls;
    }
    if (text !== undefined) {
      e.textContent = text;
    }
    return e;
  }
  var date = new Date(D.calendarSeconds * 1000);
  var dateText = isNaN(date.getTime())
    ? String(D.calendarSeconds) + " s"
    : date
        .toISOString()
        .replace("T", " ")
        .replace(/\.\d+Z$/, " UTC");
  document.title = T.title + D.name;
  var head = el("div", "lx-head");
  head.appendChild(el("h1", "", D.name));
  // The language button, named in the language it switches to.
  var langButton = el("button", "lx-lang", T.language);
  langButton.id = "lx-lang";
  langButton.type = "button";
  langButton.lang = T.other;
  langButton.setAttribute("aria-label", T.languageLabel);
  langButton.title = T.languageLabel;
  langButton.addEventListener("click", function () {
    var state = { mode: mode, range: range ? range.slice() : null, frame: shownFrame, focus: true };
    document.removeEventListener("keydown", onKeyDown);
    window.removeEventListener("resize", onResize);
    clearTimeout(resizeTimer);
    charts.forEach(function (c) {
      c.destroy();
    });
    app.textContent = "";
    page(T.other, state);
  });
  head.appendChild(langButton);
  app.appendChild(head);
  var sub = el(
    "p",
    "lx-sub",
    T.summary(
      dateText,
      D.calendarSeconds,
      N,
      N > 0 ? clock(F.t[0]) : "",
      N > 0 ? clock(F.t[N - 1]) : ""
    )
  );
  sub.id = "lx-summary";
  app.appendChild(sub);

  var grid = el("div", "lx-grid");
  app.appendChild(grid);
  var main = el("main", "lx-main");
  var side = el("aside", "lx-side");
  side.setAttribute("aria-label", T.side);
  grid.appendChild(main);
  grid.appendChild(side);

  var tools = el("div", "lx-tools");
  main.appendChild(tools);
  var axisSel = el("select");
  axisSel.id = "lx-axis";
  axisSel.setAttribute("aria-label", T.axis);
  [
    ["time", T.timeAxis],
    ["distance", T.distanceAxis],
  ].forEach(function (o) {
    var opt = el("option", "", o[1]);
    opt.value = o[0];
    if (o[0] === "distance" && !distanceOk) {
      opt.disabled = true;
      opt.textContent = T.backwards;
    }
    axisSel.appendChild(opt);
  });
  tools.appendChild(axisSel);
  function button(text, id, action) {
    var b = el("button", "", text);
    b.id = id;
    b.type = "button";
    b.addEventListener("click", action);
    tools.appendChild(b);
  }
  button(T.zoomIn, "lx-zoom-in", function () {
    zoomBy(0.5, null);
  });
  button(T.zoomOut, "lx-zoom-out", function () {
    zoomBy(2, null);
  });
  button(T.panLeft, "lx-pan-left", function () {
    panBy(-0.25);
  });
  button(T.panRight, "lx-pan-right", function () {
    panBy(0.25);
  });
  button(T.wholeRun, "lx-reset", function () {
    setRange(null);
  });
  tools.appendChild(el("span", "lx-help", T.help));

  var legend = el("div", "lx-legend");
  legend.id = "lx-legend";
  main.appendChild(legend);
  function swatch(colour, dashed, fill) {
    var sw = el("span", "lx-sw");
    if (fill) {
      sw.style.background = colour;
    } else {
      sw.style.borderTop = "2px " + (dashed ? "dashed " : "solid ") + colour;
      sw.style.height = "0";
    }
    sw.setAttribute("data-colour", colour);
    return sw;
  }
  var LEGEND = [
    ["speed"],
    ["alarmSpeed"],
    ["allowance", true],
    ["step"],
    ["brake"],
    ["driverBrake", true],
    ["power"],
    ["driverPower", true],
  ];
  LEGEND.forEach(function (l) {
    var s = el("span");
    s.setAttribute("data-series", l[0]);
    s.appendChild(swatch(COLOURS[l[0]], l[1]));
    var t = el("span", "", " " + T.legend[l[0]] + (l[1] ? T.dashed : ""));
    t.style.color = COLOURS[l[0]];
    s.appendChild(t);
    legend.appendChild(s);
  });

  var lanesBox = el("div");
  lanesBox.id = "lx-lanes";
  main.appendChild(lanesBox);

  // Cursor readout and cab view, beside the lanes.
  var readout = el("table", "lx-readout");
  readout.id = "lx-readout";
  side.appendChild(readout);
  var READOUT = [
    ["t", null],
    ["x", null],
    ["v", "speed"],
    ["alarmSpeed", "alarmSpeed"],
    ["allowance", "allowance"],
    ["step", "step"],
    ["brake", "brake"],
    ["driverBrake", "driverBrake"],
    ["power", "power"],
    ["driverPower", "driverPower"],
    ["rev", null],
    ["states", null],
  ];
  var readCells = {};
  READOUT.forEach(function (r) {
    var tr = el("tr");
    tr.setAttribute("data-field", r[0]);
    var c0 = el("td");
    if (r[1]) {
      c0.appendChild(
        swatch(
          COLOURS[r[1]],
          r[1] === "driverBrake" || r[1] === "driverPower" || r[1] === "allowance"
        )
      );
    }
    tr.appendChild(c0);
    tr.appendChild(el("td", "", T.readout[r[0]]));
    var v = el("td", "lx-val");
    tr.appendChild(v);
    readCells[r[0]] = v;
    readout.appendChild(tr);
  });
  readCells.states.style.fontFamily = "sans-serif";
  readCells.states.style.textAlign = "left";
  var cabHead = el("div", "lx-cabhead", T.cab);
  cabHead.id = "lx-cab-head";
  side.appendChild(cabHead);
  var cab = el("div");
  cab.id = "lx-cab";
  side.appendChild(cab);

  var STATE_WORDS = T.states;

  // Where each state row comes from.
  var ROW_TIPS = {
    alarm: slotName("panel", P.alarm) + T.lit,
    acknowledged: slotName("panel", P.acknowledged) + T.lit,
    holdBrake: T.holdBrakeTip,
    cutPower: T.cutPowerTip,
    pattern: slotName("panel", P.pattern) + T.blinking,
    beaconLamp: slotName("panel", P.beaconLamp) + T.litOrBlinking,
    forcedStop: T.forcedStopTip(FORCED_STOP_BEACON),
    side0: T.doorSideTip(0, P.doorLampFirst, P.doorLampFirst + P.doorLampsPerSide - 1),
    side1: T.doorSideTip(1, P.doorLampFirst + P.doorLampsPerSide, P.doorLampSide1Last),
    pilot: slotName("panel", P.pilot) + T.lit,
    doorSound: slotName("sound", S.doorOpen) + T.looping,
    hostDoors: T.hostDoorsRowTip,
  };

  // The frame the keys move from, and the cursor drawn at a frame: the
  // setCursor hook takes it rather than the frame nearest the pixel, which
  // at a wide view holds many frames.
  var keyCursor = null; // {frame, left}: the cursor the keys put at a pixel
  function showAndMark(u, left) {
    if (keyCursor !== null && Math.abs(left - keyCursor.left) < 0.5) {
      show(keyCursor.frame);
      return;
    }
    keyCursor = null;
    show(nearestFrame(u.posToVal(left, "x")));
  }
  function cursorTo(f) {
    f = Math.max(0, Math.min(N - 1, f));
    var x = xOf(f);
    var r = current();
    if (x < r[0] || x > r[1]) {
      var half = (r[1] - r[0]) / 2;
      setRange([x - half, x + half]);
    }
    var u = charts[1];
    keyCursor = { frame: f, left: u.valToPos(x, "x") };
    u.setCursor({ left: keyCursor.left, top: u.over.clientHeight / 2 });
    show(f);
    // For a screen reader: where the keys took the cursor and what holds there.
    spoken.textContent =
      clock(F.t[f]) +
      ", " +
      numText(F.v[f], 1) +
      T.spokenStep +
      (step[f] < 0 ? T.blank : step[f]) +
      (readCells.states.textContent !== "\u2013" ? ", " + readCells.states.textContent : "") +
      messagesAt(f);
  }
  var KEY_SECOND_MS = 1000;
  // The frame a second (shift) or one frame away from f, towards dir.
  function frameFrom(f, dir, second) {
    if (!second) {
      return f + dir;
    }
    var g = f;
    while (g + dir >= 0 && g + dir < N && Math.abs(F.t[g + dir] - F.t[f]) < KEY_SECOND_MS) {
      g += dir;
    }
    return g + dir;
  }
  document.addEventListener("keydown", onKeyDown);
  function onKeyDown(e) {
    var tag = e.target && e.target.tagName;
    if (
      tag === "SELECT" ||
      tag === "INPUT" ||
      tag === "TEXTAREA" ||
      e.ctrlKey ||
      e.altKey ||
      e.metaKey
    ) {
      return;
    }
    var dir = e.key === "ArrowRight" ? 1 : e.key === "ArrowLeft" ? -1 : 0;
    if (dir !== 0 && N > 0) {
      e.preventDefault();
      cursorTo(frameFrom(shownFrame < 0 ? 0 : shownFrame, dir, e.shiftKey));
    }
  }

  var spoken = el("div", "lx-sr");
  spoken.id = "lx-spoken";
  spoken.setAttribute("aria-live", "polite");
  app.appendChild(spoken);
  // The message boxes shown at frame f, for the live region.
  function messagesAt(f) {
    var out = "";
    marks.protection.forEach(function (m) {
      if (m[0] === f && (m[1] === "message" || m[1] === "check")) {
        out += ", " + m[3].split("\n")[0];
      }
    });
    return out;
  }

  var shownFrame = -1;
  function show(f) {
    if (f === null || f === undefined || f < 0 || f >= N || f === shownFrame) {
      return;
    }
    shownFrame = f;
    readCells.t.textContent = clock(F.t[f]);
    readCells.t.setAttribute("data-ms", String(F.t[f]));
    readCells.x.textContent = numText(F.x[f], 3);
    readCells.v.textContent = numText(F.v[f], 2);
    readCells.alarmSpeed.textContent = String(alarmSpeed[f]);
    readCells.allowance.textContent = allowance[f] === null ? "\u2013" : allowance[f] + " km/h";
    readCells.step.textContent = step[f] < 0 ? T.blank : String(step[f]);
    readCells.brake.textContent = String(F.brake[f]);
    readCells.driverBrake.textContent = String(F.driverBrake[f]);
    readCells.power.textContent = String(F.power[f]);
    readCells.driverPower.textContent = String(F.driverPower[f]);
    readCells.rev.textContent = String(F.rev[f]);
    var on = [];
    stateNames.forEach(function (n) {
      if (state[n][f]) {
        on.push(STATE_WORDS[n]);
      }
    });
    readCells.states.textContent = on.length ? on.join(", ") : "\u2013";
    cabHead.textContent = T.cabAfter(clock(F.t[f]), f + 1, N);
    cabHead.setAttribute("data-frame", String(f));
    var slots = slotsAt(f);
    var frameNames = namesAt(f);
    var written = new Array(SLOTS);
    for (var k = 0; k < SLOTS; k++) {
      written[k] = soundFirstWrite[k] <= f;
    }
    window.drawCab(cab, slots.panel, slots.sound, frameNames, written);
  }

  // --- Lanes ------------------------------------------------------------------
  var charts = [];
  var laneDefs = [];
  var MIN_DRAG_PX = 4; // a shorter drag is a click
  var range = null; // [min, max] of the x scale; null: the whole run

  // A value holds from its frame to the next.
  var stepped = uPlot.paths.stepped({ align: 1 });

  function xAxis(side) {
    return {
      side: side === "top" ? 0 : 2,
      scale: "x",
      size: 28,
      gap: 4,
      values: function (u, splits) {
        return splits.map(function (v) {
          return mode === "time" ? tickClock(v) : v.toFixed(0) + " m";
        });
      },
      incrs:
        mode === "time"
          ? [0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200]
          : [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000],
      grid: { stroke: "#e6e6e6" },
    };
  }
  function stepText(v) {
    if (v === -1) {
      return T.blank;
    }
    return v === 0 ? T.stop : v + " \u00b7 " + ALARM_SPEED_KMH[v] + " km/h";
  }
  // The protection lane's value axis: blank, then every step with the alarm
  // speed the registry gives it ("3 \u00b7 51 km/h").
  function stepAxis() {
    var steps = [-1];
    for (var k = 0; k < ALARM_SPEED_KMH.length; k++) {
      steps.push(k);
    }
    var axis = yAxis(T.stepAxis, function (u, splits) {
      return splits.map(stepText);
    });
    axis.splits = function () {
      return steps;
    };
    return axis;
  }
  function hiddenXAxis() {
    return { scale: "x", show: false, grid: { stroke: "#eeeeee" } };
  }
  // A value axis; lanes without values (marks, bands) get no grid lines.
  function yAxis(label, values, noGrid) {
    return {
      scale: "y",
      size: LEFT_GUTTER_PX,
      label: label,
      labelSize: 16,
      labelGap: 0,
      gap: 4,
      values: values,
      grid: noGrid ? { show: false } : { stroke: "#eeeeee" },
      ticks: { show: !noGrid },
    };
  }

  // Runs draw(ctx) with the canvas clipped to the plot area.
  function clipped(u, draw) {
    var ctx = u.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(u.bbox.left, u.bbox.top, u.bbox.width, u.bbox.height);
    ctx.clip();
    draw(ctx);
    ctx.restore();
  }

  // A base line under each row of bands, so that an empty row reads as one.
  function rowLines(u, ctx, top, h, count) {
    ctx.fillStyle = "#b3b3b3";
    for (var i = 1; i <= count; i++) {
      ctx.fillRect(u.bbox.left, Math.round(top + i * h) - 1, u.bbox.width, 1);
    }
  }

  // The intervals of each state, found once; a redraw walks those in view.
  var stateIntervals = {};
  stateNames.forEach(function (n) {
    stateIntervals[n] = intervals(state[n]);
  });
  function visibleIntervals(u, rowName) {
    var list = stateIntervals[rowName];
    var f0 = frameAtX(u.scales.x.min);
    var f1 = frameAtX(u.scales.x.max) + 1;
    return list.filter(function (iv) {
      return iv[1] >= f0 && iv[0] <= f1;
    });
  }

  // --- What the lanes draw: at most about two points a pixel -------------------
  // Per series, a pyramid of summaries: level L holds, for every run of 2^L
  // frames, the least and the greatest value and the frames they are at. A
  // view of many frames draws, for every run of its level, the extreme met
  // first at the run's first frame and the other at its last, so that a lane
  // costs what its width costs, whatever the frames.
  function pyramid(values) {
    var levels = [];
    var n = values.length;
    var size = 1;
    var prev = null;
    while (size < n) {
      size *= 2;
      var count = Math.ceil(n / size);
      var lv = {
        lo: new Float64Array(count),
        hi: new Float64Array(count),
        loAt: new Int32Array(count),
        hiAt: new Int32Array(count),
      };
      for (var b = 0; b < count; b++) {
        var lo = Infinity;
        var hi = -Infinity;
        var loAt = -1;
        var hiAt = -1;
        for (var c = 2 * b; c < 2 * b + 2; c++) {
          var cLo, cHi, cLoAt, cHiAt;
          if (prev === null) {
            if (c >= n || values[c] === null || values[c] !== values[c]) {
              continue;
            }
            cLo = cHi = values[c];
            cLoAt = cHiAt = c;
          } else {
            if (c >= prev.lo.length || prev.loAt[c] < 0) {
              continue;
            }
            cLo = prev.lo[c];
            cHi = prev.hi[c];
            cLoAt = prev.loAt[c];
            cHiAt = prev.hiAt[c];
          }
          if (cLo < lo) {
            lo = cLo;
            loAt = cLoAt;
          }
          if (cHi > hi) {
            hi = cHi;
            hiAt = cHiAt;
          }
        }
        lv.lo[b] = lo;
        lv.hi[b] = hi;
        lv.loAt[b] = loAt;
        lv.hiAt[b] = hiAt;
      }
      levels.push(lv);
      prev = lv;
    }
    return levels;
  }

  // The first frame whose x is at or past v (xOf grows with the frame, in
  // either axis mode; the distance mode is offered only then).
  function frameAtX(v) {
    var lo = 0;
    var hi = N - 1;
    if (N === 0 || v <= xOf(0)) {
      return 0;
    }
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (xOf(mid) >= v) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }
  // The frame nearest to v.
  function nearestFrame(v) {
    var f = frameAtX(v);
    if (f > 0 && Math.abs(xOf(f - 1) - v) <= Math.abs(xOf(f) - v)) {
      return f - 1;
    }
    return f;
  }

  // uPlot's data for frames f0..f1 at most `points` points wide: the x
  // values and each series' values; frames[k] is the frame of point k.
  function summary(columns, pyramids, f0, f1, points) {
    var count = f1 - f0 + 1;
    var xs = [];
    var frames = [];
    var ys = columns.map(function () {
      return [];
    });
    if (count <= points) {
      for (var f = f0; f <= f1; f++) {
        xs.push(xOf(f));
        frames.push(f);
        for (var c = 0; c < columns.length; c++) {
          ys[c].push(columns[c][f]);
        }
      }
      return { data: [xs].concat(ys), frames: frames };
    }
    // The level whose runs put at most points / 2 runs in view.
    var level = 0;
    while (count >> (level + 1) > points / 2) {
      level++;
    }
    var size = 1 << (level + 1);
    for (var b = Math.floor(f0 / size); b * size <= f1; b++) {
      var first = b * size;
      var last = Math.min(N - 1, first + size - 1);
      xs.push(xOf(first), xOf(last));
      frames.push(first, last);
      for (var k = 0; k < columns.length; k++) {
        var lv = pyramids[k][level];
        if (lv.loAt[b] < 0) {
          ys[k].push(null, null);
        } else if (lv.loAt[b] <= lv.hiAt[b]) {
          ys[k].push(lv.lo[b], lv.hi[b]);
        } else {
          ys[k].push(lv.hi[b], lv.lo[b]);
        }
      }
    }
    return { data: [xs].concat(ys), frames: frames };
  }

  // Every lane's data for the range in force, at its width.
  function refreshData() {
    var r = current();
    var f0 = Math.max(0, frameAtX(r[0]) - 1);
    var f1 = Math.min(N - 1, frameAtX(r[1]) + 1);
    charts.forEach(function (u) {
      var def = u.lxDef;
      if (!def.columns) {
        def.columns = def.data();
        def.pyramids = def.columns.map(pyramid);
      }
      var points = Math.max(2, Math.round(u.bbox.width / devicePixelRatio) || chartWidth());
      var sm = summary(def.columns, def.pyramids, f0, f1, 2 * points);
      u.lxFrames = sm.frames;
      u.setData(sm.data, false);
    });
  }

  function drawShade(rowName) {
    return function (u) {
      clipped(u, function (ctx) {
        ctx.fillStyle = "rgba(230,163,156,0.35)";
        visibleIntervals(u, rowName).forEach(function (iv) {
          var x0 = u.valToPos(xOf(iv[0]), "x", true);
          var x1 = u.valToPos(xOf(iv[1]), "x", true);
          ctx.fillRect(x0, u.bbox.top, Math.max(1, x1 - x0), u.bbox.height);
        });
      });
    };
  }

  function lane(def) {
    var box = el("div", "lx-lane");
    box.setAttribute("data-lane", def.id);
    box.id = "lx-lane-" + def.id;
    var title = el("div", "lx-lane-title", def.title);
    lanesBox.appendChild(title);
    lanesBox.appendChild(box);
    var opts = {
      width: chartWidth(),
      height: def.height,
      legend: { show: false },
      cursor: {
        sync: { key: "lx", setSeries: false },
        // A drag selects; the selection's end zooms (setSelect below), as
        // every zoom does, through setRange.
        drag: { x: true, y: false, setScale: false },
        points: { show: false },
        y: false,
      },
      select: { show: true },
      scales: {
        x: {
          time: false,
          range: function (u, min, max) {
            return range ? range.slice() : [min, max];
          },
        },
        y: def.yScale,
      },
      axes: def.axes,
      series: [{}].concat(def.series),
      padding: [null, 24, null, 0],
      hooks: {
        ready: [
          function (u) {
            fixRowLabels(u);
            placeMarks(u);
          },
        ],
        drawClear: def.under ? [def.under] : [],
        // Marks follow every redraw: a new scale or size is in force only then.
        draw: [
          function (u) {
            fixRowLabels(u);
            placeMarks(u);
          },
        ],
        // The frame under the pointer, from its place on the axis: the
        // points drawn may be summaries of many frames.
        setCursor: [
          function (u) {
            if (u.cursor.left !== null && u.cursor.left >= 0 && N > 0) {
              showAndMark(u, u.cursor.left);
            }
          },
        ],
        setSelect: [
          function (u) {
            var sel = u.select;
            if (sel.width < MIN_DRAG_PX) {
              return;
            }
            var min = u.posToVal(sel.left, "x");
            var max = u.posToVal(sel.left + sel.width, "x");
            u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
            setRange([min, max]);
          },
        ],
      },
    };
    var empty = [[]].concat(
      def.series.map(function () {
        return [];
      })
    );
    var u = new uPlot(opts, empty, box);
    u.lxDef = def;
    u.lxTitle = title;
    if (def.rows) {
      def.rows.forEach(function (r) {
        var label = el("div", "lx-rowlabel", STATE_WORDS[r]);
        label.setAttribute("data-row", r);
        label.title = ROW_TIPS[r];
        box.appendChild(label);
      });
    }
    // The wheel zooms at the pointer; a sideways wheel or swipe, or the
    // wheel with shift, pans by as many pixels as it moved.
    u.over.addEventListener(
      "wheel",
      function (e) {
        e.preventDefault();
        var sideways = Math.abs(e.deltaX) > Math.abs(e.deltaY);
        if (sideways || e.shiftKey) {
          panPixels(u, sideways ? e.deltaX : e.deltaY || e.deltaX);
          return;
        }
        var pos = u.posToVal(e.clientX - u.over.getBoundingClientRect().left, "x");
        zoomBy(e.deltaY > 0 ? 1.25 : 0.8, pos);
      },
      { passive: false }
    );
    touchZoom(u);
    u.over.addEventListener("dblclick", function () {
      setRange(null);
    });
    u.lxMarks = [];
    if (def.marks) {
      def.marks.forEach(function (m) {
        var mk = el("div", "lx-mark");
        var g = el("div", "lx-glyph " + m[1]);
        g.title = m[3];
        mk.appendChild(g);
        var label = el("span", "lx-label", m[2]);
        label.title = m[3];
        mk.appendChild(label);
        mk.setAttribute("data-kind", m[1]);
        mk.setAttribute("data-frame", String(m[0]));
        u.over.appendChild(mk);
        u.lxMarks.push({
          node: mk,
          label: label,
          frame: m[0],
          at: m[4],
          text: m[2],
          short: m[5],
        });
      });
    }
    charts.push(u);
    return u;
  }

  var MARK_ROW_PX = 15;
  // The doors lane's marks (CSS px above its bands): a door opening, its
  // closing and their chimes come within a second, so at 1024 px their
  // labels need five rows, and the row under them for a mark left
  // unlabelled.
  var DOOR_MARK_ROWS = 5;
  var DOOR_MARKS_PX = 6 + (DOOR_MARK_ROWS + 1) * MARK_ROW_PX - 1;
  var MARK_GAP_PX = 6;
  var SHORTEST_LABEL_CHARS = 6;
  // Label widths (CSS px), measured once per text on a canvas, so that
  // placing the marks costs no layout. The font and the padding are the
  // ones a label is drawn with, read once from a label in the page: the
  // labels sit in uPlot's box and take its font, not the page's, and a
  // width measured in another font put labels over their neighbours.
  // planMarks calls it with the mark's label once that is in the page.
  var widthOf = (function () {
    var ctx = document.createElement("canvas").getContext("2d");
    ctx.font = "11px sans-serif"; // until a label is in the page
    var cache = {};
    var padPx = 4;
    var fontRead = false;
    return function (text, label) {
      if (!fontRead && label.isConnected) {
        var style = getComputedStyle(label);
        ctx.font = style.font;
        padPx = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
        fontRead = true;
      }
      if (!fontRead) {
        return Math.ceil(ctx.measureText(text).width + padPx); // not kept: a guess
      }
      if (!(text in cache)) {
        cache[text] = Math.ceil(ctx.measureText(text).width + padPx);
      }
      return cache[text];
    };
  })();
  // The texts a mark's label may take, longest first.
  function labelTexts(m) {
    var out = [m.text];
    if (m.short && m.short !== m.text) {
      out.push(m.short);
    }
    var last = out[out.length - 1];
    if (last.length > SHORTEST_LABEL_CHARS + 1) {
      out.push(last.slice(0, SHORTEST_LABEL_CHARS) + "\u2026");
    }
    return out;
  }
  // Each mark in view takes the first row where its label fits, at the
  // longest of its texts that fits anywhere; the lane's preferred rows come
  // first, then the rows below (stacked). When that leaves a label out, the
  // marks are placed again from their short texts, then from the shortest.
  // A label that fits nowhere even so leaves its glyph in the row under the
  // labels and is counted in the lane's title: never dropped unsaid.
  function planMarks(u, width, rows, from) {
    var ends = [];
    for (var r = 0; r < rows; r++) {
      ends.push(-Infinity);
    }
    var plan = { places: [], unlabelled: 0 };
    u.lxMarks.forEach(function (m) {
      var v = mode === "distance" && m.at !== undefined && m.at !== null ? m.at : xOf(m.frame);
      var x = u.valToPos(v, "x");
      if (!(x >= 0 && x <= width)) {
        plan.places.push({ x: x, row: -2 });
        return;
      }
      var texts = labelTexts(m);
      for (var t = Math.min(from, texts.length - 1); t < texts.length; t++) {
        var w = widthOf(texts[t], m.label);
        var before = x + 7 + w > width;
        // A mark takes its glyph and its label in its row.
        var start = before ? x - 7 - w : x - 6;
        var end = before ? x + 6 : x + 7 + w;
        for (var row = 0; row < rows; row++) {
          if (start >= ends[row] + MARK_GAP_PX) {
            ends[row] = end;
            plan.places.push({
              x: x,
              row: row,
              text: texts[t],
              before: before,
              w: w,
              full: t === 0,
            });
            return;
          }
        }
      }
      plan.places.push({ x: x, row: -1 });
      plan.unlabelled++;
    });
    return plan;
  }
  function placeMarks(u) {
    if (!u.lxMarks || !u.lxMarks.length) {
      return;
    }
    var rows = u.lxDef.maxMarkRows || u.lxDef.markRows;
    var top0 = u.lxDef.markTop || 8;
    var width = u.over.clientWidth;
    var plan = null;
    for (var from = 0; from < 3 && (plan === null || plan.unlabelled > 0); from++) {
      var next = planMarks(u, width, rows, from);
      if (plan === null || next.unlabelled < plan.unlabelled) {
        plan = next;
      }
    }
    u.lxMarks.forEach(function (m, i) {
      var p = plan.places[i];
      var placed = p.row === -2 ? "out" : p.row === -1 ? "unlabelled" : p.full ? "full" : "short";
      m.placed = placed;
      m.node.setAttribute("data-label", placed);
      if (p.row === -2) {
        m.node.style.display = "none";
        return;
      }
      m.node.style.display = "";
      m.node.style.left = p.x + "px";
      if (p.row === -1) {
        m.node.style.top = top0 + rows * MARK_ROW_PX + "px";
        m.label.classList.add("hidden");
        return;
      }
      if (m.label.textContent !== p.text) {
        m.label.textContent = p.text;
      }
      m.label.classList.remove("hidden");
      m.label.style.left = p.before ? -7 - p.w + "px" : "7px";
      m.node.style.top = top0 + p.row * MARK_ROW_PX + "px";
    });
    var title = u.lxTitle;
    if (title) {
      var text = u.lxDef.title + (plan.unlabelled ? T.tooClose(plan.unlabelled) : "");
      if (title.textContent !== text) {
        title.textContent = text;
      }
      title.setAttribute("data-unlabelled", String(plan.unlabelled));
    }
  }

  function chartWidth() {
    return Math.max(MIN_CHART_PX, lanesBox.clientWidth || main.clientWidth || MIN_CHART_PX);
  }

  var fullMin = N ? xOf(0) : 0;
  var fullMax = N ? xOf(N - 1) : 1;
  // Every zoom and pan comes here: the lanes' data for the new range, then
  // their scales.
  function setRange(r) {
    var min = r ? Math.max(fullMin, r[0]) : fullMin;
    var max = r ? Math.min(fullMax, r[1]) : fullMax;
    if (max <= min) {
      max = min + 1;
    }
    range = [min, max];
    refreshData();
    charts.forEach(function (c) {
      c.setScale("x", { min: min, max: max });
    });
  }
  // Touch: one finger pans, two pinch; the values under the fingers stay
  // under them.
  function touchZoom(u) {
    var start = null;
    function points(e) {
      var left = u.over.getBoundingClientRect().left;
      return Array.prototype.map.call(e.touches, function (t) {
        return t.clientX - left;
      });
    }
    u.over.addEventListener(
      "touchstart",
      function (e) {
        e.preventDefault();
        var p = points(e);
        start = {
          p: p,
          v: p.map(function (x) {
            return u.posToVal(x, "x");
          }),
          range: current().slice(),
        };
      },
      { passive: false }
    );
    u.over.addEventListener(
      "touchmove",
      function (e) {
        e.preventDefault();
        var p = points(e);
        if (!start || p.length !== start.p.length) {
          return;
        }
        var width = u.over.clientWidth || 1;
        var perPx = (start.range[1] - start.range[0]) / width;
        if (p.length >= 2 && Math.abs(p[1] - p[0]) > 10) {
          perPx = (start.v[1] - start.v[0]) / (p[1] - p[0]);
        }
        var min = start.v[0] - p[0] * perPx;
        var max = min + width * perPx;
        if (min < fullMin) {
          max += fullMin - min;
          min = fullMin;
        }
        if (max > fullMax) {
          min -= max - fullMax;
          max = fullMax;
        }
        setRange([min, max]);
      },
      { passive: false }
    );
    u.over.addEventListener("touchend", function (e) {
      if (e.touches.length === 0) {
        start = null;
      } else {
        var p = points(e);
        start = {
          p: p,
          v: p.map(function (x) {
            return u.posToVal(x, "x");
          }),
          range: current().slice(),
        };
      }
    });
  }

  function current() {
    return range || [fullMin, fullMax];
  }
  function zoomBy(factor, at) {
    var r = current();
    var c = at === null || at === undefined ? (r[0] + r[1]) / 2 : at;
    var min = c - (c - r[0]) * factor;
    var max = c + (r[1] - c) * factor;
    setRange([Math.max(fullMin, min), Math.min(fullMax, max)]);
  }
  // A pan by px pixels of lane u (positive: later).
  function panPixels(u, px) {
    panBy(px / (u.over.clientWidth || 1));
  }
  function panBy(share) {
    var r = current();
    var d = (r[1] - r[0]) * share;
    if (r[0] + d < fullMin) {
      d = fullMin - r[0];
    }
    if (r[1] + d > fullMax) {
      d = fullMax - r[1];
    }
    setRange([r[0] + d, r[1] + d]);
  }

  function buildLanes() {
    charts.forEach(function (c) {
      c.destroy();
    });
    charts = [];
    lanesBox.textContent = "";
    fullMin = N ? xOf(0) : 0;
    fullMax = N ? Math.max(xOf(N - 1), fullMin + 1) : 1;
    range = null;
    var whole = function (u, splits) {
      return splits.map(function (v) {
        return String(Math.round(v));
      });
    };
    var none = function (u, splits) {
      return splits.map(function () {
        return "";
      });
    };
    laneDefs = [
      {
        id: "track",
        title: T.lanes.track,
        height: 222,
        yScale: { range: [0, 1] },
        axes: [xAxis("top"), yAxis("", none, true)],
        series: [],
        data: function () {
          return [];
        },
        marks: marks.track,
        markRows: 4,
        maxMarkRows: 12,
        markTop: 14,
      },
      {
        id: "speed",
        title: T.lanes.speed,
        height: 220,
        yScale: {
          range: function (u, min, max) {
            return [Math.min(0, min), Math.max(20, Math.ceil((max + 5) / 10) * 10)];
          },
        },
        axes: [hiddenXAxis(), yAxis("km/h", whole)],
        series: [
          {
            label: "alarm speed",
            stroke: COLOURS.alarmSpeed,
            width: 1.5,
            paths: stepped,
          },
          {
            label: "acknowledged allowance",
            stroke: COLOURS.allowance,
            width: 2,
            dash: [8, 4],
            paths: stepped,
          },
          { label: "speed", stroke: COLOURS.speed, width: 2 },
        ],
        data: function () {
          return [alarmDrawn, allowance, F.v];
        },
        under: drawShade("alarm"),
      },
      {
        id: "protection",
        title: T.lanes.protection,
        height: 210,
        // The top of the lane holds the marks, above the highest step.
        yScale: { range: [-1.5, 10] },
        // Every step named, with its alarm speed.
        axes: [hiddenXAxis(), stepAxis()],
        series: [
          {
            label: "speed step",
            stroke: COLOURS.step,
            width: 2,
            paths: stepped,
          },
        ],
        data: function () {
          return [step];
        },
        marks: marks.protection,
        markRows: 2,
        maxMarkRows: 3,
        markTop: 8,
      },
      {
        id: "protection-states",
        title: "",
        height: 7 * 18 + 20,
        yScale: { range: [0, 1] },
        axes: [hiddenXAxis(), yAxis("", none, true)],
        series: [],
        data: function () {
          return [];
        },
        rows: [
          "alarm",
          "acknowledged",
          "holdBrake",
          "cutPower",
          "pattern",
          "beaconLamp",
          "forcedStop",
        ],
        under: drawBands([
          "alarm",
          "acknowledged",
          "holdBrake",
          "cutPower",
          "pattern",
          "beaconLamp",
          "forcedStop",
        ]),
      },
      {
        id: "driver",
        title: T.lanes.driver,
        height: 250,
        // The top of the lane holds the marks, above the highest notch.
        yScale: {
          range: function (u, min, max) {
            var lo = Math.min(0, min) - 0.5;
            var hi = Math.max(D.brakeNotches + 1, max) + 0.5;
            return [lo, hi + 1.4 * (hi - lo)];
          },
        },
        axes: [
          hiddenXAxis(),
          yAxis(T.notchAxis, function (u, splits) {
            return splits.map(function (v) {
              return v === Math.round(v) && v >= 0 && v <= D.brakeNotches + 1 ? String(v) : "";
            });
          }),
        ],
        // The driver's dashed lines come last, so they are drawn over the commands.
        series: [
          {
            label: "brake command",
            stroke: COLOURS.brake,
            width: 2,
            paths: stepped,
          },
          {
            label: "power command",
            stroke: COLOURS.power,
            width: 2,
            paths: stepped,
          },
          {
            label: "driver's brake",
            stroke: COLOURS.driverBrake,
            width: 1.5,
            dash: [6, 4],
            paths: stepped,
          },
          {
            label: "driver's power",
            stroke: COLOURS.driverPower,
            width: 1.5,
            dash: [6, 4],
            paths: stepped,
          },
        ],
        data: function () {
          return [F.brake, F.power, F.driverBrake, F.driverPower];
        },
        marks: marks.driver,
        markRows: 3,
        maxMarkRows: 7,
        markTop: 8,
      },
      {
        id: "doors",
        title: T.lanes.doors,
        height: 5 * 18 + 20 + DOOR_MARKS_PX + 28,
        yScale: { range: [0, 1] },
        axes: [xAxis("bottom"), yAxis("", none, true)],
        series: [],
        data: function () {
          return [];
        },
        rows: ["side0", "side1", "pilot", "doorSound", "hostDoors"],
        under: drawBands(["side0", "side1", "pilot", "doorSound", "hostDoors"], DOOR_MARKS_PX),
        bandTop: DOOR_MARKS_PX,
        marks: marks.doors,
        markRows: 2,
        maxMarkRows: DOOR_MARK_ROWS,
        markTop: 6,
      },
    ];
    laneDefs.forEach(lane);
    setRange(null);
  }

  // Bands in rows, drawn under the lane's series; topPx (CSS pixels, default
  // 0) kept free above them for marks (the doors lane).
  function drawBands(rows, topPx) {
    return function (u) {
      clipped(u, function (ctx) {
        var pad = (topPx || 0) * devicePixelRatio;
        var top = u.bbox.top + pad;
        var h = (u.bbox.height - pad) / rows.length;
        rowLines(u, ctx, top, h, rows.length);
        rows.forEach(function (r, i) {
          ctx.fillStyle = BANDS[r];
          visibleIntervals(u, r).forEach(function (iv) {
            var x0 = u.valToPos(xOf(iv[0]), "x", true);
            var x1 = u.valToPos(xOf(iv[1]), "x", true);
            ctx.fillRect(x0, top + i * h + 2, Math.max(1, x1 - x0), h - 4);
          });
        });
      });
    };
  }
  function fixRowLabels(u) {
    {
      var def = u.lxDef;
      if (!def || !def.rows) {
        return;
      }
      var pad = def.bandTop || 0;
      var box = u.root.parentNode;
      var top = u.over.getBoundingClientRect().top - box.getBoundingClientRect().top + pad;
      var h = (u.over.clientHeight - pad) / def.rows.length;
      var labels = box.querySelectorAll(".lx-rowlabel");
      for (var i = 0; i < labels.length; i++) {
        labels[i].style.top = top + (i + 0.5) * h - 6 + "px";
      }
    }
  }

  axisSel.addEventListener("change", function () {
    mode = axisSel.value;
    buildLanes();
    var f = shownFrame;
    shownFrame = -1;
    show(f < 0 ? 0 : f);
  });

  var resizeTimer = 0;
  window.addEventListener("resize", onResize);
  function onResize() {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      var w = chartWidth();
      charts.forEach(function (c) {
        c.setSize({ width: w, height: c.height });
      });
      setRange(current());
    }, 50);
  }

  // After a language switch: the axis, the zoom and the frame as they were,
  // and the focus back on the language button.
  if (keep && keep.mode === "distance" && distanceOk) {
    mode = "distance";
    axisSel.value = mode;
  }
  buildLanes();
  if (keep && keep.range) {
    setRange(keep.range);
  }
  show(keep && keep.frame >= 0 ? keep.frame : 0);
  if (keep && keep.focus) {
    langButton.focus();
  }

  // For the browser tests and for people at the console: where a frame is
  // drawn, and the zoom.
  window.lumoraxTimeline = {
    frames: N,
    openMs: 0,
    mode: function () {
      return mode;
    },
    // The page coordinates of frame f on the speed lane.
    pointOf: function (f) {
      var u = charts[1];
      var r = u.over.getBoundingClientRect();
      return { x: r.left + u.valToPos(xOf(f), "x"), y: r.top + r.height / 2 };
    },
    zoom: function (min, max) {
      setRange([min, max]);
    },
    xOf: xOf,
    shownFrame: function () {
      return shownFrame;
    },
    range: function () {
      return current().slice();
    },
    // Per lane: its value scale and the extremes of the values it draws.
    laneValues: function () {
      return charts.map(function (c) {
        var lo = Infinity;
        var hi = -Infinity;
        for (var k = 1; k < c.data.length; k++) {
          c.data[k].forEach(function (v) {
            if (v !== null && isFinite(v)) {
              lo = Math.min(lo, v);
              hi = Math.max(hi, v);
            }
          });
        }
        return {
          id: c.lxDef.id,
          min: c.scales.y.min,
          max: c.scales.y.max,
          lo: lo,
          hi: hi,
        };
      });
    },
    // The texts the protection lane's axis draws (on its canvas).
    stepAxisTexts: function () {
      var u = charts[2];
      return u.axes[1].splits(u).map(stepText);
    },
    laneRanges: function () {
      return charts.map(function (c) {
        return [c.scales.x.min, c.scales.x.max];
      });
    },
  };
  window.lumoraxTimeline.scriptMs = performance.now() - started;
  // Open: the first frame painted with every lane drawn.
  requestAnimationFrame(function () {
    charts.forEach(function (u) {
      fixRowLabels(u);
      placeMarks(u);
    });
    window.lumoraxTimeline.openMs = performance.now();
  });
})(null, null);
