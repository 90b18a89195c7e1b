#include "host/scenario/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace lumorax::scenario {

namespace {

// Page layout, px.
constexpr double kWidth = 1200.0;
constexpr double kLeft = 80.0;  // room for the band labels and the axis numbers
constexpr double kRight = 40.0; // half a time label beyond the last tick
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotRight = kLeft + kPlotWidth;
constexpr double kTop = 30.0;
constexpr double kSpeedLaneHeight = 260.0;
constexpr double kStepLaneHeight = 100.0;
constexpr double kHandleLaneHeight = 120.0;
constexpr double kBandHeight = 22.0;
constexpr double kHostDoorStrip = 6.0; // the host's doors, along the top of the doors band
constexpr double kLaneGap = 24.0;      // a lane title stands in the gap above its lane
constexpr double kBandGap = 9.0;
constexpr double kValuePad = 4.0; // keeps a lane's extreme values off its frame
constexpr double kTitleRise = 6.0;
constexpr double kTickTextDrop = 4.0; // centres a 10 px number on its grid line

// Station lane: labels in rows, none over another.
constexpr double kStationRowHeight = 14.0;
constexpr double kStationLaneMinHeight = 44.0;
constexpr double kTickCharWidth = 6.0; // a 10 px sans-serif character, generously
constexpr double kLabelGap = 6.0;
constexpr int kMaxStationRows = 6; // a change with no free row keeps only its line and title

// Most grid lines an axis gets.
constexpr int kSpeedTicks = 8;
constexpr int kStepTicks = 7;
constexpr int kNotchTicks = 5;
constexpr int kTimeTicks = 15;
constexpr double kMinSpeedTopKmh = 20.0; // a run that never moves still gets a readable axis
constexpr int kHighestStep = 5;

constexpr float kSpeedPointKmh = 0.25f; // a speed point is drawn after this much change
constexpr int32_t kSpeedPointMs = 1000; // or after this much time

// The cab's door lamps: car i on side s is slot first + 6 s + i, for up to
// eight cars, so side 1 of an eight-car train reaches the last one.
constexpr int kMaxCars = 8;
constexpr int kFirstDoorLamp = slot::kFirstDoorLamp;
constexpr int kLastDoorLamp = slot::kFirstDoorLamp + slot::kDoorLampsPerSide + kMaxCars - 1;
constexpr int32_t kDoorLampOpen = 1;

std::string num(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string whole(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

class Plot {
  public:
    Plot(int32_t t0, int32_t t1)
        : t0_(t0), span_(std::max<int64_t>(1, static_cast<int64_t>(t1) - t0)) {}
    double x(int64_t t) const {
        return kLeft + static_cast<double>(t - t0_) / static_cast<double>(span_) * kPlotWidth;
    }

  private:
    int64_t t0_;
    int64_t span_;
};

// The smallest of 1, 2, 5, 10, 20, 50... that splits `range` into at most
// `maxTicks` parts. All axes count whole units (km/h, steps, notches).
double roundTick(double range, int maxTicks) {
    double tick = 1.0;
    for (double decade = 1.0; std::isfinite(decade); decade *= 10.0) {
        for (double m : {1.0, 2.0, 5.0}) {
            tick = decade * m;
            if (range / tick <= maxTicks) {
                return tick;
            }
        }
    }
    return tick;
}

// A value axis over [lo, hi] with grid lines every `tick`.
struct Axis {
    double lo;
    double hi;
    double tick;
};

Axis roundAxis(double lo, double hi, int maxTicks) {
    const double tick = roundTick(hi - lo, maxTicks);
    Axis axis{std::floor(lo / tick) * tick, std::ceil(hi / tick) * tick, tick};
    if (axis.hi <= axis.lo) {
        axis.hi = axis.lo + tick;
    }
    return axis;
}

// A lane of the page: its box, the value range it draws, and the clip path
// that keeps its series inside the box.
struct Lane {
    double top;
    double height;
    double lo;
    double hi;
    double pad; // px between the extreme values and the frame
    std::string clipId;

    double y(double v) const {
        return top + height - pad - (v - lo) / (hi - lo) * (height - 2.0 * pad);
    }
};

std::string clipPath(const Lane& lane) {
    return "<clipPath id=\"" + lane.clipId + "\"><rect x=\"" + num(kLeft) + "\" y=\"" +
           num(lane.top) + "\" width=\"" + num(kPlotWidth) + "\" height=\"" + num(lane.height) +
           "\"/></clipPath>\n";
}

std::string clipped(const Lane& lane, const std::string& content) {
    return "<g clip-path=\"url(#" + lane.clipId + ")\">\n" + content + "</g>\n";
}

std::string frame(const Lane& lane) {
    return "<rect x=\"" + num(kLeft) + "\" y=\"" + num(lane.top) + "\" width=\"" + num(kPlotWidth) +
           "\" height=\"" + num(lane.height) + "\" fill=\"none\" stroke=\"#bbb\"/>\n";
}

// Lanes with an axis carry their title above the box, clear of the numbers.
std::string titleAbove(const Lane& lane, const std::string& title) {
    return "<text x=\"" + num(kLeft) + "\" y=\"" + num(lane.top - kTitleRise) +
           "\" class=\"label\">" + escape(title) + "</text>\n";
}

// Bands without numbers carry their label in the left margin.
std::string labelLeft(const Lane& lane, const std::string& label) {
    return "<text x=\"" + num(kLeft - 8) + "\" y=\"" + num(lane.top + lane.height / 2 + 4) +
           "\" text-anchor=\"end\" class=\"label\">" + escape(label) + "</text>\n";
}

std::string yTick(const Lane& lane, double v, const std::string& text) {
    const double y = lane.y(v);
    return "<line x1=\"" + num(kLeft - 4) + "\" y1=\"" + num(y) + "\" x2=\"" + num(kPlotRight) +
           "\" y2=\"" + num(y) + "\" stroke=\"#eee\"/>\n" + "<text x=\"" + num(kLeft - 6) +
           "\" y=\"" + num(y + kTickTextDrop) + "\" text-anchor=\"end\" class=\"tick\">" +
           escape(text) + "</text>\n";
}

std::string yTicks(const Lane& lane, double tick, const std::function<std::string(double)>& text) {
    std::string out;
    for (double v = std::ceil(lane.lo / tick) * tick; v <= lane.hi + tick * 1e-9; v += tick) {
        out += yTick(lane, v, text(v));
    }
    return out;
}

// A value that holds until the next sample: horizontal, then vertical.
std::string steppedLine(const std::vector<Sample>& samples, const Plot& plot,
                        const std::function<double(const Sample&)>& value, const Lane& lane) {
    std::string points;
    double last = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double v = value(samples[i]);
        const double px = plot.x(samples[i].time);
        if (i == 0) {
            points += num(px) + "," + num(lane.y(v));
        } else if (v != last) {
            points +=
                " " + num(px) + "," + num(lane.y(last)) + " " + num(px) + "," + num(lane.y(v));
        }
        last = v;
    }
    if (!samples.empty()) {
        points += " " + num(plot.x(samples.back().time)) + "," + num(lane.y(last));
    }
    return points;
}

// Rectangles over the times where `on` holds.
std::string bands(const std::vector<Sample>& samples, const Plot& plot, double top, double height,
                  const char* fill, const char* title, const std::function<bool(size_t)>& on) {
    std::string out;
    size_t i = 0;
    while (i < samples.size()) {
        if (!on(i)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < samples.size() && on(j + 1)) {
            ++j;
        }
        const int32_t end = j + 1 < samples.size() ? samples[j + 1].time : samples[j].time;
        const double x0 = plot.x(samples[i].time);
        const double w = std::max(1.0, plot.x(end) - x0);
        out += "<rect x=\"" + num(x0) + "\" y=\"" + num(top) + "\" width=\"" + num(w) +
               "\" height=\"" + num(height) + "\" fill=\"" + fill + "\"><title>" + title + " " +
               formatClock(samples[i].time) + " to " + formatClock(end) + "</title></rect>\n";
        i = j + 1;
    }
    return out;
}

// Whether a door lamp of the cab is lit, frame by frame. The samples carry
// no door lamps, so they are read back from the panel changes of the trace,
// whose k-th frame line is the k-th sample. Empty if the two do not line up.
std::vector<char> doorLampsLit(const Recorder& recorder) {
    const std::vector<Sample>& samples = recorder.samples();
    const std::string& trace = recorder.trace();
    const std::string panelSection = " | panel:";
    std::vector<char> lit;
    lit.reserve(samples.size());
    int32_t lamp[kLastDoorLamp - kFirstDoorLamp + 1] = {};
    size_t pos = 0;
    while (pos < trace.size()) {
        size_t end = trace.find('\n', pos);
        if (end == std::string::npos) {
            end = trace.size();
        }
        const std::string line = trace.substr(pos, end - pos);
        pos = end + 1;
        if (line.compare(0, 2, "t=") != 0) {
            continue;
        }
        if (lit.size() >= samples.size()) {
            return {};
        }
        const Sample& sample = samples[lit.size()];
        const std::string head = "t=" + std::to_string(sample.time) + " ";
        // The returned handles close the frame's fixed part; the panel
        // changes follow them.
        const std::string handles = " | brake=" + std::to_string(sample.handles.brake) +
                                    " power=" + std::to_string(sample.handles.power) +
                                    " rev=" + std::to_string(sample.handles.reverser) +
                                    " cs=" + std::to_string(sample.handles.constantSpeed);
        size_t at = line.find(handles);
        if (line.compare(0, head.size(), head) != 0 || at == std::string::npos) {
            return {};
        }
        at += handles.size();
        if (line.compare(at, panelSection.size(), panelSection) == 0) {
            at += panelSection.size();
            while (at < line.size() && line[at] == ' ' && line.compare(at, 3, " | ") != 0) {
                const char* text = line.c_str() + at + 1;
                char* next = nullptr;
                const long slotNumber = std::strtol(text, &next, 10);
                if (next == text || *next != '=') {
                    return {};
                }
                const long value = std::strtol(next + 1, &next, 10);
                at = static_cast<size_t>(next - line.c_str());
                if (slotNumber >= kFirstDoorLamp && slotNumber <= kLastDoorLamp) {
                    lamp[slotNumber - kFirstDoorLamp] = static_cast<int32_t>(value);
                }
            }
        }
        lit.push_back(std::any_of(std::begin(lamp), std::end(lamp),
                                  [](int32_t v) { return v == kDoorLampOpen; }));
    }
    if (lit.size() != samples.size()) {
        return {};
    }
    return lit;
}

struct StationLabel {
    double x;     // where the displays change
    double start; // the text's extent
    double end;
    bool before; // text to the left of the line, near the right edge
    int row;     // -1: no free row, only the line
    std::string text;
    std::string title;
};

} // namespace

std::string timelineHtml(const Recorder& recorder) {
    const std::vector<Sample>& s = recorder.samples();
    const int32_t t0 = s.empty() ? 0 : s.front().time;
    const int32_t t1 = s.empty() ? 1 : s.back().time;
    const Plot plot(t0, t1);
    const std::vector<char> lampsLit = doorLampsLit(recorder);
    const bool haveLamps = !s.empty() && lampsLit.size() == s.size();

    double speedHigh = kMinSpeedTopKmh;
    double speedLow = 0.0;
    int stepHigh = kHighestStep;
    int notchLow = 0;
    int notchHigh = std::max(1, recorder.brakeNotches() + 1);
    for (const Sample& x : s) {
        if (std::isfinite(x.speed)) {
            speedHigh = std::max(speedHigh, static_cast<double>(x.speed));
            speedLow = std::min(speedLow, static_cast<double>(x.speed));
        }
        speedHigh = std::max(speedHigh, static_cast<double>(permittedSpeedKmh(x.step)));
        stepHigh = std::max(stepHigh, x.step);
        notchHigh =
            std::max({notchHigh, x.handles.brake, x.handles.power, x.driver.brake, x.driver.power});
        notchLow =
            std::min({notchLow, x.handles.brake, x.handles.power, x.driver.brake, x.driver.power});
    }

    std::string defs;
    std::string body;
    double top = kTop;

    // Speed against the alarm speed of the step shown.
    const Axis speedAxis = roundAxis(speedLow, speedHigh, kSpeedTicks);
    const Lane speedLane{top, kSpeedLaneHeight, speedAxis.lo, speedAxis.hi, 0.0, "lane-speed"};
    defs += clipPath(speedLane);
    body += titleAbove(speedLane, "speed, km/h");
    body += yTicks(speedLane, speedAxis.tick, whole);
    std::string speedSeries;
    speedSeries += bands(s, plot, speedLane.top, speedLane.height, "#fbe3e3", "overspeed alarm",
                         [&s](size_t i) { return s[i].alarm; });
    speedSeries +=
        "<polyline fill=\"none\" stroke=\"#c0392b\" stroke-width=\"1.5\" points=\"" +
        steppedLine(
            s, plot, [](const Sample& x) { return static_cast<double>(permittedSpeedKmh(x.step)); },
            speedLane) +
        "\"><title>alarm speed of the step in force</title></polyline>\n";
    std::string speedPoints;
    float lastSpeed = -1.0f;
    int32_t lastTime = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float v = std::isfinite(s[i].speed) ? s[i].speed : 0.0f;
        if (i == 0 || i + 1 == s.size() || std::fabs(v - lastSpeed) >= kSpeedPointKmh ||
            static_cast<int64_t>(s[i].time) - lastTime >= kSpeedPointMs) {
            speedPoints += num(plot.x(s[i].time)) + "," + num(speedLane.y(v)) + " ";
            lastSpeed = v;
            lastTime = s[i].time;
        }
    }
    speedSeries += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" points=\"" +
                   speedPoints + "\"><title>train speed</title></polyline>\n";
    body += clipped(speedLane, speedSeries);
    body += frame(speedLane);
    top += kSpeedLaneHeight + kLaneGap;

