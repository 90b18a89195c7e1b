// Small text builders for the generated documents: Markdown tables and
// number formatting that gives the same text on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumorax::docgen {

using Row = std::vector<std::string>;

// A Markdown table; '|' inside a cell is escaped.
std::string table(const Row& header, const std::vector<Row>& rows);

// 31 -> "31", 31.5 -> "31.5".
std::string number(double value);
std::string number(int32_t value);

// "171-178", or "171" for a single slot.
std::string slotRange(int32_t first, int32_t last);

// "a, b and c".
std::string listOf(const std::vector<std::string>& items);

} // namespace lumorax::docgen
