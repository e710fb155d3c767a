#pragma once
// The text protocol between the program and its movies, without widgets, so the views' logic
// and its tests share it headless. The program sends a movie one or more commands in one text
// ("Name(argument)", separated by ";"); a list of values travels as one argument whose fields
// each end with "|" ("a|b|c|").
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// One command of a command text: "SetLCD1(  OSTRA )" gives {"SetLCD1", "  OSTRA "}.
struct TMovieCommand
{
    QString Name;
    QString Argument;
    bool operator==(const TMovieCommand&) const = default;
};

// Splits a command text at the semicolons outside parentheses. The argument runs from the
// first "(" to its matching ")" and keeps its blanks; a command without parentheses has an
// empty argument; empty pieces are dropped.
std::vector<TMovieCommand> ParseMovieCommands(const QString& text);

// "Name(argument)", or "Name" alone when the argument is empty and brackets are not asked for.
QString MovieCommandText(const QString& name, const QString& argument = {}, bool brackets = false);

// The fields of a "|"-separated payload. Every field is followed by "|", so the empty piece
// after the last one is not a field; any other empty field is kept ("a||b|" gives a, "", b).
QStringList SplitMoviePayload(const QString& payload);
// The payload of a list of fields: each one followed by "|".
QString JoinMoviePayload(std::span<const QString> fields);