    // Speed step; -1 is the blank display.
    const Axis stepAxis = roundAxis(-1.0, stepHigh, kStepTicks);
    const Lane stepLane{top, kStepLaneHeight, -1.0, stepAxis.hi, kValuePad, "lane-step"};
    defs += clipPath(stepLane);
    body += titleAbove(stepLane, "speed step");
    body += yTicks(stepLane, stepAxis.tick,
                   [](double v) { return v < 0.0 ? std::string("blank") : whole(v); });
    body += clipped(
        stepLane,
        "<polyline fill=\"none\" stroke=\"#8e44ad\" stroke-width=\"2\" points=\"" +
            steppedLine(
                s, plot, [](const Sample& x) { return static_cast<double>(x.step); }, stepLane) +
            "\"><title>speed step shown (blank display drawn at the bottom)</title>"
            "</polyline>\n");
    body += frame(stepLane);
    top += kStepLaneHeight + kLaneGap;

    // Brake and power commands.
    const Axis notchAxis = roundAxis(notchLow, notchHigh, kNotchTicks);
    const Lane handleLane{top,          kHandleLaneHeight, static_cast<double>(notchLow),
                          notchAxis.hi, kValuePad,         "lane-notches"};
    defs += clipPath(handleLane);
    body += titleAbove(handleLane, "notches");
    body += yTicks(handleLane, notchAxis.tick, whole);
    struct Line {
        const char* colour;
        const char* dash;
        const char* title;
        std::function<double(const Sample&)> value;
    };
    const Line lines[] = {
        {"#e67e22", "4 3", "driver's brake notch",
         [](const Sample& x) { return static_cast<double>(x.driver.brake); }},
        {"#c0392b", "", "returned brake command",
         [](const Sample& x) { return static_cast<double>(x.handles.brake); }},
        {"#58d68d", "4 3", "driver's power notch",
         [](const Sample& x) { return static_cast<double>(x.driver.power); }},
        {"#1e8449", "", "returned power command",
         [](const Sample& x) { return static_cast<double>(x.handles.power); }},
    };
    std::string handleSeries;
    for (const Line& l : lines) {
        handleSeries +=
            std::string("<polyline fill=\"none\" stroke=\"") + l.colour +
            "\" stroke-width=\"1.5\"" +
            (l.dash[0] != '\0' ? std::string(" stroke-dasharray=\"") + l.dash + "\"" : "") +
            " points=\"" + steppedLine(s, plot, l.value, handleLane) + "\"><title>" + l.title +
            "</title></polyline>\n";
    }
    body += clipped(handleLane, handleSeries);
    body += frame(handleLane);
    top += kHandleLaneHeight + kLaneGap;

