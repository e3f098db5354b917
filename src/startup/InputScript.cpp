/*
 * Drives the launcher's own widgets from a text script. RunInputScriptWhenAsked creates one
 * TInputScript owned by the main form; its 20 ms timer reads complete lines from the file into a
 * queue, and each tick tries the step at the front. A step that cannot yet be done keeps waiting
 * until a 120 s clock stops the script. A step that can be done is logged and removed, and its
 * mouse or key events are sent from a separate zero-delay call; no further step starts until that
 * call runs. Lookups search shown windows front-most first and match by object name or skin class.
 */
#include "startup/InputScript.h"

#include "log/LogText.h"
#include "ui/MainForm.h"
#include "ui/SkinControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

namespace tarn {
namespace {

constexpr int kTickMs = 20;
// 120000 ms, the two minutes a step may wait, measured from the first tick that tries the step
// rather than from when it was read.
constexpr qint64 kStepLimitMs = 120000;

// One parsed line. Line is the file's line number, counting blank and comment lines, so log
// messages point into the file.
struct TStep {
    int Line = 0;
    QString Verb;
    QString Target; // a control, a window or a button; the text for wait-status
    QString Text;   // for type and pick
};

// Splits "verb target text…": wait-status and box take the rest of the line as their target.
TStep ParseStep(int line, const QString& text) {
    TStep step;
    step.Line = line;
    const QString trimmed = text.trimmed();
    // Example: "type TuPWEdit my secret" gives verb "type", target "TuPWEdit" and text "my
    // secret", while "wait-status Server busy" keeps "Server busy" whole as the target. With no
    // space, left(-1) returns the whole line as the verb and the target stays empty.
    const qsizetype verbEnd = trimmed.indexOf(' ');
    step.Verb = trimmed.left(verbEnd);
    if (verbEnd < 0)
        return step;
    const QString rest = trimmed.mid(verbEnd + 1).trimmed();
    if (step.Verb == "wait-status" || step.Verb == "box" || step.Verb == "wait-window") {
        step.Target = rest;
        return step;
    }
    const qsizetype targetEnd = rest.indexOf(' ');
    step.Target = rest.left(targetEnd);
    if (targetEnd >= 0)
        step.Text = rest.mid(targetEnd + 1);
    return step;
}

bool Names(QWidget* widget, const QString& name) {
    return widget->objectName() == name || SkinClassOf(widget) == name;
}

// Shown windows, the modal one in front first.
std::vector<QWidget*> ShownWindows() {
    std::vector<QWidget*> windows;
    // The loop below compares against this entry so the modal window is not listed twice.
    if (QWidget* modal = QApplication::activeModalWidget())
        windows.push_back(modal);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (windows.empty() || window != windows.front()))
            windows.push_back(window);
    return windows;
}

QWidget* FindWindow(const QString& name) {
    for (QWidget* window : ShownWindows())
        if (Names(window, name))
            return window;
    return nullptr;
}

QWidget* FindControl(const QString& path) {
    const qsizetype slash = path.indexOf('/');
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    std::vector<QWidget*> windows;
    if (slash < 0) {
        windows = ShownWindows();
    } else if (QWidget* window = FindWindow(path.left(slash))) {
        windows.push_back(window);
    }
    for (QWidget* window : windows) {
        // The window() check keeps only widgets whose own top-level is this window, so a child
        // dialog's controls are found through that dialog instead. The first visible match in
        // findChildren order wins, and a path whose window is not shown leaves the list empty and
        // returns nullptr.
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() && child->window() == window && Names(child, name))
                return child;
    }
    return nullptr;
}

// Shown, enabled and not behind a modal window of another.
bool Reachable(QWidget* widget) {
    // isEnabled is also false when an ancestor is disabled; while a modal window is active, only
    // widgets inside it count.
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == widget->window();
}

void SendClick(QWidget* target, const QPoint& at) {
    QPointer<QWidget> widget(target);
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The press may have run a nested loop (a request, a dialog) in which the widget went.
    if (!widget)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

QString StatusText() {
    // Joins the text of every info label in every shown window, so wait-status matches text shown
    // in any of them.
    QStringList texts;
    for (QWidget* window : ShownWindows())
        for (QLabel* label : window->findChildren<QLabel*>())
            if (SkinClassOf(label) == "TuInfLable")
                texts << label->text();
    return texts.join('\n');
}

QMessageBox* FrontMessageBox() {
    // The first message box in ShownWindows order, so a modal box in front is preferred to one
    // behind it.
    for (QWidget* window : ShownWindows())
        if (auto* box = qobject_cast<QMessageBox*>(window))
            return box;
    return nullptr;
}

QString PlainButtonText(QAbstractButton* button) {
    // Drops mnemonic markers, so "&OK" compares equal to the script's "OK".
    return button->text().remove('&');
}

// Runs the steps on the UI thread from a timer, which keeps firing inside the nested loops of
// dialogs, message boxes and requests, so a step may answer what the step before opened. A
// timer is not fired again while its own call runs, so the input of a step is sent from a
// single-shot call of its own: the input may open such a loop and stay in it.
class TInputScript : public QObject {
public:
    TInputScript(QString path, QObject* parent) : QObject(parent), FPath(std::move(path)) {
        LogFormat("input script: following %s", FPath.toStdString().c_str());
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Tick(); });
        timer->start(kTickMs);
    }

