#pragma once

#include <QWidget>
#include <stdexcept>
#include <string>

namespace tarn::test {

// A named control of a window; a missing one fails the test instead of crashing it.
template <typename TWidget> TWidget* Child(const QWidget& window, const char* name) {
    auto* widget = window.findChild<TWidget*>(name);
    if (!widget)
        throw std::runtime_error(std::string("no control ") + name);
    return widget;
}

} // namespace tarn::test
