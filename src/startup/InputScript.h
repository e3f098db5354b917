#pragma once

// Development aid for whole-launcher tests: when TARN_INPUT_SCRIPT names a text file, the
// launcher acts as a player following the steps in it, with mouse and key events sent to the
// real widgets. Nothing happens without the variable.
//
// One step a line, its words separated by spaces, the last word running to the end of the
// line. Blank lines and lines starting with '#' are skipped. The file is read again whenever
// the steps run out, so a test may append steps while the launcher runs (a phone code, say);
// only complete lines (ending in a newline) count.
//
//   wait-status TEXT     until the status line holds TEXT
//   wait-window NAME     until a window NAME is shown
//   type CONTROL TEXT    clicks into an edit, selects what it holds and types TEXT key by key
//   click CONTROL        presses and releases the left button on a control
//   pick CONTROL TEXT    clicks the entry TEXT of a list
//   box BUTTON           waits for a message box and presses its button BUTTON (its text,
//                        such as OK)
//
// CONTROL is a widget's object name or skinned class name (TuStartBtton, TuPWEdit, ListBox1,
// Button1 …), optionally after its window's object name and a slash (FrmRealName/Button1).
// Without a window the modal window in front is searched first, then every other shown
// window. A step on a control waits until the control is shown and enabled and no modal
// window other than its own is in front, as a player must. Each step waits at most two
// minutes; one that cannot be done is logged and ends the script. Every step done and the
// caption and text of every message box shown are written to the launcher log, each line
// starting with "input script: ". What is typed into a password field is not logged.

namespace tarn {

class TMainForm;

void RunInputScriptWhenAsked(TMainForm& mainForm);

} // namespace tarn
