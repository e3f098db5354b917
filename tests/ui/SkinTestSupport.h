/*
 * Builds skin values and component trees in memory for UI tests, which turn them into a stream
 * with skin::WriteComponentStream and load that into a form. Int, Text, Ident and Bool each set a
 * TValue's type tag and fill only the payload field that tag uses. Component nests these values
 * and child components into one tree.
 */
#pragma once

#include "skin/ComponentStream.h"

#include <string>
#include <utility>
#include <vector>

namespace tarn::test {

// Building component trees in tests without a stream.
inline skin::TValue Int(int64_t value) {
    // The payload is a 64-bit integer, but the tag says vaInt32, so the stream writer decides how
    // a larger value is written.
    skin::TValue v;
    v.Type = skin::TValueType::vaInt32;
    v.Integer = value;
    return v;
}

inline skin::TValue Text(const std::string& text) {
    skin::TValue v;
    v.Type = skin::TValueType::vaUTF8String;
    v.Text = text;
    return v;
}

inline skin::TValue Ident(const std::string& name) {
    skin::TValue v;
    v.Type = skin::TValueType::vaIdent;
    v.Text = name;
    return v;
}

inline skin::TValue Bool(bool value) {
    skin::TValue v;
    // Bool has no payload: the value is carried by the choice between the vaTrue and vaFalse tags.
    v.Type = value ? skin::TValueType::vaTrue : skin::TValueType::vaFalse;
    return v;
}

// Properties are copied in the order given, and children are moved into the tree, so the order of
// controls in the stream follows the argument order.
inline skin::TComponent Component(const std::string& className, const std::string& name,
                                  std::vector<std::pair<std::string, skin::TValue>> properties = {},
                                  std::vector<skin::TComponent> children = {}) {
    skin::TComponent component;
    component.ClassName = className;
    component.Name = name;
    for (auto& [propertyName, value] : properties)
        component.Properties.push_back({propertyName, value});
    component.Children = std::move(children);
    return component;
}

// A main window with only what a download pass shows: both progress bars and the status label.
inline std::string ProgressWindowStream() {
    return skin::WriteComponentStream(
        Component("TMainForm", "MainForm", {},
                  {Component("TuCurProgressBar", "cur"), Component("TuAllProgressBar", "all"),
                   Component("TuInfLable", "info")}));
}

} // namespace tarn::test
