#pragma once
// The about launcher: shows the about window of the about library with the program's texts.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The seventeen arguments of ShowAbout, as 8-bit texts and flags.
struct TAboutArguments
{
    QByteArray File;
    QByteArray ProductName;
    QByteArray ProductType;
    QByteArray SecondTitle;
    std::int32_t BrandVisible = 0;
    QByteArray DevelopedBy;
    QByteArray Trademark;
    QByteArray RegisteredTrademark;
    std::uint8_t MarkSwitch = 0;
    std::uint8_t Reserved10 = 0;
    std::uint8_t Reserved11 = 0;
    std::array<QByteArray, 6> Reserved12To17;
};

// The program's arguments for the about window of programFile.
TAboutArguments AboutBoxArguments(const QString& programFile);
// Calls ShowAbout; its result.
bool CallShowAbout(const TAboutArguments& arguments);
// The about window of the running program; called by the main window (Help, About).
void AboutBoxLauncher();
