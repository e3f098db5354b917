#pragma once

#include "skin/ComponentStream.h"

#include <QString>
#include <vector>

class QWidget;

namespace tarn {

class TuForm;

struct TSkinApplyResult {
    std::vector<QWidget*> Components; // created controls, in component order
    int SkippedProperties = 0;
    int SkippedComponents = 0;
};

// Applies a component tree to the existing window: the root's properties to the window, each
// child created by its registered class name with its properties. Unknown classes (with their
// children) and properties a class does not publish are skipped and reading goes on. A root of
// another class than rootClass applies nothing.
TSkinApplyResult ApplySkin(const skin::TComponent& root, TuForm& window, const QString& rootClass);

} // namespace tarn