private:
    // Message boxes are logged on every tick, even while the script is stopped or waiting on
    // input, so boxes that appear after a failure still reach the log. New lines are read only
    // when the queue is empty.
    void Tick() {
        LogNewMessageBoxes();
        if (FStopped || FInputPending)
            return;
        if (FSteps.empty())
            ReadNewLines();
        if (FSteps.empty())
            return;
        if (!FStepClock.isValid())
            FStepClock.start();
        const TStep step = FSteps.front();
        QString why;
        if (TryStep(step, why))
            return;
        if (FStepClock.elapsed() > kStepLimitMs) {
            LogFormat("input script: line %d (%s %s) could not be done: %s; stopping", step.Line,
                      step.Verb.toStdString().c_str(), step.Target.toStdString().c_str(),
                      why.toStdString().c_str());
            FStopped = true;
        }
    }

    // Takes the step off the queue and answers true once it can be done; false with the
    // reason while it must wait.
    bool TryStep(const TStep& step, QString& why) {
        if (step.Verb == "wait-status") {
            // why is filled before each check so that, if the two minutes run out, the log names
            // what was last missing.
            why = "the status line shows \"" + StatusText() + "\"";
            if (!StatusText().contains(step.Target))
                return false;
            Done(step, "status shows " + step.Target);
            return true;
        }
        if (step.Verb == "wait-window") {
            why = "no such window is shown";
            if (!FindWindow(step.Target))
                return false;
            Done(step, "window " + step.Target + " shown");
            return true;
        }
        if (step.Verb == "box")
            return PressBoxButton(step, why);
        if (step.Verb == "click" || step.Verb == "type" || step.Verb == "pick") {
            QWidget* control = FindControl(step.Target);
            why = control ? "the control is disabled or behind a modal window"
                          : "no such control is shown";
            if (!Reachable(control))
                return false;
            if (step.Verb == "click")
                return Click(step, control);
            if (step.Verb == "type")
                return Type(step, control, why);
            return Pick(step, control, why);
        }
        // An unknown verb ends the script at once instead of waiting out the time limit; returning
        // true keeps Tick from checking the clock.
        LogFormat("input script: line %d: unknown step \"%s\"; stopping", step.Line,
                  step.Verb.toStdString().c_str());
        FSteps.pop_front();
        FStopped = true;
        return true;
    }

    // Sends the input of a step once this tick has returned; the next step waits for it.
    void SendSoon(std::function<void()> input) {
        // Blocks new steps until the call runs. The flag is cleared before the input is sent, so
        // if the input enters the nested loop of a dialog or request, ticks inside that loop may
        // run the next step, for example to press a box button.
        FInputPending = true;
        QTimer::singleShot(0, this, [this, input = std::move(input)] {
            FInputPending = false;
            input();
        });
    }

    bool Click(const TStep& step, QWidget* control) {
        // Logged and dequeued now. The click itself follows in the single-shot call, through a
        // QPointer that skips it if the control is gone by then.
        Done(step, "clicked " + step.Target);
        SendSoon([control = QPointer<QWidget>(control)] {
            if (control)
                SendClick(control, control->rect().center());
        });
        return true;
    }

    bool Type(const TStep& step, QWidget* control, QString& why) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        why = "the control takes no text";
        if (!edit)
            return false;
        // Only the count: passwords, codes, names and card numbers go into such fields.
        Done(step,
             "typed " + QString::number(step.Text.size()) + " characters into " + step.Target);
        SendSoon([edit = QPointer<QLineEdit>(edit), text = step.Text] {
            // Focus is set by a click, then Ctrl+A selects any existing text so the typed
            // characters replace it. Each character goes as a key event with key 0 and the
            // character as its text, and the pointer is checked before each one since a key may
            // delete the edit.
            if (edit)
                SendClick(edit, edit->rect().center());
            if (!edit)
                return;
            edit->setFocus(Qt::MouseFocusReason);
            SendKey(edit, Qt::Key_A, Qt::ControlModifier, QString());
            for (const QChar character : text)
                if (edit)
                    SendKey(edit, 0, Qt::NoModifier, QString(character));
        });
        return true;
    }

    bool Pick(const TStep& step, QWidget* control, QString& why) {
        auto* view = qobject_cast<QAbstractItemView*>(control);
        why = "the control is no list";
        if (!view || !view->model())
            return false;
        const QAbstractItemModel& model = *view->model();
        // Searches the whole model below the view's root, recursing into children, for the first
        // entry whose display text equals the step's text exactly.
        const QModelIndexList found =
            model.match(model.index(0, 0, view->rootIndex()), Qt::DisplayRole, step.Text, 1,
                        Qt::MatchExactly | Qt::MatchRecursive);
        why = "the list holds no entry \"" + step.Text + "\"";
        if (found.isEmpty())
            return false;
        // Scrolled into view first, since visualRect is taken now and lies on screen only for a
        // visible entry. Its coordinates are the viewport's, so the click goes to the viewport at
        // the point captured on this tick.
        view->scrollTo(found.front());
        Done(step, "picked \"" + step.Text + "\" in " + step.Target);
        SendSoon([viewport = QPointer<QWidget>(view->viewport()),
                  at = view->visualRect(found.front()).center()] {
            if (viewport)
                SendClick(viewport, at);
        });
        return true;
    }

    bool PressBoxButton(const TStep& step, QString& why) {
        QMessageBox* box = FrontMessageBox();
        why = "no message box is shown";
        if (!box || !Reachable(box))
            return false;
        for (QAbstractButton* button : box->buttons()) {
            if (PlainButtonText(button) == step.Target) {
                Done(step, "pressed " + step.Target + " in the message box");
                SendSoon([button = QPointer<QAbstractButton>(button)] {
                    if (button)
                        SendClick(button, button->rect().center());
                });
                return true;
            }
        }
        why = "the message box has no button " + step.Target;
        return false;
    }

    void Done(const TStep& step, const QString& what) {
        // Assumes the step is the queue's front, which is what Tick passes in. Invalidating the
        // clock gives the next step its own two minutes from its first try.
        FSteps.pop_front();
        FStepClock.invalidate();
        LogFormat("input script: line %d: %s", step.Line, what.toStdString().c_str());
    }

    void LogNewMessageBoxes() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible())
                continue;
            // A box is logged once while it exists, even if it is hidden and shown again. Pointers
            // to deleted boxes are dropped below, so a new box at a reused address is logged
            // again.
            bool seen = false;
            for (const QPointer<QMessageBox>& known : FSeenBoxes)
                seen = seen || known == box;
            if (seen)
                continue;
            FSeenBoxes.emplace_back(box);
            LogFormat("input script: message box \"%s\": %s",
                      box->windowTitle().toStdString().c_str(), box->text().toStdString().c_str());
        }
        std::erase_if(FSeenBoxes, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    }

    void ReadNewLines() {
        QFile file(FPath);
        // The file is opened afresh on every read and resumed at FReadBytes; a missing or
        // shortened file leaves the queue empty until a later tick.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(FReadBytes))
            return;
        const QByteArray added = file.readAll();
        const qsizetype lastNewline = added.lastIndexOf('\n');
        // A trailing partial line is left unread: when "click A\ncli" is added, FReadBytes
        // advances by 8 and "cli" waits for its newline.
        if (lastNewline < 0)
            return;
        FReadBytes += lastNewline + 1;
        for (const QByteArray& raw : added.left(lastNewline).split('\n')) {
            // Counted before the blank and comment check, so FLines stays equal to the file's line
            // number; trimmed() also removes the carriage return of CRLF lines.
            ++FLines;
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.isEmpty() && !line.startsWith('#'))
                FSteps.push_back(ParseStep(FLines, line));
        }
    }

    const QString FPath;
    qint64 FReadBytes = 0;
    int FLines = 0;
    std::deque<TStep> FSteps;
    QElapsedTimer FStepClock;
    bool FStopped = false;
    bool FInputPending = false;
    std::vector<QPointer<QMessageBox>> FSeenBoxes;
};

} // namespace

void RunInputScriptWhenAsked(TMainForm& mainForm) {
    // The script object is parented to the main form, so it lives and stops with it; with the
    // variable unset, nothing is created.
    const QString path = qEnvironmentVariable("TARN_INPUT_SCRIPT");
    if (!path.isEmpty())
        new TInputScript(path, &mainForm);
}

} // namespace tarn
