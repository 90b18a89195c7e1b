// The cab interface's names for the timeline page: panel and sound slots,
// keys per screen, the host's key names and beacon types, as one JSON object
// that the page's scripts read ({"panel":{"122":"..."},"sound":{...},
// "keys":{"0":{...},"1":{...},"2":{...}},"hostKeys":{...},"beacons":{...},
// "panelUses":{"152":{"beacon":...,"door":...}},"soundUses":{...},
// "hostDefaultKeys":{...},"panelValues":{...},"numbers":{...}}), panelUses and
// soundUses naming each use of a slot that has several by what writes it, and
// panelValues the meanings of the values of each panel use that names them, by
// the use's constant and run of slots ({"formation::kPanelCarStatusFirst":
// {"181-188":{"1":"...","2":"..."}}}).
#pragma once

#include <string>

namespace lumorax::scenario {

// Screens as the names table numbers them: normal, setting menu, door control.
constexpr int kNamesScreenNormal = 0;
constexpr int kNamesScreenSettingMenu = 1;
constexpr int kNamesScreenDoorControl = 2;

std::string cabNamesJson();

// The same names in the registry's Japanese (plugin/CabInterfaceJa.h), the
// tables the pages switch to in Japanese: {"panel":...,"sound":...,"keys":...,
// "beacons":...,"panelUses":...,"soundUses":...,"displays":...,"screens":...,
// "panelValues":...}, panelValues in the English one's shape.
// cabNamesJson carries it as "ja", beside the English "displays" and
// "screens"; the host's key names (S, A1, ...) are the same in both.
std::string cabNamesJaJson();

// The cab's numbers as the registry and the core give them, for the pages'
// scripts (cabNamesJson carries it as "numbers"): {"panel":{"alarm::kPanelAlarmLamp":
// [[122,122]],...},"sound":{...},"beacons":{...},"keys":{"cabKey::kAcknowledge":
// [[0,3]],...},"alarm":{"speedsKmh":[...],"acknowledgedLimitKmh":31,
// "acknowledgeEndStep":3},"soundValues":{"stop":..,"loop":..,"once":..},"blankDigit":10}.
std::string cabNumbersJson();

// JSON string literal of a text; '<' is escaped so that the text can stand
// inside a script element.
std::string jsonString(const std::string& text);

} // namespace lumorax::scenario
