#include "host/scenario/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace lumorax::scenario {

namespace {

constexpr double kWidth = 1200.0; // px
constexpr double kLeft = 80.0;    // px, room for the lane labels
constexpr double kRight = 20.0;   // px
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kSpeedLaneHeight = 260.0; // px
constexpr double kStepLaneHeight = 90.0;
constexpr double kHandleLaneHeight = 120.0;
constexpr double kBandHeight = 22.0;
constexpr double kStationLaneHeight = 44.0;
constexpr double kLaneGap = 18.0;
constexpr float kSpeedPointKmh = 0.25f; // a speed point is drawn after this much change
constexpr int32_t kSpeedPointMs = 1000; // or after this much time

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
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
    Plot(int32_t t0, int32_t t1) : t0_(t0), span_(std::max(1, t1 - t0)) {}
    double x(int32_t t) const {
        return kLeft + static_cast<double>(t - t0_) / static_cast<double>(span_) * kPlotWidth;
    }

  private:
    int32_t t0_;
    int32_t span_;
};

// A value that holds until the next sample: horizontal, then vertical.
std::string steppedLine(const std::vector<Sample>& samples, const Plot& plot,
                        const std::function<double(const Sample&)>& value,
                        const std::function<double(double)>& y) {
    std::string points;
    double last = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double v = value(samples[i]);
        const double px = plot.x(samples[i].time);
        if (i == 0) {
            points += num(px) + "," + num(y(v));
        } else if (v != last) {
            points += " " + num(px) + "," + num(y(last)) + " " + num(px) + "," + num(y(v));
        }
        last = v;
    }
    if (!samples.empty()) {
        points += " " + num(plot.x(samples.back().time)) + "," + num(y(last));
    }
    return points;
}

