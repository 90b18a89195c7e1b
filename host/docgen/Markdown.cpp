#include "host/docgen/Markdown.h"

#include <cstdio>

namespace lumorax::docgen {

namespace {
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') {
            out += "\\|";
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

std::string table(const Row& header, const std::vector<Row>& rows) {
    std::string out = "|";
    std::string rule = "|";
    for (const std::string& h : header) {
        out += " " + cell(h) + " |";
        rule += "---|";
    }
    out += "\n" + rule + "\n";
    for (const Row& row : rows) {
        out += "|";
        for (const std::string& c : row) {
            out += " " + cell(c) + " |";
        }
        out += "\n";
    }
    return out;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string number(int32_t value) {
    return std::to_string(value);
}

std::string slotRange(int32_t first, int32_t last) {
    return first == last ? number(first) : number(first) + "-" + number(last);
}

std::string listOf(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += i + 1 == items.size() ? " and " : ", ";
        }
        out += items[i];
    }
    return out;
}

} // namespace lumorax::docgen
