#pragma once
// What makes a window usable without a mouse and with a screen reader, beyond its buttons:
// the Tab order of its controls as a reader sees them, and the name a screen reader gives the
// window (the title a sighted user reads on it).
#include <QList>

class QComboBox;
class QLabel;
class QString;
class QWidget;

namespace lumo::widgets {

// Puts the controls of the window into the Tab order in the order given (controls that are
// hidden or disabled at the time are still placed; Tab passes them by while they are).
void SetTabOrder(const QList<QWidget *> &controls);

// Puts every control of the window that Tab can reach (picture buttons included, whatever
// their state now) into the Tab order by their place in the window: row by row from the top,
// left to right in a row. Controls whose tops lie within `rowTolerance` pixels share a row.
void SetTabOrderByPlace(QWidget *window, int rowTolerance = 12);

// Sets a label's text to show as it stands. A label that names a field (its buddy, the relation
// a screen reader names the field by) would take an "&" for a keyboard mnemonic: there each "&"
// is doubled, so "tea & coffee" shows an ampersand, not an underlined " c".
void SetLabelText(QLabel *label, const QString &text);

// After a window shown over others (a dialog, a message box) is hidden, the window under it
// (the next window still shown modally, else the hidden one's owner) takes the keyboard
// focus. A window manager may otherwise leave its activation on the hidden window and the
// keyboard with nobody, when windows over one another close in quick succession. Installed
// once on the application; later calls do nothing.
void ReturnFocusWhenWindowsClose();

// Gives a control whose own look shows no focus (a styled combo box) the picture buttons'
// focus mark, while it holds focus that the keyboard gave it or a key has reached it since; a
// click that gives it the focus shows nothing.
void MarkKeyboardFocus(QWidget *control);

// Names the window for screen readers after the text of its title label, read each time it is
// asked (the interface text file may change it); with an empty label, the window title.
void NameWindowAfter(QWidget *window, QLabel *title);

// A screen reader chooses an item of a closed drop-down list by selecting it (its Toggle
// action): the list takes that item as its choice, as a click on it in the open list does.
void ChooseOnScreenReaderSelection(QComboBox *list);

// Leaves a control out of what screen readers see of its window (a mark drawn for the look
// that stands for nothing). Its parent lists its other children only.
void HideFromScreenReaders(QWidget *control);

}  // namespace lumo::widgets
