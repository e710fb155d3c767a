#pragma once
// Small helpers the frame's forms share.
#include <QColor>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// A label with its object name, font size, weight and text colour.
QLabel* NewLabel(QWidget* parent, const char* name, qreal pointSize, bool bold,
                 const QColor& colour);
void SetLabelColour(QLabel* label, const QColor& colour);
// Centres a top-level window on the main window (on the screen when there is none).
void CentreOnMainWindow(QWidget* window);

// A dialog laid out as the program's message boxes: a white face on top whose row takes the
// picture and the texts, and a strip below whose row takes the buttons, right-aligned.
struct TMessageDialogParts
{
    QVBoxLayout* Layout; // the dialog's own: face, anything inserted, strip
    QWidget* Face;
    QHBoxLayout* Row;
    QHBoxLayout* Buttons;
};
TMessageDialogParts LayOutMessageDialog(QDialog* dialog, int margin, int spacing);
