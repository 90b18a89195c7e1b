// The cab as the driver sees it, drawn from one frame's panel and sound
// slots: the train information monitor (clock, distance counter, formation
// with per-car status and door lamps, stops and station messages), the
// speed-step lamps and the alarm, the other cab lamps, the setting menu and
// the door-control screen while they are open, and the cab sounds.
//
// drawCab(container, panel, sound, names[, soundWritten]) is the one entry
// point; setCabLanguage("en" or "ja") picks the language of the texts it
// draws (the next drawCab rebuilds the view in it), and
// lumoraxNamesIn(names, lang) gives the registry's names in a language and
// lumoraxPreferredLanguage() the language a page starts in. panel and sound
// are arrays (or typed arrays) of the host's 256
// slots; names is { panel: {slot: name}, sound: {slot: name}, numbers: {...} }
// with the cab interface's names (a slot missing there is shown by its
// number) and its numbers as the host writes them (cabNumbers below). The
// optional soundWritten[slot] says whether the plug-in has written a sound
// slot yet: the arrays start at 0, which would otherwise read as a loop. The first call builds
// the elements inside the container; later calls only update them, so a
// page may call it every frame. Every element that shows a slot carries
// data-array ("panel" or "sound"), data-slot and data-value (the slot's
// value as drawn) and names the slot in its tooltip.
//
// Plain script, no dependencies: loaded by the timeline page and by the live
// cab page alike.
(function (root) {
  "use strict";

  // The view's own texts, in both languages; the slots', keys' and displays'
  // names are the registry's (names, names.ja).
  var TEXT = {
    en: {
      monitor: "Train information monitor",
      cabLamps: "Cab lamps",
      sounds: "Sounds",
      stopped: "stopped",
      looping: "looping",
      playedOnce: "played once",
      loopingQuiet: "looping at a volume",
      value: "value ",
      notWritten: "not written yet",
      clockDigit: "clock digit",
      distanceDigit: "distance digit",
      indicator: function (v, step, kmh) {
        return v <= 0
          ? "step: blank"
          : step >= 1 && step <= 5
            ? "step " + step + " (" + kmh + " km/h)"
            : step === 0
              ? "step 0: stop"
              : "step " + step;
      },
      doorLampsSides: "door lamps: side 1 above the cars, side 0 below",
      cars: function (v) {
        return v + (v === 1 ? " car" : " cars");
      },
      firstDrawn: function (n) {
        return "(first " + n + " drawn)";
      },
      carPicture: function (car) {
        return "car picture of car " + car;
      },
      carStatus: function (car) {
        return "status of car " + car;
      },
      routeDisplay: function (v) {
        return "route display " + v;
      },
      station: function (v) {
        return "station " + v;
      },
      shown: "shown",
      hidden: "hidden",
      menuItem: function (k) {
        return "menu item " + k;
      },
      item: function (k) {
        return "item " + k;
      },
      picture: function (v) {
        return "picture " + v;
      },
      doorScreen: function (v) {
        return v === 2
          ? "driver's control: on marked"
          : v === 1
            ? "driver's control: off marked"
            : "hidden";
      },
      choiceOn: "choice on",
      doorLamp: function (car, side) {
        return "door lamp of car " + car + ", side " + side;
      },
      doorLampState: function (car, side, lit) {
        return "door lamp, car " + car + ", side " + side + ": " + (lit ? "lit" : "dark");
      },
      lamp: "lamp ",
      colon: ": ",
      lit: "lit",
      dark: "dark",
      sound: "sound ",
      panel: "panel ",
      noStatus: "no status",
      arrays: { panel: "panel", sound: "sound" },
    },
    ja: {
      monitor: "車両情報装置",
      cabLamps: "運転台の表示灯",
      sounds: "サウンド",
      stopped: "停止",
      looping: "繰り返し再生中",
      playedOnce: "1 回再生",
      loopingQuiet: "音量を下げて繰り返し再生中",
      value: "値 ",
      notWritten: "まだ書き込みなし",
      clockDigit: "時計の桁",
      distanceDigit: "距離計の桁",
      indicator: function (v, step, kmh) {
        return v <= 0
          ? "速度段：表示なし"
          : step >= 1 && step <= 5
            ? "速度段 " + step + "（" + kmh + " km/h）"
            : step === 0
              ? "速度段 0：停止"
              : "速度段 " + step;
      },
      doorLampsSides: "車側灯：車両の上が 1 側、下が 0 側",
      cars: function (v) {
        return v + " 両";
      },
      firstDrawn: function (n) {
        return "（先頭から " + n + " 両を表示）";
      },
      carPicture: function (car) {
        return car + " 両目の車両画像";
      },
      carStatus: function (car) {
        return car + " 両目の車両状態";
      },
      routeDisplay: function (v) {
        return "経路表示 " + v;
      },
      station: function (v) {
        return "駅 " + v;
      },
      shown: "表示中",
      hidden: "非表示",
      menuItem: function (k) {
        return "メニュー項目 " + k;
      },
      item: function (k) {
        return "項目 " + k;
      },
      picture: function (v) {
        return "画像 " + v;
      },
      doorScreen: function (v) {
        return v === 2
          ? "運転士ドア扱い：「入」に印"
          : v === 1
            ? "運転士ドア扱い：「切」に印"
            : "非表示";
      },
      choiceOn: "選択 入",
      doorLamp: function (car, side) {
        return car + " 両目 " + side + " 側の車側灯";
      },
      doorLampState: function (car, side, lit) {
        return "車側灯 " + car + " 両目 " + side + " 側：" + (lit ? "点灯" : "消灯");
      },
      lamp: "表示灯 ",
      colon: "：",
      lit: "点灯",
      dark: "消灯",
      sound: "サウンド ",
      panel: "パネル ",
      noStatus: "状態なし",
      arrays: { panel: "パネル", sound: "サウンド" },
    },
  };
  var LANG = "en";
  var T = TEXT.en;
  function setCabLanguage(lang) {
    LANG = lang === "ja" ? "ja" : "en";
    T = TEXT[LANG];
  }

  // The pages' language at their start: Japanese when the browser's first
  // preferred language is Japanese, else English.
  function preferredLanguage() {
    var list =
      navigator.languages && navigator.languages.length
        ? navigator.languages
        : [navigator.language || ""];
    return /^ja\b/i.test(String(list[0] || "")) ? "ja" : "en";
  }

  // The registry's names in a language: the English tables as the host
  // writes them, or its Japanese (names.ja, by runs of numbers: "131-135")
  // spread out, an entry the Japanese lacks taken from the English. The
  // numbers and the host's key names are the same object in both.
  var namesCache = { of: null, ja: null };
  function namesIn(names, lang) {
    if (lang !== "ja" || !names || !names.ja) {
      return names;
    }
    if (namesCache.of === names) {
      return namesCache.ja;
    }
    var ja = names.ja;
    function spread(runs, english) {
      var out = Object.assign({}, english || {});
      Object.keys(runs || {}).forEach(function (k) {
        var r = k.split("-");
        for (var i = Number(r[0]); i <= Number(r[r.length - 1]); i++) {
          out[i] = runs[k];
        }
      });
      return out;
    }
    var out = Object.assign({}, names);
    ["panel", "sound", "beacons"].forEach(function (t) {
      out[t] = spread(ja[t], names[t]);
    });
    out.keys = {};
    Object.keys(names.keys || {}).forEach(function (screen) {
      out.keys[screen] = spread(ja.keys && ja.keys[screen], names.keys[screen]);
    });
    out.panelValues = {};
    Object.keys(names.panelValues || {}).forEach(function (constant) {
      var en = names.panelValues[constant];
      var jaRuns = (ja.panelValues && ja.panelValues[constant]) || {};
      out.panelValues[constant] = {};
      Object.keys(en).forEach(function (run) {
        out.panelValues[constant][run] = Object.assign({}, en[run], jaRuns[run]);
      });
    });
    out.displays = Object.assign({}, names.displays, ja.displays);
    out.screens = Object.assign({}, names.screens, ja.screens);
    // A shared slot's use by what writes it: the Japanese of that use where
    // it is not the slot's main one, else the slot's Japanese name.
    [
      ["panelUses", "panel"],
      ["soundUses", "sound"],
    ].forEach(function (u) {
      var byRun = spread(ja[u[0]], {});
      out[u[0]] = {};
      Object.keys(names[u[0]] || {}).forEach(function (slot) {
        var uses = {};
        Object.keys(names[u[0]][slot]).forEach(function (cause) {
          uses[cause] = (byRun[slot] && byRun[slot][cause]) || out[u[1]][slot];
        });
        out[u[0]][slot] = uses;
      });
    });
    namesCache = { of: names, ja: out };
    return out;
  }

  var SLOTS = 256;
  var MAX_DRAWN_CARS = 16; // beyond this the formation would not fit the monitor

  // The cab's numbers (slots, alarm speeds, sound commands) from the data the
  // host writes from the cab interface registry: names.numbers holds, per
  // core constant, the [first, last] slots of each of its entries.
  function cabNumbers(names) {
    var n = names && names.numbers;
    if (!n) {
      throw new Error("the cab's names carry no numbers: the page needs the host's registry data");
    }
    function entry(table, constant, index) {
      var list = n[table] && n[table][constant];
      var e = list && list[index || 0];
      if (!e) {
        throw new Error("the registry has no " + table + " entry " + constant);
      }
      return e;
    }
    function first(table, constant, index) {
      return entry(table, constant, index)[0];
    }
    function last(table, constant, index) {
      return entry(table, constant, index)[1];
    }
    var panel = function (c, i) {
      return first("panel", c, i);
    };
    var sound = function (c) {
      return first("sound", c);
    };
    var door0 = panel("doorLamps::kPanelBase", 0);
    var door1 = panel("doorLamps::kPanelBase", 1);
    return {
      carCodeFirst: panel("formation::kPanelCarCodeFirst"),
      carCount: panel("formation::kPanelCarCount"),
      carStatusFirst: panel("formation::kPanelCarStatusFirst"),
      doorLampFirst: door0,
      doorLampsPerSide: door1 - door0, // car i, side s: first + s * this + i
      doorLampSide1Last: last("panel", "doorLamps::kPanelBase", 1),
      pilot: panel("doorSlots::kPanelPilotLamp"),
      clock: ["HoursTens", "HoursUnits", "MinutesTens", "MinutesUnits"].map(function (c) {
        return panel("refresh::kPanel" + c);
      }),
      distance: ["DistanceTensKm", "DistanceKm", "DistanceHundredsM"].map(function (c) {
        return panel("refresh::kPanel" + c);
      }),
      blankDigit: n.blankDigit,
      previousStop: panel("stopSlots::kPanelPreviousStation"),
      nextStop: panel("stopSlots::kPanelNextStation"),
      departureMark: panel("refresh::kPanelDepartureMark"),
      departureStation: panel("refresh::kPanelDepartureStation"),
      approachMark: panel("refresh::kPanelApproachMark"),
      approachStation: panel("refresh::kPanelApproachStation"),
      routeDisplayB: panel("stopSlots::kPanelRouteDisplayB"),
      stepIndicator: panel("refresh::kPanelStepIndicator"), // step + 1; 0 blank
      stepLampFirst: panel("refresh::kPanelStepFirst"), // the lamps of steps 1, 2, ...
      stepLampLast: last("panel", "refresh::kPanelStepFirst"),
      stepStop: panel("refresh::kPanelStepStop"),
      stepOther: panel("refresh::kPanelStepOther"),
      stepKnown: panel("refresh::kPanelStepKnown"),
      stepInForce: panel("refresh::kPanelStepInForce"),
      alarmLamp: panel("alarm::kPanelAlarmLamp"),
      acknowledgeLamp: panel("alarm::kPanelAcknowledgeLamp"),
      beaconLamp: panel("beaconLamp::kPanel"),
      pattern: panel("patternWarning::kPanel"),
      emergency: panel("refresh::kPanelEmergency"),
      doorCut: panel("doorCutSwitch::kPanel"),
      switchLamp: panel("kPanelSwitchLamp"),
      currentFalling: panel("refresh::kPanelCurrentFalling"),
      currentNegative: panel("refresh::kPanelCurrentNegative"),
      menuScreen: panel("settingMenu::kPanelScreen"),
      menuLampFirst: panel("settingMenu::kPanelLampBase"), // item k's lamp: first + k - 1
      menuLampLast: last("panel", "settingMenu::kPanelLampBase"),
      menuPicture: panel("settingMenu::kPanelPicture"),
      doorScreen: panel("doorScreen::kPanelScreen"), // 0 hidden, 1 off marked, 2 on marked
      doorChoice: panel("doorScreen::kPanelChoice"),
      doorPicture: panel("doorScreen::kPanelPicture"),
      soundAlarm: sound("alarm::kSoundAlarm"),
      chimeFirst: sound("kSoundChimeFirst"),
      chimeLast: last("sound", "kSoundChimeFirst"),
      approachChime: sound("refresh::kSoundApproachChime"),
      doorOpen: sound("doorSlots::kSoundDoorOpen"),
      soundSlots: Object.keys(n.sound).reduce(function (out, c) {
        n.sound[c].forEach(function (r) {
          for (var s = r[0]; s <= r[1]; s++) {
            if (out.indexOf(s) < 0) {
              out.push(s);
            }
          }
        });
        return out.sort(function (a, b) {
          return a - b;
        });
      }, []),
      soundStop: n.soundValues.stop,
      soundLoop: n.soundValues.loop,
      soundOnce: n.soundValues.once,
      // Alarm speed (km/h) by step: index 0 (stop) and steps without one read 0.
      alarmSpeedKmh: [0].concat(n.alarm.speedsKmh),
      acknowledgedLimitKmh: n.alarm.acknowledgedLimitKmh,
      acknowledgeEndStep: n.alarm.acknowledgeEndStep,
      forcedStopBeacon: first("beacons", "beaconType::kForcedStop"),
      keys: n.keys,
    };
  }

  // The numbers the drawing uses, set from the names at each build.
  var N = null;
  var numbersOfN = null; // the names.numbers N was read from
  function alarmSpeed(step) {
    return step >= 1 && step < N.alarmSpeedKmh.length ? N.alarmSpeedKmh[step] : 0;
  }

  var STYLE =
    ".lxc{font:12px/1.35 sans-serif;color:#111;display:flex;flex-direction:column;gap:8px}" +
    ".lxc-box{border:1px solid #889;border-radius:4px;padding:6px 8px;background:#fff}" +
    ".lxc-h{font-weight:bold;margin:0 0 4px}" +
    ".lxc-mon{background:#0b1e3a;color:#f2f5fa;border-color:#0b1e3a}" +
    ".lxc-mon .lxc-h{color:#fff}" +
    ".lxc-row{display:flex;flex-wrap:wrap;gap:6px 12px;align-items:center;margin:3px 0}" +
    ".lxc-digits{font:bold 20px/1 monospace;letter-spacing:1px;color:#ffe27a}" +
    ".lxc-digit{display:inline-block;min-width:0.62em;text-align:center}" +
    ".lxc-cars{display:flex;flex-wrap:wrap;gap:3px;margin:6px 0}" +
    // Cars share the monitor's width, so that eight fit one row.
    ".lxc-car{display:flex;flex-direction:column;align-items:stretch;flex:1 1 0;min-width:28px;max-width:46px}" +
    ".lxc-body{height:22px;border:2px solid #cfe0ff;border-radius:3px;font:10px/18px sans-serif;" +
    "text-align:center;color:#fff;white-space:nowrap;overflow:hidden}" +
    ".lxc-body.first{border-top-left-radius:11px}.lxc-body.last{border-top-right-radius:11px}" +
    ".lxc-body[data-status='2']{background:#0b1e3a}" +
    ".lxc-body[data-status='3'],.lxc-body[data-status='4']{background:#2e6bd1}" +
    ".lxc-body.active{background:#1b8a3a}.lxc-body.fixed{background:#55607a}" +
    ".lxc-doors{display:flex;gap:2px;justify-content:center;height:8px}" +
    ".lxc-door{flex:1;border:1px solid #8aa0c8;background:#0b1e3a}" +
    ".lxc-door.on{background:#ff9d2e;border:2px solid #fff}" +
    ".lxc-msg{padding:1px 6px;border-radius:3px;background:#16345f;color:#f2f5fa}" +
    ".lxc-msg.on{background:#ffe27a;color:#111;font-weight:bold}" +
    ".lxc-lamps{display:flex;flex-wrap:wrap;gap:4px}" +
    ".lxc-lamp{padding:2px 6px;border:1px solid #777;border-radius:10px;background:#eee;color:#333}" +
    ".lxc-lamp.on{background:#ffd24a;border-color:#8a6d00;color:#111;font-weight:bold}" +
    ".lxc-lamp.alarm.on{background:#c0392b;border-color:#7b241c;color:#fff}" +
    ".lxc-lamp.stop.on{background:#c0392b;border-color:#7b241c;color:#fff}" +
    ".lxc-ind{font:bold 16px/1 sans-serif}" +
    ".lxc-screen[hidden]{display:none}" +
    ".lxc-item.cursor{outline:2px solid #1f5fbf}" +
    ".lxc-snd{padding:1px 6px;border:1px solid #999;border-radius:3px;color:#444;background:#fafafa}" +
    ".lxc-snd.loop{background:#d6e9ff;border-color:#1f5fbf;color:#0b2a5c;font-weight:bold}" +
    ".lxc-snd.once{background:#e6f4ea;border-color:#1e7a3c;color:#0f3d1e}";

  function slotName(names, array, slot) {
    var table = names && names[array];
    var name = table ? table[slot] : undefined;
    return name ? String(name) : "";
  }

  // The registry's meaning of value v of a slot in the use numbered by
  // `constant` (names.panelValues: per constant, per run of slots "181-188",
  // value: meaning); "" when the registry names none.
  function valueMeaning(names, constant, slot, v) {
    var runs = names && names.panelValues && names.panelValues[constant];
    var keys = runs ? Object.keys(runs) : [];
    for (var i = 0; i < keys.length; i++) {
      var r = keys[i].split("-");
      if (
        slot >= Number(r[0]) &&
        slot <= Number(r[r.length - 1]) &&
        runs[keys[i]][v] !== undefined
      ) {
        return String(runs[keys[i]][v]);
      }
    }
    return "";
  }

  function valueOf(values, slot) {
    if (!values || slot < 0 || slot >= SLOTS) {
      return 0;
    }
    var v = values[slot];
    return typeof v === "number" && isFinite(v) ? v | 0 : 0;
  }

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

  function soundText(v) {
    if (v === N.soundStop) {
      return T.stopped;
    }
    if (v === N.soundLoop) {
      return T.looping;
    }
    if (v === N.soundOnce) {
      return T.playedOnce;
    }
    if (v < 0 && v > N.soundStop) {
      return T.loopingQuiet;
    }
    return T.value + v;
  }

  function digitText(v) {
    return v === N.blankDigit ? " " : v >= 0 && v <= 9 ? String(v) : "?";
  }

  // One drawn element bound to a slot; update() writes its value.
  function bind(view, node, array, slot, what, update) {
    node.setAttribute("data-array", array);
    node.setAttribute("data-slot", String(slot));
    var item = { node: node, array: array, slot: slot, what: what, update: update, view: view };
    view.items.push(item);
    return item;
  }

  // The speed-step lamps in the order drawn: slot, label (the registry's
  // names; the steps' lamps by their steps with their alarm speeds).
  function stepLamps(names) {
    var named = function (slot) {
      return slotName(names, "panel", slot) || T.panel + slot;
    };
    var out = [[N.stepStop, named(N.stepStop)]];
    for (var slot = N.stepLampFirst; slot <= N.stepLampLast; slot++) {
      var step = slot - N.stepLampFirst + 1;
      out.push([slot, step + " (" + alarmSpeed(step) + ")"]);
    }
    return out.concat([
      [N.stepOther, named(N.stepOther)],
      [N.stepKnown, named(N.stepKnown)],
      [N.stepInForce, named(N.stepInForce)],
    ]);
  }
  // The displays whose registry names head the view's boxes, by their
  // numbers in the registry's names (cab::Display in plugin/CabInterface.h).
  var DISPLAY = { speedStepLamps: 4, settingMenu: 15, doorControlScreen: 16 };
  // A display's name from the registry, with a capital where the language has them.
  function displayName(names, display, fallback) {
    var n = names && names.displays && names.displays[display];
    return n ? n.charAt(0).toUpperCase() + n.slice(1) : fallback;
  }

  function build(container, cars, names) {
    var view = { cars: cars, items: [], names: names, menu: null, doorScreen: null, lang: LANG };
    container.textContent = "";
    if (!document.getElementById("lxc-style")) {
      var style = el("style");
      style.id = "lxc-style";
      style.textContent = STYLE;
      document.head.appendChild(style);
    }
    var top = el("div", "lxc");
    container.appendChild(top);

    // The monitor.
    var mon = el("div", "lxc-box lxc-mon");
    mon.setAttribute("data-display", "monitor");
    mon.appendChild(el("div", "lxc-h", T.monitor));
    top.appendChild(mon);

    var row = el("div", "lxc-row");
    mon.appendChild(row);
    var clock = el("span", "lxc-digits");
    clock.setAttribute("data-display", "clock");
    N.clock.forEach(function (slot, i) {
      if (i === 2) {
        clock.appendChild(document.createTextNode(":"));
      }
      var d = el("span", "lxc-digit");
      clock.appendChild(d);
      bind(view, d, "panel", slot, T.clockDigit, function (node, v) {
        node.textContent = digitText(v);
      });
    });
    row.appendChild(clock);
    var dist = el("span", "lxc-digits");
    dist.setAttribute("data-display", "distance");
    N.distance.forEach(function (slot, i) {
      if (i === 2) {
        dist.appendChild(document.createTextNode("."));
      }
      var d = el("span", "lxc-digit");
      dist.appendChild(d);
      bind(view, d, "panel", slot, T.distanceDigit, function (node, v) {
        node.textContent = digitText(v);
      });
    });
    dist.appendChild(document.createTextNode(" km"));
    row.appendChild(dist);
    var ind = el("span", "lxc-ind");
    row.appendChild(ind);
    var indicatorName = slotName(names, "panel", N.stepIndicator);
    bind(view, ind, "panel", N.stepIndicator, indicatorName, function (node, v) {
      node.textContent = T.indicator(v, v - 1, alarmSpeed(v - 1));
    });

    var carsRow = el("div", "lxc-cars");
    carsRow.setAttribute("data-display", "formation");
    mon.appendChild(carsRow);
    var count = el("div", "lxc-row");
    count.appendChild(el("span", "", T.doorLampsSides));
    var countText = el("span");
    count.appendChild(countText);
    bind(
      view,
      countText,
      "panel",
      N.carCount,
      slotName(names, "panel", N.carCount),
      function (node, v) {
        node.textContent = T.cars(v);
      }
    );
    var drawn = Math.min(cars, MAX_DRAWN_CARS);
    for (var i = 0; i < drawn; i++) {
      var car = el("div", "lxc-car");
      car.setAttribute("data-car", String(i + 1));
      car.appendChild(doorRow(view, i, 1));
      var body = el("div", "lxc-body" + (i === 0 ? " first" : i === drawn - 1 ? " last" : ""));
      car.appendChild(body);
      var pic = el("span");
      body.appendChild(pic);
      bind(view, pic, "panel", N.carCodeFirst + i, T.carPicture(i + 1), carPicture);
      if (N.carStatusFirst + i < SLOTS) {
        bind(view, body, "panel", N.carStatusFirst + i, T.carStatus(i + 1), carStatus);
      }
      car.appendChild(doorRow(view, i, 0));
      carsRow.appendChild(car);
    }
    if (cars > drawn) {
      count.appendChild(el("span", "", T.firstDrawn(drawn)));
    }
    mon.appendChild(count);

    var stops = el("div", "lxc-row");
    stops.setAttribute("data-display", "stops");
    mon.appendChild(stops);
    stationField(view, stops, N.previousStop, slotName(names, "panel", N.previousStop));
    stationField(view, stops, N.nextStop, slotName(names, "panel", N.nextStop));
    var route = el("span", "lxc-msg");
    stops.appendChild(route);
    bind(
      view,
      route,
      "panel",
      N.routeDisplayB,
      slotName(names, "panel", N.routeDisplayB),
      function (node, v) {
        node.textContent = T.routeDisplay(v);
      }
    );

    var msgs = el("div", "lxc-row");
    msgs.setAttribute("data-display", "messages");
    mon.appendChild(msgs);
    // The station messages by the registry's names of their marks.
    message(view, msgs, N.approachMark, N.approachStation, names);
    message(view, msgs, N.departureMark, N.departureStation, names);

    // The setting menu and the door-control screen, shown only while open.
    view.menu = el("div", "lxc-box lxc-screen");
    view.menu.setAttribute("data-display", "setting-menu");
    view.menu.appendChild(
      el("div", "lxc-h", displayName(names, DISPLAY.settingMenu, "Setting menu"))
    );
    var shown = el("span", "lxc-lamp");
    bind(
      view,
      shown,
      "panel",
      N.menuScreen,
      slotName(names, "panel", N.menuScreen),
      function (node, v) {
        node.textContent = v !== 0 ? T.shown : T.hidden;
        node.classList.toggle("on", v !== 0);
      }
    );
    var items = el("div", "lxc-lamps");
    items.appendChild(shown);
    for (var k = 1; k <= N.menuLampLast - N.menuLampFirst + 1; k++) {
      var item = el("span", "lxc-lamp lxc-item");
      items.appendChild(item);
      bind(view, item, "panel", N.menuLampFirst + k - 1, T.menuItem(k), lampUpdate(T.item(k)));
    }
    view.menu.appendChild(items);
    var pic1 = el("div", "lxc-row");
    var picText = el("span", "lxc-msg");
    pic1.appendChild(picText);
    bind(
      view,
      picText,
      "panel",
      N.menuPicture,
      slotName(names, "panel", N.menuPicture),
      function (node, v) {
        node.textContent = T.picture(v);
      }
    );
    view.menu.appendChild(pic1);
    top.appendChild(view.menu);

    view.doorScreen = el("div", "lxc-box lxc-screen");
    view.doorScreen.setAttribute("data-display", "door-control-screen");
    view.doorScreen.appendChild(
      el("div", "lxc-h", displayName(names, DISPLAY.doorControlScreen, "Door-control screen"))
    );
    var ds = el("div", "lxc-lamps");
    var screen = el("span", "lxc-lamp");
    ds.appendChild(screen);
    bind(
      view,
      screen,
      "panel",
      N.doorScreen,
      slotName(names, "panel", N.doorScreen),
      function (node, v) {
        node.textContent = T.doorScreen(v);
        node.classList.toggle("on", v !== 0);
      }
    );
    var choice = el("span", "lxc-lamp");
    ds.appendChild(choice);
    bind(
      view,
      choice,
      "panel",
      N.doorChoice,
      slotName(names, "panel", N.doorChoice),
      lampUpdate(T.choiceOn)
    );
    var pic2 = el("span", "lxc-msg");
    ds.appendChild(pic2);
    // The registry's name of the slot's use that a beacon writes: the door-control picture.
    var doorPictureName =
      (names.panelUses &&
        names.panelUses[N.doorPicture] &&
        names.panelUses[N.doorPicture].beacon) ||
      slotName(names, "panel", N.doorPicture);
    bind(view, pic2, "panel", N.doorPicture, doorPictureName, function (node, v) {
      node.textContent = T.picture(v);
    });
    view.doorScreen.appendChild(ds);
    top.appendChild(view.doorScreen);

    // Lamps.
    var stepBox = el("div", "lxc-box");
    stepBox.setAttribute("data-display", "speed-step-lamps");
    stepBox.appendChild(
      el("div", "lxc-h", displayName(names, DISPLAY.speedStepLamps, "Speed-step lamps"))
    );
    var sl = el("div", "lxc-lamps");
    stepLamps(names).forEach(function (l) {
      var lamp = el("span", "lxc-lamp" + (l[0] === N.stepStop ? " stop" : ""));
      sl.appendChild(lamp);
      bind(view, lamp, "panel", l[0], T.lamp + l[1], lampUpdate(l[1]));
    });
    stepBox.appendChild(sl);
    top.appendChild(stepBox);

    var lampBox = el("div", "lxc-box");
    lampBox.setAttribute("data-display", "cab-lamps");
    lampBox.appendChild(el("div", "lxc-h", T.cabLamps));
    var cl = el("div", "lxc-lamps");
    // Labelled with the cab interface's names where the table has them.
    [
      N.alarmLamp,
      N.acknowledgeLamp,
      N.beaconLamp,
      N.pattern,
      N.emergency,
      N.pilot,
      N.doorCut,
      N.switchLamp,
      N.currentFalling,
      N.currentNegative,
    ].forEach(function (slot) {
      var lamp = el("span", "lxc-lamp" + (slot === N.alarmLamp ? " alarm" : ""));
      cl.appendChild(lamp);
      var label = slotName(names, "panel", slot) || T.panel + slot;
      bind(view, lamp, "panel", slot, label, lampUpdate(label));
    });
    lampBox.appendChild(cl);
    top.appendChild(lampBox);

    var soundBox = el("div", "lxc-box");
    soundBox.setAttribute("data-display", "sounds");
    soundBox.appendChild(el("div", "lxc-h", T.sounds));
    var sd = el("div", "lxc-lamps");
    N.soundSlots.forEach(function (slot) {
      var chip = el("span", "lxc-snd");
      sd.appendChild(chip);
      bind(view, chip, "sound", slot, T.sound + slot, function (node, v) {
        var name = slotName(view.names, "sound", slot) || T.sound + slot;
        var silent = view.written && !view.written[slot];
        var text = silent ? T.notWritten : soundText(v);
        node.textContent = name + T.colon + text;
        node.classList.toggle("loop", !silent && v <= N.soundLoop && v > N.soundStop);
        node.classList.toggle("once", !silent && v === N.soundOnce);
        return text;
      });
    });
    soundBox.appendChild(sd);
    top.appendChild(soundBox);
    return view;
  }

  function doorRow(view, car, side) {
    var row = el("div", "lxc-doors");
    var slot = N.doorLampFirst + N.doorLampsPerSide * side + car;
    if (slot < SLOTS) {
      var lamp = el("span", "lxc-door");
      row.appendChild(lamp);
      bind(view, lamp, "panel", slot, T.doorLamp(car + 1, side), function (node, v) {
        node.classList.toggle("on", v === 1);
        node.setAttribute("role", "img");
        node.setAttribute("aria-label", T.doorLampState(car + 1, side, v === 1));
      });
    }
    return row;
  }

  // The direction mark points off the train at the end car that carries it.
  // The end cars' slots are rewritten as end-car pictograms after the set-up,
  // so their codes' meanings come first, then the set-up's car pictures'.
  function carPicture(node, v, item) {
    node.textContent = (v === 8 ? "\u25c0 " : "") + v + (v === 9 ? " \u25b6" : "");
    var names = item.view.names;
    return (
      valueMeaning(names, "endCar::kPanelFirst", item.slot, v) ||
      valueMeaning(names, "formation::kPanelCarCodeFirst", item.slot, v) ||
      T.picture(v)
    );
  }

  // 5 or more: current flows, as the registry's meaning of 5 says.
  function carStatus(node, v, item) {
    node.classList.toggle("active", v >= 5);
    node.classList.toggle("fixed", v <= 1);
    node.setAttribute("data-status", String(v));
    var meaning = valueMeaning(
      item.view.names,
      "formation::kPanelCarStatusFirst",
      item.slot,
      Math.min(v, 5)
    );
    return meaning || T.noStatus;
  }

  function stationField(view, row, slot, label) {
    var f = el("span", "lxc-msg");
    row.appendChild(f);
    bind(view, f, "panel", slot, label, function (node, v) {
      node.textContent = label + T.colon + (v !== 0 ? T.station(v) : "\u2013");
    });
  }

  function message(view, row, markSlot, stationSlot, names) {
    var label = slotName(names, "panel", markSlot) || T.panel + markSlot;
    var m = el("span", "lxc-msg");
    row.appendChild(m);
    var station = 0;
    var mark = 0;
    function show() {
      m.textContent = mark !== 0 ? label + " " + T.station(station) : label + T.colon + "\u2013";
      m.classList.toggle("on", mark !== 0);
    }
    bind(view, m, "panel", markSlot, slotName(names, "panel", markSlot), function (node, v) {
      mark = v;
      show();
    });
    var s = el("span", "lxc-msg");
    s.style.display = "none";
    row.appendChild(s);
    bind(view, s, "panel", stationSlot, slotName(names, "panel", stationSlot), function (node, v) {
      station = v;
      node.textContent = String(v);
      show();
    });
  }

  // A lamp: its label with a mark that says lit or dark without colour
  // (filled or hollow), and the same as text for assistive technology.
  function lampUpdate(label) {
    return function (node, v) {
      var on = v !== 0;
      var text = (on ? "\u25cf " : "\u25cb ") + label;
      if (node.textContent !== text) {
        node.textContent = text;
      }
      node.classList.toggle("on", on);
      node.setAttribute("role", "img");
      node.setAttribute("aria-label", label + T.colon + (on ? T.lit : T.dark));
    };
  }

  function drawCab(container, panel, sound, names, soundWritten) {
    if (!N || !names || names.numbers !== numbersOfN) {
      N = cabNumbers(names);
      numbersOfN = names.numbers;
    }
    var cars = Math.max(0, valueOf(panel, N.carCount));
    var view = container.__lumoraxCab;
    if (!view || view.cars !== cars || view.lang !== LANG || !container.firstChild) {
      view = build(container, cars, names);
      container.__lumoraxCab = view;
    }
    view.names = names;
    view.written = soundWritten || null;
    for (var i = 0; i < view.items.length; i++) {
      var item = view.items[i];
      var v = valueOf(item.array === "panel" ? panel : sound, item.slot);
      var meaning = item.update(item.node, v, item);
      item.node.setAttribute("data-value", String(v));
      var name = slotName(names, item.array, item.slot);
      item.node.title =
        T.arrays[item.array] +
        " " +
        item.slot +
        (name ? " \u00b7 " + name : "") +
        " (" +
        item.what +
        ") = " +
        v +
        (meaning ? T.colon + meaning : "");
    }
    view.menu.hidden = valueOf(panel, N.menuScreen) === 0;
    view.doorScreen.hidden = valueOf(panel, N.doorScreen) === 0;
    return view;
  }

  root.drawCab = drawCab;
  root.lumoraxCabNumbers = cabNumbers;
  root.setCabLanguage = setCabLanguage;
  root.lumoraxNamesIn = namesIn;
  root.lumoraxPreferredLanguage = preferredLanguage;
  if (typeof module !== "undefined" && module.exports) {
    module.exports = {
      drawCab: drawCab,
      cabNumbers: cabNumbers,
      setCabLanguage: setCabLanguage,
      namesIn: namesIn,
    };
  }
})(typeof globalThis !== "undefined" ? globalThis : this);