// Rectangles over the times where `on` holds.
std::string bands(const std::vector<Sample>& samples, const Plot& plot, double top, double height,
                  const char* fill, const char* title,
                  const std::function<bool(const Sample&)>& on) {
    std::string out;
    size_t i = 0;
    while (i < samples.size()) {
        if (!on(samples[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < samples.size() && on(samples[j + 1])) {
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

std::string laneFrame(double top, double height, const std::string& label) {
    return "<rect x=\"" + num(kLeft) + "\" y=\"" + num(top) + "\" width=\"" + num(kPlotWidth) +
           "\" height=\"" + num(height) + "\" fill=\"none\" stroke=\"#bbb\"/>\n" + "<text x=\"" +
           num(kLeft - 8) + "\" y=\"" + num(top + 14) + "\" text-anchor=\"end\" class=\"label\">" +
           escape(label) + "</text>\n";
}

std::string yTick(double y, const std::string& text) {
    return "<line x1=\"" + num(kLeft - 4) + "\" y1=\"" + num(y) + "\" x2=\"" +
           num(kLeft + kPlotWidth) + "\" y2=\"" + num(y) + "\" stroke=\"#eee\"/>\n" + "<text x=\"" +
           num(kLeft - 6) + "\" y=\"" + num(y + 4) + "\" text-anchor=\"end\" class=\"tick\">" +
           escape(text) + "</text>\n";
}

} // namespace

std::string timelineHtml(const Recorder& recorder) {
    const std::vector<Sample>& s = recorder.samples();
    const int32_t t0 = s.empty() ? 0 : s.front().time;
    const int32_t t1 = s.empty() ? 1 : s.back().time;
    const Plot plot(t0, t1);

    float maxSpeed = 0.0f;
    int maxNotch = std::max(1, recorder.brakeNotches() + 1);
    for (const Sample& x : s) {
        if (std::isfinite(x.speed)) {
            maxSpeed = std::max(maxSpeed, x.speed);
        }
        maxNotch =
            std::max({maxNotch, x.handles.brake, x.handles.power, x.driver.brake, x.driver.power});
    }
    const double speedTop =
        std::max(40.0, std::ceil((static_cast<double>(maxSpeed) + 5.0) / 20.0) * 20.0);

    double top = 30.0;
    std::string svg;

    // Speed against the alarm speed of the step shown.
    const double speedY0 = top;
    auto speedY = [&](double kmh) {
        return speedY0 + kSpeedLaneHeight - kmh / speedTop * kSpeedLaneHeight;
    };
    svg += laneFrame(top, kSpeedLaneHeight, "km/h");
    for (double v = 0.0; v <= speedTop; v += 20.0) {
        svg += yTick(speedY(v), num(v).substr(0, num(v).size() - 2));
    }
    svg += bands(s, plot, top, kSpeedLaneHeight, "#fbe3e3", "overspeed alarm",
                 [](const Sample& x) { return x.alarm; });
    svg +=
        "<polyline fill=\"none\" stroke=\"#c0392b\" stroke-width=\"1.5\" points=\"" +
        steppedLine(
            s, plot, [](const Sample& x) { return static_cast<double>(permittedSpeedKmh(x.step)); },
            speedY) +
        "\"><title>alarm speed of the step in force</title></polyline>\n";
    std::string speedPoints;
    float lastSpeed = -1.0f;
    int32_t lastTime = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float v = std::isfinite(s[i].speed) ? s[i].speed : 0.0f;
        if (i == 0 || i + 1 == s.size() || std::fabs(v - lastSpeed) >= kSpeedPointKmh ||
            s[i].time - lastTime >= kSpeedPointMs) {
            speedPoints += num(plot.x(s[i].time)) + "," + num(speedY(v)) + " ";
            lastSpeed = v;
            lastTime = s[i].time;
        }
    }
    svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" points=\"" + speedPoints +
           "\"><title>train speed</title></polyline>\n";
    top += kSpeedLaneHeight + kLaneGap;

    // Speed step.
    const double stepY0 = top;
    auto stepY = [&](double step) {
        return stepY0 + kStepLaneHeight - (step + 1.0) / 7.0 * kStepLaneHeight;
    };
    svg += laneFrame(top, kStepLaneHeight, "speed step");
    for (int st = 0; st <= 5; ++st) {
        svg += yTick(stepY(st), std::to_string(st));
    }
    svg += "<polyline fill=\"none\" stroke=\"#8e44ad\" stroke-width=\"2\" points=\"" +
           steppedLine(
               s, plot, [](const Sample& x) { return static_cast<double>(x.step); }, stepY) +
           "\"><title>speed step shown (blank display drawn at -1)</title></polyline>\n";
    top += kStepLaneHeight + kLaneGap;

    // Brake and power commands.
    const double handleY0 = top;
    auto handleY = [&](double notch) {
        return handleY0 + kHandleLaneHeight - notch / maxNotch * (kHandleLaneHeight - 8.0) - 4.0;
    };
    svg += laneFrame(top, kHandleLaneHeight, "notches");
    for (int n = 0; n <= maxNotch; n += std::max(1, maxNotch / 4)) {
        svg += yTick(handleY(n), std::to_string(n));
    }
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
    for (const Line& l : lines) {
        svg += std::string("<polyline fill=\"none\" stroke=\"") + l.colour +
               "\" stroke-width=\"1.5\"" +
               (l.dash[0] != '\0' ? std::string(" stroke-dasharray=\"") + l.dash + "\"" : "") +
               " points=\"" + steppedLine(s, plot, l.value, handleY) + "\"><title>" + l.title +
               "</title></polyline>\n";
    }
    top += kHandleLaneHeight + kLaneGap;

    // Alarm and doors.
    svg += laneFrame(top, kBandHeight, "alarm 122");
    svg += bands(s, plot, top, kBandHeight, "#e74c3c", "overspeed alarm",
                 [](const Sample& x) { return x.alarm; });
    top += kBandHeight + kLaneGap / 2;
    svg += laneFrame(top, kBandHeight, "doors open");
    svg += bands(s, plot, top, kBandHeight, "#27ae60", "doors open",
                 [](const Sample& x) { return x.driver.doorsOpen; });
    top += kBandHeight + kLaneGap;

    // Station displays: a label wherever panel 202 or 203 changes.
    svg += laneFrame(top, kStationLaneHeight, "stations");
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && s[i].previousStation == s[i - 1].previousStation &&
            s[i].nextStation == s[i - 1].nextStation) {
            continue;
        }
        const double x = plot.x(s[i].time);
        const std::string text = std::to_string(s[i].previousStation) + " > " +
                                 (s[i].nextStation != 0 ? std::to_string(s[i].nextStation) : "-");
        svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(top) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(top + kStationLaneHeight) + "\" stroke=\"#7f8c8d\"/>\n";
        svg += "<text x=\"" + num(x + 2) + "\" y=\"" + num(top + 16 + (i % 2) * 16) +
               "\" class=\"tick\">" + escape(text) + "<title>panel 202 previous stop " +
               std::to_string(s[i].previousStation) + ", panel 203 next stop " +
               std::to_string(s[i].nextStation) + " at " + formatClock(s[i].time) +
               "</title></text>\n";
    }
    top += kStationLaneHeight + kLaneGap;

    // Time axis.
    const int32_t span = std::max(1, t1 - t0);
    int32_t stepMs = 1000;
    for (int32_t candidate : {1000, 2000, 5000, 10000, 20000, 30000, 60000, 120000, 300000}) {
        stepMs = candidate;
        if (span / candidate <= 15) {
            break;
        }
    }
    for (int32_t t = (t0 / stepMs) * stepMs; t <= t1; t += stepMs) {
        if (t < t0) {
            continue;
        }
        const double x = plot.x(t);
        svg += "<line x1=\"" + num(x) + "\" y1=\"30\" x2=\"" + num(x) + "\" y2=\"" + num(top) +
               "\" stroke=\"#f0f0f0\"/>\n";
        svg += "<text x=\"" + num(x) + "\" y=\"" + num(top + 14) +
               "\" text-anchor=\"middle\" class=\"tick\">" + formatClock(t) + "</text>\n";
    }
    top += 30.0;

    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
    html += "<title>Lumorax timeline: " + escape(recorder.name()) + "</title>\n";
    html += "<style>body{font-family:sans-serif;margin:16px}.label{font-size:12px;fill:#333}"
            ".tick{font-size:10px;fill:#555}.key span{display:inline-block;margin-right:14px}"
            "</style></head><body>\n";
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
            "<span style=\"color:#27ae60\">&#9632; doors open</span></p>\n";
    html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
            num(top) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(top) + "\">\n";
    html += svg;
    html += "</svg>\n</body></html>\n";
    return html;
}

} // namespace lumorax::scenario
