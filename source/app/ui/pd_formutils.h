#pragma once
// Small helpers the frame's forms share.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// A label with its object name, font size, weight and text colour.
QLabel* NewLabel(QWidget* parent, const char* name, qreal pointSize, bool bold,
                 const QColor& colour);
void SetLabelColour(QLabel* label, const QColor& colour);
// Centres a top-level window on the main window (on the screen when there is none).
void CentreOnMainWindow(QWidget* window);
