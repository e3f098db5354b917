/*
 * Builds the window's controls from a parsed component tree. ApplySkin checks the root's class and
 * applies the root's properties to the existing window. CreateChildren then walks the tree depth
 * first, creating, configuring and descending into each child in turn, and finally orders each
 * sibling group's Tab stops. One TSkinApplyResult is passed down the recursion and collects the
 * created controls and the skip counts.
 */
#include "ui/SkinLoader.h"

#include "log/LogText.h"
#include "ui/ControlRegistry.h"
#include "ui/controls/Forms.h"

#include <QWidget>

namespace tarn {
namespace {

void ApplyProperties(TSkinControl& control, const skin::TComponent& component,
                     TSkinApplyResult& result) {
    for (const skin::TProperty& property : component.Properties) {
        // A false return is counted and logged but does not stop the loop, so one unknown name
        // never loses the properties after it.
        if (!control.ApplySkinProperty(property.Name, property.Value)) {
            ++result.SkippedProperties;
            LogFormat("skin: %s.%s skipped", component.Name.c_str(), property.Name.c_str());
        }
    }
}

void CreateChildren(const skin::TComponent& component, QWidget* parent, TSkinApplyResult& result) {
    std::vector<QWidget*> siblings;
    for (const skin::TComponent& child : component.Children) {
        QWidget* control = CreateSkinControl(QString::fromStdString(child.ClassName), parent);
        if (!control) {
            ++result.SkippedComponents;
            LogFormat("skin: %s of unknown class %s skipped", child.Name.c_str(),
                      child.ClassName.c_str());
            // This skips before the recursive call, so an unknown component's whole subtree is
            // dropped along with it.
            continue;
        }
        control->setObjectName(QString::fromStdString(child.Name));
        // The control is recorded before its children are made, so Components lists parents first,
        // in depth-first order.
        result.Components.push_back(control);
        siblings.push_back(control);
        ApplyProperties(*SkinControlOf(control), child, result);
        CreateChildren(child, control, result);
    }
    // This runs once per sibling group, after every sibling and its subtree exist.
    OrderTabStops(siblings);
}

} // namespace

TSkinApplyResult ApplySkin(const skin::TComponent& root, TuForm& window, const QString& rootClass) {
    TSkinApplyResult result;
    // A root of another class returns an empty result and leaves the window untouched.
    if (QString::fromStdString(root.ClassName) != rootClass) {
        LogFormat("skin: root class %s is not %s", root.ClassName.c_str(),
                  rootClass.toStdString().c_str());
        return result;
    }
    if (!root.Name.empty())
        window.setObjectName(QString::fromStdString(root.Name));
    ApplyProperties(window, root, result);
    CreateChildren(root, &window, result);
    return result;
}

} // namespace tarn