    // Alarm lamp.
    const Lane alarmLane{top, kBandHeight, 0.0, 1.0, 0.0, "lane-alarm"};
    defs += clipPath(alarmLane);
    body += labelLeft(alarmLane, "alarm 122");
    body += clipped(alarmLane, bands(s, plot, top, kBandHeight, "#e74c3c", "overspeed alarm",
                                     [&s](size_t i) { return s[i].alarm; }));
    body += frame(alarmLane);
    top += kBandHeight + kBandGap;

    // Doors: open while a door lamp of the cab is lit, whoever opened them
    // (the host's DoorOpen or the driver's door keys through the plug-in).
    // The pilot lamp is no measure: it stays out from the start of a run to
    // the first closing, with every door shut. The host's own door state runs
    // as a strip along the top.
    const Lane doorLane{top, kBandHeight, 0.0, 1.0, 0.0, "lane-doors"};
    defs += clipPath(doorLane);
    body += labelLeft(doorLane, "doors open");
    std::string doorSeries;
    if (haveLamps) {
        doorSeries += bands(s, plot, top, kBandHeight, "#27ae60",
                            "doors open (a door lamp, panel 188 to 201, lit)",
                            [&lampsLit](size_t i) { return lampsLit[i] != 0; });
    }
    doorSeries +=
        bands(s, plot, top, kHostDoorStrip, "#145a32", "host's doors open (DoorOpen to DoorClose)",
              [&s](size_t i) { return s[i].driver.doorsOpen; });
    body += clipped(doorLane, doorSeries);
    body += frame(doorLane);
    top += kBandHeight + kLaneGap;

    // Station displays: a label wherever panel 202 or 203 changes, each in
    // the first row where it clears the labels before it.
    std::vector<StationLabel> labels;
    double rowEnd[kMaxStationRows];
    std::fill(std::begin(rowEnd), std::end(rowEnd), -1.0e300);
    int rowsUsed = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && s[i].previousStation == s[i - 1].previousStation &&
            s[i].nextStation == s[i - 1].nextStation) {
            continue;
        }
        StationLabel label;
        label.x = plot.x(s[i].time);
        label.text = std::to_string(s[i].previousStation) + " > " +
                     (s[i].nextStation != 0 ? std::to_string(s[i].nextStation) : "-");
        label.title = "panel 202 previous stop " + std::to_string(s[i].previousStation) +
                      ", panel 203 next stop " + std::to_string(s[i].nextStation) + " at " +
                      formatClock(s[i].time);
        const double width = kTickCharWidth * static_cast<double>(label.text.size());
        label.before = label.x + 2.0 + width > kPlotRight;
        label.start = label.before ? label.x - 2.0 - width : label.x + 2.0;
        label.end = label.start + width;
        label.row = -1;
        for (int r = 0; r < kMaxStationRows; ++r) {
            if (label.start >= rowEnd[r] + kLabelGap) {
                label.row = r;
                rowEnd[r] = label.end;
                rowsUsed = std::max(rowsUsed, r + 1);
                break;
            }
        }
        labels.push_back(label);
    }
    const double stationHeight =
        std::max(kStationLaneMinHeight, kStationRowHeight * rowsUsed + 2.0 * kValuePad);
    const Lane stationLane{top, stationHeight, 0.0, 1.0, 0.0, "lane-stations"};
    defs += clipPath(stationLane);
    body += labelLeft(stationLane, "stations");
    std::string stationSeries;
    for (const StationLabel& label : labels) {
        stationSeries += "<line x1=\"" + num(label.x) + "\" y1=\"" + num(top) + "\" x2=\"" +
                         num(label.x) + "\" y2=\"" + num(top + stationHeight) +
                         "\" stroke=\"#7f8c8d\"><title>" + escape(label.title) +
                         "</title></line>\n";
    }
    // The texts after every line, each on a white box, so that no line
    // crosses a label.
    for (const StationLabel& label : labels) {
        if (label.row < 0) {
            continue;
        }
        const double rowTop = top + kValuePad + kStationRowHeight * label.row;
        stationSeries += "<rect x=\"" + num(label.start - 1.0) + "\" y=\"" + num(rowTop) +
                         "\" width=\"" + num(label.end - label.start + 2.0) + "\" height=\"" +
                         num(kStationRowHeight) + "\" fill=\"#fff\"/>\n";
        stationSeries += "<text x=\"" + num(label.before ? label.end : label.start) + "\" y=\"" +
                         num(rowTop + kStationRowHeight - 3.0) + "\"" +
                         (label.before ? " text-anchor=\"end\"" : "") + " class=\"tick\">" +
                         escape(label.text) + "<title>" + escape(label.title) + "</title></text>\n";
    }
    body += clipped(stationLane, stationSeries);
    body += frame(stationLane);
    top += stationHeight;

    // Time axis: grid lines behind every lane, times underneath.
    const int64_t span = std::max<int64_t>(1, static_cast<int64_t>(t1) - t0);
    int64_t stepMs = 1000;
    for (int64_t candidate : {1000, 2000, 5000, 10000, 20000, 30000, 60000, 120000, 300000}) {
        stepMs = candidate;
        if (span / candidate <= kTimeTicks) {
            break;
        }
    }
    while (span / stepMs > kTimeTicks) {
        stepMs *= 2;
    }
    std::string grid;
    int64_t first = (static_cast<int64_t>(t0) / stepMs) * stepMs;
    if (first < t0) {
        first += stepMs;
    }
    for (int64_t t = first; t <= t1; t += stepMs) {
        const double x = plot.x(t);
        grid += "<line x1=\"" + num(x) + "\" y1=\"" + num(kTop) + "\" x2=\"" + num(x) + "\" y2=\"" +
                num(top) + "\" stroke=\"#f0f0f0\"/>\n";
        body += "<text x=\"" + num(x) + "\" y=\"" + num(top + 14) +
                "\" text-anchor=\"middle\" class=\"tick\">" + formatClock(static_cast<int32_t>(t)) +
                "</text>\n";
    }
    top += 30.0;

    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
    html += "<title>Lumorax timeline: " + escape(recorder.name()) + "</title>\n";
    html += "<style>body{font-family:sans-serif;margin:16px}.label{font-size:12px;fill:#333}"
            ".tick{font-size:10px;fill:#555}.key "
            "span{display:inline-block;margin-right:14px}</style></head><body>\n";
    html += "<h1>" + escape(recorder.name()) + "</h1>\n";
    html += "<p>Calendar time handed to Initialize: " + std::to_string(recorder.calendarSeconds()) +
            " s. " + std::to_string(s.size()) + " frames from " + formatClock(t0) + " to " +
            formatClock(t1) + ".</p>\n";
    html += "<p class=\"key\"><span style=\"color:#1f5fbf\">&#9632; speed</span>"
            "<span style=\"color:#c0392b\">&#9632; alarm speed of the step in force "
            "(1:21, 2:31, 3:51, 4:71, 5:111 km/h)</span>"
            "<span style=\"color:#8e44ad\">&#9632; speed step</span>"
            "<span style=\"color:#c0392b\">&#9632; brake command</span>"
            "<span style=\"color:#e67e22\">&#9632; driver's brake (dashed)</span>"
            "<span style=\"color:#1e8449\">&#9632; power command</span>"
            "<span style=\"color:#58d68d\">&#9632; driver's power (dashed)</span>"
            "<span style=\"color:#e74c3c\">&#9632; alarm</span>"
            "<span style=\"color:#27ae60\">&#9632; doors open: a door lamp lit "
            "(panels 188 to 201), by the host or the driver's door keys</span>"
            "<span style=\"color:#145a32\">&#9632; host's doors, DoorOpen to DoorClose "
            "(strip)</span></p>\n";
    if (!haveLamps && !s.empty()) {
        html += "<p>The door lamps could not be read back from the trace: the doors lane "
                "shows the host's doors only.</p>\n";
    }
    html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
            num(top) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(top) + "\">\n";
    html += "<defs>\n" + defs + "</defs>\n";
    html += grid;
    html += body;
    html += "</svg>\n</body></html>\n";
    return html;
}

} // namespace lumorax::scenario
